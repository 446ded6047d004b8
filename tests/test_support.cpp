/*
 * Gives tests scratch folders, whole-file reads and writes, and a way to run shell commands and
 * capture their results. A test's folder is made under the system's temporary directory and taken
 * down again in TearDown. Program and render runs both build a quoted command line and pass it to
 * RunShell, which works inside the given folder and returns exit status, stdout and stderr.
 * Rendering tests ask CanRender first, which marks the test skipped or failed when the tools are
 * missing.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

const std::filesystem::path DataDir = MESHFERRY_DATA_DIR;
const std::filesystem::path ExamplesDir = MESHFERRY_EXAMPLES_DIR;
const std::filesystem::path CorpusDir = MESHFERRY_CORPUS_DIR;
const std::filesystem::path BinaryPath = MESHFERRY_BINARY;

std::filesystem::path MakeTempFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("meshferry_") + info->test_suite_name() + "_" + info->name();
    // Parameterized tests have slashes in their names, which would otherwise read as folders that
    // do not exist.
    for (char& c : name)
        if (c == '/') c = '_';
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "_XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on. On failure
    // the empty path returned makes TearDown do nothing.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder " << pattern;
        return {};
    }
    // mkdtemp gives 0700; the tests that run the binary as another user need to enter it
    std::filesystem::permissions(
        pattern, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                     std::filesystem::perms::others_exec);
    return pattern;
}

void TempFolderTest::TearDown()
{
    if (dir.empty()) return;
    // a test may have taken the write bit from a folder; give it back so that all goes
    std::error_code error;
    // The iterator enters a folder when it advances, after the loop body has restored that
    // folder's permissions. Symlinks are passed over because permissions would follow them to a
    // target outside the tree.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error))
        if (entry.is_directory(error) && !entry.is_symlink(error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(dir, error);
}

std::string ReadWhole(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    // Directory order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Repeated(const std::string& text, int times)
{
    std::string out;
    // times must not be negative: the cast would turn it into a huge size.
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        // A quote cannot be escaped inside single quotes, so the string is closed, an escaped
        // quote added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

RunResult RunShell(const std::filesystem::path& dir, const std::string& command)
{
    const std::filesystem::path outFile = dir / ".run_stdout";
    const std::filesystem::path errFile = dir / ".run_stderr";
    // The parentheses make the redirections cover every part of a compound command. They are
    // opened after the cd, so dir must be absolute.
    const std::string full = "cd " + ShellQuoted(dir.string()) + " && (" + command + ") >" +
                             ShellQuoted(outFile.string()) + " 2>" + ShellQuoted(errFile.string()) +
                             " </dev/null";
    const int status = std::system(full.c_str());
    RunResult result;
    // An exit with 3 gives 3; a shell ended by a signal, or one that could not be started, gives
    // -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWhole(outFile);
    result.err = ReadWhole(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return result;
}

RunResult RunMeshferry(const std::filesystem::path& dir, const std::vector<std::string>& arguments)
{
    std::string command = ShellQuoted(BinaryPath.string());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuoted(argument);
    }
    return RunShell(dir, command);
}

bool PovrayRequired()
{
    const char* required = std::getenv("MESHFERRY_REQUIRE_POVRAY");
    // Unset, empty and "0" mean no; any other value, even "no", means yes.
    return required != nullptr && *required != '\0' && std::string(required) != "0";
}

bool HaveRenderTools()
{
    return std::system("command -v povray >/dev/null 2>&1 && command -v convert >/dev/null 2>&1") == 0;
}

RunResult RenderWithPovray(const std::filesystem::path& dir, const std::string& scene,
                           const std::string& image, int width, int height)
{
    return RunShell(dir, "timeout -k 10 300 povray " + ShellQuoted("+I" + scene) + " " +
                             ShellQuoted("+O" + image) + " +W" + std::to_string(width) + " +H" +
                             std::to_string(height) + " -D +FN");
}

std::string Tail(const std::string& text, std::size_t count)
{
    return text.size() > count ? text.substr(text.size() - count) : text;
}

bool CanRender()
{
    if (HaveRenderTools()) return true;
    if (PovrayRequired()) {
        // FAIL and GTEST_SKIP return void, which a bool function cannot do, hence the lambdas.
        // They leave just the lambda, so the caller must itself return on false.
        [] { FAIL() << "povray and ImageMagick's convert must be on PATH"; }();
    } else {
        [] { GTEST_SKIP() << "povray or convert not on PATH"; }();
    }
    return false;
}
