#pragma once
// Helpers shared by the tests: temporary folders, whole files, and runs of the real binary.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

extern const std::filesystem::path DataDir;
extern const std::filesystem::path ExamplesDir;
extern const std::filesystem::path CorpusDir;
extern const std::filesystem::path BinaryPath;

// A new folder of its own under the system's temporary folder (mkdtemp), named after the
// running test, so that two test runs at once never share one.
std::filesystem::path MakeTempFolder();

// Fixture of every test that touches the file system: dir is made fresh for the test and
// removed after it, whatever the test left in it.
class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeTempFolder(); }
    void TearDown() override;
    std::filesystem::path dir;
};
std::string ReadWhole(const std::filesystem::path& path);
// The names of the entries of dir, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& dir);
// text, times times over.
std::string Repeated(const std::string& text, int times);
// True when text holds part.
inline bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
// text quoted for the shell.
std::string ShellQuoted(const std::string& text);
void WriteWhole(const std::filesystem::path& path, const std::string& text);

struct RunResult {
    int exitStatus = -1;
    std::string out; // standard output
    std::string err; // standard error
};
// Runs the meshferry binary with arguments in folder dir.
RunResult RunMeshferry(const std::filesystem::path& dir, const std::vector<std::string>& arguments);
// Runs a shell command in dir; its exit status and what it printed.
RunResult RunShell(const std::filesystem::path& dir, const std::string& command);

// True when MESHFERRY_REQUIRE_POVRAY (CI) asks that the POV-Ray tests run and never skip.
bool PovrayRequired();
// True when povray and ImageMagick's convert are on PATH.
bool HaveRenderTools();
// True when the test can render: povray and convert are on PATH. Otherwise the test fails when
// PovrayRequired() and is marked skipped when not, and the caller returns: `if (!CanRender()) return;`
bool CanRender();
// Renders scene (a file in dir; POV-Ray's command line takes no blank in it) into the PNG image
// at width x height, without display; POV-Ray is stopped if it runs past five minutes.
RunResult RenderWithPovray(const std::filesystem::path& dir, const std::string& scene,
                           const std::string& image, int width, int height);
// The last count characters of text, for failure messages.
std::string Tail(const std::string& text, std::size_t count = 3000);
