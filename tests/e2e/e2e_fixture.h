#pragma once
// End-to-end tests: the real binary, run in a fresh temporary folder.
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "test_support.h"

class EndToEnd : public TempFolderTest {
  protected:
    void Write(const std::string& name, const std::string& text) { WriteWhole(dir / name, text); }
    std::string Read(const std::string& name) { return ReadWhole(dir / name); }
    bool Exists(const std::string& name) { return std::filesystem::exists(dir / name); }
    RunResult Run(const std::vector<std::string>& arguments) { return RunMeshferry(dir, arguments); }
    // Runs the program with standard error on a terminal (script's), as a user at a console sees
    // it; err is what that terminal showed, standard output going nowhere.
    RunResult RunOnTerminal(const std::vector<std::string>& arguments)
    {
        std::string command = "stty -onlcr; exec " + ShellQuoted(BinaryPath.string());
        for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
        RunResult run =
            RunShell(dir, "script -qec " + ShellQuoted(command + " 2>&1 >/dev/null") + " /dev/null");
        run.err = run.out;
        run.out.clear();
        return run;
    }
};

// The face counts of the "Printing object" lines, in order.
inline std::vector<long> PrintedFaceCounts(const std::string& err)
{
    std::vector<long> counts;
    const std::regex line("Printing object [^:]*: ([0-9]+) faces");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator(); ++it)
        counts.push_back(std::stol((*it)[1]));
    return counts;
}

// The names that the union poser_object lists, in order (its one object, when it is no union).
inline std::vector<std::string> UnionNames(const std::string& include)
{
    std::vector<std::string> names;
    const std::string single = "\n#declare poser_object =\nobject { ";
    if (const auto one = include.find(single); one != std::string::npos) {
        const auto from = one + single.size();
        names.push_back(include.substr(from, include.find(' ', from) - from));
        return names;
    }
    const auto start = include.find("\n#declare poser_object =\nunion {\n");
    if (start == std::string::npos) return names;
    const std::regex line("    object \\{ ([^ ]*) \\}\n");
    const std::string tail = include.substr(start);
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), line); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}
