#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cli/usage.h"
#include "convert/convert_arguments.h"

namespace {
// A standard stream that the caller closed would be taken by the first file we open, and the
// console lines would land inside it.
void OpenClosedStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR);
}

// Under a limit of the address space (ulimit -v), the malloc of each thread would reserve 64 MiB
// of it ahead, and each thread's stack 8 MiB, until none is left for what the conversion itself
// allocates: a three-vertex file then ran out of memory with every core at some limits and not
// at others. One arena for all the threads, and worker stacks of 256 KiB (they hold a few
// buffers of some KiB, and nothing recurses deeper than a tree's height), keep the space for the
// conversion; and the workers' stacks take at most an eighth of the space left when the program
// starts, so that a file that converts with one thread converts with any number (at 16 MiB, a
// thousand threads of 1 MiB would have taken it all).
// Without a limit, each thread's heap grows HeapGrowth at a time instead of a few pages at a time:
// every growth changes the process's mappings, which holds up the page faults of all the other
// threads, and at the start of a conversion on every core that kept most of them waiting. The
// memory is still only taken as it is touched, but a heap also keeps that much of what is freed at
// its top: with 64 MiB a model of one large object peaked 13-23 MiB higher with every core, with
// 4 MiB as before, in the same time.
constexpr int HeapGrowth = 4 << 20;
constexpr int MaxThreads = 1024; // of -j N
constexpr std::size_t LimitedStackSize = std::size_t{256} << 10;
// what a thread takes of the address space besides its stack: its guard page, thread-local
// records, the kernel's rounding
constexpr std::size_t ThreadOverhead = std::size_t{64} << 10;

// The address space the process takes now (/proc/self/statm), 0 when it cannot be told.
std::size_t AddressSpaceInUse()
{
    std::FILE* const statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    return read ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// Sets up malloc and the threads' stacks for the address space the process may have; returns
// the most threads a conversion may use (MaxThreads without a limit).
int FitThreadsToAddressLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        ::mallopt(M_TOP_PAD, HeapGrowth);
        return MaxThreads;
    }
    ::mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) == 0) {
        if (::pthread_attr_setstacksize(&attributes, LimitedStackSize) == 0)
            ::pthread_setattr_default_np(&attributes);
        ::pthread_attr_destroy(&attributes);
    }
    const std::size_t used = AddressSpaceInUse();
    const std::size_t left = limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur) - used : 0;
    const std::size_t workers = left / 8 / (LimitedStackSize + ThreadOverhead);
    return static_cast<int>(std::min<std::size_t>(workers + 1, MaxThreads));
}

// The VALUE of an argument -NAME=VALUE (name with its dash); false for any other argument.
bool ValueOf(std::string_view argument, std::string_view name, std::string_view& value)
{
    if (argument.size() <= name.size() || argument.substr(0, name.size()) != name ||
        argument[name.size()] != '=')
        return false;
    value = argument.substr(name.size() + 1);
    return true;
}

// A finite number of the whole text; false for anything else.
bool ReadWholeNumber(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

// -sm, or -sm=DEGREES with a smoothing angle above 0 and up to 180; false for any other word.
bool ReadSmoothOption(const std::string& argument, double& angle)
{
    if (argument == "-sm") {
        angle = 60.0;
        return true;
    }
    std::string_view value;
    double degrees = 0.0;
    if (!ValueOf(argument, "-sm", value) || !ReadWholeNumber(value, degrees) ||
        !(degrees > 0.0 && degrees <= 180.0))
        return false;
    angle = degrees;
    return true;
}

// -view=AZIMUTH[,ELEVATION]: AZIMUTH from -360 to 360, ELEVATION from -89 to 89 (25 when not
// given); false for any other word.
bool ReadViewOption(const std::string& argument, double& azimuth, double& elevation)
{
    std::string_view value;
    if (!ValueOf(argument, "-view", value)) return false;
    const std::size_t comma = value.find(',');
    double a = 0.0, e = 25.0;
    if (!ReadWholeNumber(value.substr(0, comma), a) || !(a >= -360.0 && a <= 360.0)) return false;
    if (comma != std::string_view::npos &&
        (!ReadWholeNumber(value.substr(comma + 1), e) || !(e >= -89.0 && e <= 89.0)))
        return false;
    azimuth = a;
    elevation = e;
    return true;
}

// -lines, or -lines=RADIUS with a radius above 0; false for any other word.
bool ReadLinesOption(const std::string& argument, double& radius)
{
    if (argument == "-lines") {
        radius = 0.0;
        return true;
    }
    std::string_view text;
    double value = 0.0;
    if (!ValueOf(argument, "-lines", text) || !ReadWholeNumber(text, value) || !(value > 0.0)) return false;
    radius = value;
    return true;
}

// Sets what a flag argument asks for; false for every other argument.
bool ApplyFlag(const std::string& argument, ConversionOptions& options)
{
    if (argument == "-uv") {
        options.dialect = Dialect::Mesh2;
    } else if (argument == "-ct") {
        options.materialFinish = true;
    } else if (argument == "-q") {
        options.quiet = true;
    } else if (argument == "-tr") {
        options.transparency = true;
    } else if (argument == "-zup") {
        options.zUp = true;
    } else if (ReadSmoothOption(argument, options.smoothAngle)) {
        options.smooth = true;
    } else if (ReadViewOption(argument, options.azimuth, options.elevation)) {
        options.view = true;
    } else if (ReadLinesOption(argument, options.lineRadius)) {
        options.lines = true;
    } else {
        return false;
    }
    return true;
}

// The N of -j N: a whole number of threads from 1 to MaxThreads; false for any other word.
bool ReadThreadCount(const char* text, int& threads)
{
    const char* last = text + std::strlen(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text, last, value);
    if (error != std::errc{} || end != last || end == text || value < 1 || value > MaxThreads) return false;
    threads = value;
    return true;
}

// The default of -j: the CPUs this process may run on (its affinity, as taskset sets it), else
// every core that is online.
int OnlineCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    long cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    if (cores < 1) cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return cores < 1 ? 1 : cores > MaxThreads ? MaxThreads : static_cast<int>(cores);
}

// One argument of the command line as the conversions read it: the long forms (--output DIR,
// --output=DIR, --jobs N, --jobs=N, --quiet) made short, and an option's value joined to it.
struct Argument {
    std::string word;  // "-o", "-j", a flag, or a file argument
    std::string value; // of -o and -j
    bool hasValue = false;
    std::string written; // as the user wrote it, for the messages
};

std::vector<Argument> ReadArguments(int argc, char** argv)
{
    std::vector<Argument> arguments;
    for (int i = 1; i < argc; ++i) {
        Argument a;
        a.word = a.written = argv[i];
        for (const auto& [longForm, shortForm] : {std::pair{"--output", "-o"}, std::pair{"--jobs", "-j"}}) {
            const std::string prefix = std::string(longForm) + "=";
            if (a.word == longForm) {
                a.word = shortForm;
            } else if (a.word.rfind(prefix, 0) == 0) {
                a.value = a.word.substr(prefix.size());
                a.hasValue = true;
                a.word = shortForm;
            }
        }
        if (a.word == "--quiet") a.word = "-q";
        if ((a.word == "-o" || a.word == "-j") && !a.hasValue && i + 1 < argc) {
            a.value = argv[++i];
            a.hasValue = true;
        }
        arguments.push_back(std::move(a));
    }
    return arguments;
}

// What the whole command line asks for before anything is converted.
struct CommandLine {
    bool help = false;
    bool version = false;
    std::string badWord;               // the first word like an option that is neither one nor a file
    std::vector<std::string> refusals; // one Sorry line each, before any conversion
    int files = 0;
};

// A word that starts like an option but is none (a typing error such as -zz or -sm=abc) is a
// file argument only when it names a file; it would otherwise fail as a file that cannot be read
// while the files around it converted without what the user asked.
bool IsMistypedOption(const std::string& argument)
{
    return !argument.empty() && argument[0] == '-' && !NamesObjFile(argument);
}

CommandLine ScanCommandLine(const std::vector<Argument>& arguments)
{
    CommandLine line;
    ConversionOptions flags;  // only to tell flags from file arguments
    std::size_t lastFile = 0; // one past the last file argument
    std::vector<bool> refused(arguments.size(), false);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument& a = arguments[i];
        if (a.word == "-h" || a.word == "--help") {
            line.help = true;
        } else if (a.word == "--version") {
            line.version = true;
        } else if (a.word == "-o" || a.word == "-j") {
            if (!a.hasValue) {
                refused[i] = true;
                line.refusals.push_back("'" + a.written + "' needs " +
                                        (a.word == "-o" ? "a folder" : "a number of threads") + " after it");
            } else if (int threads = 1; a.word == "-j" && !ReadThreadCount(a.value.c_str(), threads)) {
                refused[i] = true;
                line.refusals.push_back("'" + a.value + "' is no number of threads: " +
                                        (a.written.rfind("--jobs", 0) == 0 ? "--jobs" : "-j") +
                                        " N takes a whole number from 1 to " + std::to_string(MaxThreads));
            }
        } else if (!ApplyFlag(a.word, flags)) {
            if (line.badWord.empty() && IsMistypedOption(a.word)) line.badWord = a.word;
            ++line.files;
            lastFile = i + 1;
        }
    }
    // options act on the files after them: one after the last file would act on none
    for (std::size_t i = lastFile; line.files > 0 && i < arguments.size(); ++i) {
        const std::string& word = arguments[i].word;
        if (word == "-h" || word == "--help" || word == "--version" || refused[i]) continue;
        line.refusals.push_back(
            "'" + arguments[i].written +
            "' follows the last file and acts on no file (options act on the files after them)");
    }
    return line;
}
} // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    const int mostThreads = FitThreadsToAddressLimit();
    // a reader of our console lines that goes away must not cost the files still to be written,
    // nor a limit of the file size (ulimit -f): the write that passes it fails, and that file alone
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<Argument> arguments = ReadArguments(argc, argv);
    const CommandLine line = ScanCommandLine(arguments);
    if (line.help) {
        PrintUsage(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (line.version) {
        PrintVersion();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!line.badWord.empty()) {
        const std::string shown = ShownOnTerminal(line.badWord);
        if (line.badWord.rfind("-view", 0) == 0) {
            std::fprintf(
                stderr,
                "Sorry... '%s' is no view: -view=AZIMUTH[,ELEVATION] takes degrees, AZIMUTH from -360 "
                "to 360 and ELEVATION from -89 to 89 (see --help)\n",
                shown.c_str());
        } else if (line.badWord.rfind("-lines", 0) == 0) {
            std::fprintf(stderr,
                         "Sorry... '%s' is no line radius: -lines=RADIUS takes a RADIUS above 0, in the "
                         "model's units (see --help)\n",
                         shown.c_str());
        } else if (line.badWord.rfind("-sm=", 0) == 0) {
            std::fprintf(stderr,
                         "Sorry... '%s' is no smoothing angle: -sm=DEGREES takes DEGREES above 0 and up to "
                         "180 (see --help)\n",
                         shown.c_str());
        } else {
            std::fprintf(stderr, "Sorry... '%s' is neither an option nor a file (see --help)\n",
                         shown.c_str());
        }
        return 2;
    }
    if (line.files == 0) {
        PrintUsage(stderr);
        return 2;
    }
    if (!line.refusals.empty()) {
        for (const std::string& refusal : line.refusals)
            std::fprintf(stderr, "Sorry... %s (see --help)\n", ShownOnTerminal(refusal).c_str());
        return 2;
    }
    ConversionOptions options;
    options.threads = std::min(OnlineCores(), mostThreads);
    OutputClaims claims;
    std::vector<std::string> failed;
    int converted = 0;
    for (const Argument& a : arguments) {
        if (a.word == "-o") {
            options.outputFolder = a.value;
        } else if (a.word == "-j") {
            ReadThreadCount(a.value.c_str(), options.threads);
            options.threads = std::min(options.threads, mostThreads);
        } else if (!ApplyFlag(a.word, options)) {
            options.lastConversion = ++converted == line.files;
            if (!ConvertArgument(a.word, options, claims)) failed.push_back(a.word);
        }
    }
    // a batch's log ends in the files that failed, whatever -q says
    if (line.files > 1 && !failed.empty()) {
        std::string names;
        for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + ShownOnTerminal(name);
        std::fflush(stdout);
        std::fprintf(stderr, "%zu of %d files failed: %s\n", failed.size(), line.files, names.c_str());
    }
    if (!options.quiet) std::printf("\nComplete!\n");
    const bool consoleFailed = std::fflush(stdout) != 0 || std::ferror(stdout) || std::ferror(stderr);
    return !failed.empty() || consoleFailed ? 1 : 0;
}
