#pragma once
// Helpers shared by the tests: temporary folders, whole files, and runs of the real binary.
#include <filesystem>
#include <string>
#include <vector>

extern const std::filesystem::path DataDir;
extern const std::filesystem::path ExamplesDir;
extern const std::filesystem::path CorpusDir;
extern const std::filesystem::path BinaryPath;

// A fresh folder under the system's temporary folder, named after the running test.
std::filesystem::path UniqueTempDir();
std::string ReadWhole(const std::filesystem::path& path);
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
