#include "test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

const std::filesystem::path DataDir = MESHFERRY_DATA_DIR;
const std::filesystem::path ExamplesDir = MESHFERRY_EXAMPLES_DIR;
const std::filesystem::path CorpusDir = MESHFERRY_CORPUS_DIR;
const std::filesystem::path BinaryPath = MESHFERRY_BINARY;

std::filesystem::path UniqueTempDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("meshferry_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / name;
}

std::string ReadWhole(const std::filesystem::path& path)
{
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

namespace {
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}
} // namespace

RunResult RunShell(const std::filesystem::path& dir, const std::string& command)
{
    const std::filesystem::path outFile = dir / ".run_stdout";
    const std::filesystem::path errFile = dir / ".run_stderr";
    const std::string full = "cd " + Quote(dir.string()) + " && (" + command + ") >" +
                             Quote(outFile.string()) + " 2>" + Quote(errFile.string()) + " </dev/null";
    const int status = std::system(full.c_str());
    RunResult result;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWhole(outFile);
    result.err = ReadWhole(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return result;
}

RunResult RunMeshferry(const std::filesystem::path& dir, const std::vector<std::string>& arguments)
{
    std::string command = Quote(BinaryPath.string());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += Quote(argument);
    }
    return RunShell(dir, command);
}
