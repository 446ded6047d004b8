// A conversion interrupted by SIGINT, SIGTERM or SIGHUP: the new files not yet in place are
// removed, the outputs of the run before stay byte for byte, and the process ends as the signal
// ends it.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "e2e_fixture.h"

namespace {
// A grid of about 40 MB: long enough at one thread for a signal to come in the middle.
std::string LargeGrid()
{
    constexpr int Side = 700;
    std::string text;
    text.reserve(45u << 20);
    char line[96];
    for (int k = 0; k < Side * Side; ++k) {
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\nvn 0 1 0\n", (k % Side) * 0.01,
                      (k * 7 % 13) * 0.01, (k / Side) * 0.01);
        text += line;
    }
    for (int r = 0; r + 1 < Side; ++r)
        for (int c = 0; c + 1 < Side; ++c) {
            const int a = r * Side + c + 1;
            std::snprintf(line, sizeof line, "f %d//%d %d//%d %d//%d\n", a, a, a + 1, a + 1, a + Side,
                          a + Side);
            text += line;
        }
    return text;
}

// The files of dir that are not the model or its four outputs: temporary ones.
std::vector<std::string> Leftovers(const std::filesystem::path& dir)
{
    std::vector<std::string> left;
    for (const std::string& name : FilesIn(dir))
        if (name != "m.obj" && name != "m.inc" && name != "mt.inc" && name != "mu.udo" && name != "m.pov")
            left.push_back(name);
    return left;
}
} // namespace

TEST_F(EndToEnd, AnInterruptedConversionLeavesNoTemporaryFile)
{
    Write("m.obj", LargeGrid());
    ASSERT_EQ(Run({"-q", "-j", "1", "m.obj"}).exitStatus, 0);
    std::map<std::string, std::string> before;
    for (const char* name : {"m.inc", "mt.inc", "mu.udo", "m.pov"}) before[name] = Read(name);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::execl(BinaryPath.c_str(), BinaryPath.c_str(), "-q", "-j", "1", "m.obj",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // the signal comes once the new files are being written
        const auto start = std::chrono::steady_clock::now();
        while (Leftovers(dir).empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_FALSE(Leftovers(dir).empty());
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion ended before the signal came: " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
        for (const auto& [name, text] : before) EXPECT_TRUE(Read(name) == text) << name;
    }
}

// A signal at any moment of a run over many small files with workers: whichever thread it comes
// to, every temporary file goes with the process.
TEST_F(EndToEnd, SignalsAtAnyMomentWithWorkersLeaveNoTemporaryFile)
{
    std::vector<std::string> arguments = {"-q", "-j", "4", "-o", "o"};
    for (int k = 0; k < 300; ++k) {
        Write("m" + std::to_string(k) + ".obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        arguments.push_back("m" + std::to_string(k) + ".obj");
    }
    std::vector<char*> argv = {const_cast<char*>(BinaryPath.c_str())};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int run = 0; run < 90; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execv(BinaryPath.c_str(), argv.data());
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + run * 1100 % 60000));
        ::kill(child, signals[run % 3]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::vector<std::string> left;
        if (std::filesystem::exists(dir / "o"))
            for (const std::string& name : FilesIn(dir / "o")) {
                const std::string stem = name.substr(0, name.find_first_of(".tu"));
                const std::string kind = name.substr(stem.size());
                if (kind != ".inc" && kind != "t.inc" && kind != "u.udo" && kind != ".pov")
                    left.push_back(name);
            }
        EXPECT_EQ(left, std::vector<std::string>{}) << "run " << run;
    }
}
