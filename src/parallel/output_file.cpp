#include "parallel/output_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The mode a new output gets: that of the file it replaces, or what the umask leaves of 0666.
mode_t ModeFor(const struct stat* existing)
{
    if (existing != nullptr) return existing->st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

bool OpenOutput(OutputFile& out, const std::string& path)
{
    out.path = path;
    out.tempPath.clear();
    out.pending.clear();
    out.writeFailed = false;
    out.written = 0;
    out.reserved = 0;
    out.reserving = true;
    out.file = nullptr;
    struct stat info {};
    const bool exists = ::lstat(path.c_str(), &info) == 0;
    // a link is replaced, never followed; a folder, or a file the user made read-only, is kept
    if (exists && S_ISDIR(info.st_mode)) return false;
    if (exists && S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) != 0) return false;
    // The text goes to a new file beside the target, renamed over it when complete: a crash or a
    // full disk never leaves half a file under the target's name.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::fchmod(fd, ModeFor(exists && S_ISREG(info.st_mode) ? &info : nullptr));
    out.file = ::fdopen(fd, "w");
    if (out.file == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    out.tempPath = std::move(temp);
    // We buffer ourselves; an unbuffered stream reports a full disk at the fwrite that meets it.
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    return true;
}

namespace {
// A large output gets its disk space reserved ahead of its text, in growing steps: the file
// system then takes each page of text without first setting room aside for it, which makes
// writing a file of a few hundred MB about a quarter faster here. The room left past the end is
// given back when the file is closed. A file system that refuses is left to allocate as it goes.
constexpr std::int64_t SmallestReservation = std::int64_t{4} << 20;
constexpr std::int64_t LargestReservation = std::int64_t{64} << 20;

void ReserveRoom(OutputFile& out, std::size_t size)
{
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
    const std::int64_t end = out.written + static_cast<std::int64_t>(size);
    // a file that its first flush holds whole needs none
    if (!out.reserving || end <= out.reserved || end <= static_cast<std::int64_t>(FlushThreshold)) return;
    const std::int64_t step = std::clamp(out.reserved, SmallestReservation, LargestReservation);
    const std::int64_t length = std::max(step, end - out.reserved);
    if (::fallocate(fileno(out.file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(out.reserved),
                    static_cast<off_t>(length)) != 0) {
        out.reserving = false;
        return;
    }
    out.reserved += length;
#else
    (void)out;
    (void)size;
#endif
}

void WriteNow(OutputFile& out, const std::string& text, bool& failed)
{
    if (failed || text.empty()) return;
    ReserveRoom(out, text.size());
    if (std::fwrite(text.data(), 1, text.size(), out.file) != text.size()) failed = true;
    out.written += static_cast<std::int64_t>(text.size());
}

void WritePending(OutputFile& out)
{
    WriteNow(out, out.pending, out.writeFailed);
    out.pending.clear();
}
} // namespace

void FlushIfFull(OutputFile& out)
{
    if (out.pending.size() < FlushThreshold) return;
    if (!out.inMemory) {
        WritePending(out);
    } else if (out.spill) {
        out.spill(out.pending);
    }
}

void AppendOutputText(OutputFile& out, std::string& text)
{
    if (!out.inMemory && text.size() >= FlushThreshold / 4) {
        WritePending(out); // a large text is written as it stands, without a copy
        WriteNow(out, text, out.writeFailed);
        text.clear();
        return;
    }
    out.pending += text;
    FlushIfFull(out);
}

bool CloseOutput(OutputFile& out)
{
    if (out.file == nullptr) return true;
    WritePending(out);
    // the reserved room past the end goes back to the file system (the size stays as written)
    if (out.reserved > out.written && !out.writeFailed)
        (void)::ftruncate(fileno(out.file), static_cast<off_t>(out.written));
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    std::string().swap(out.pending);
    if (closed && !out.writeFailed && std::rename(out.tempPath.c_str(), out.path.c_str()) == 0) {
        out.tempPath.clear();
        return true;
    }
    DiscardOutput(out);
    std::printf("Sorry... Can't write to '%s'\n", out.path.c_str());
    return false;
}

void DiscardOutput(OutputFile& out)
{
    if (out.file != nullptr) std::fclose(out.file);
    out.file = nullptr;
    std::string().swap(out.pending);
    if (out.tempPath.empty()) return;
    ::unlink(out.tempPath.c_str());
    out.tempPath.clear();
    // an output of an earlier run left in place would pass for this run's
    struct stat info {};
    if (::lstat(out.path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(out.path.c_str());
}
