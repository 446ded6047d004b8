#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "convert/convert_file.h"

namespace {
// A standard stream that the caller closed would be taken by the first file we open, and the
// console lines would land inside it.
void OpenClosedStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR);
}
} // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    // a reader of our console lines that goes away must not cost the files still to be written
    std::signal(SIGPIPE, SIG_IGN);
    ConversionOptions options;
    OutputClaims claims;
    bool anyFailed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-uv") {
            options.megapov = true;
        } else if (argument == "-ct") {
            options.finish = true;
        } else if (!ConvertArgument(argument, options, claims)) {
            anyFailed = true;
        }
    }
    std::printf("\nComplete!\n");
    const bool consoleFailed = std::fflush(stdout) != 0 || std::ferror(stdout) || std::ferror(stderr);
    return anyFailed || consoleFailed ? 1 : 0;
}
