#include "parallel/output_file.h"
#include "text/console.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <pthread.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// The temporary files being written, for the handler of SIGINT, SIGTERM and SIGHUP, which removes
// them before the process ends: a fixed table that the handler only reads (and unlinks from), its
// slots filled and emptied with those signals blocked, so that none comes between a file's
// creation (or rename) and its slot.
constexpr std::size_t TempSlots = 32;
constexpr std::size_t TempPathRoom = 4096 + 16;
enum : int { FreeSlot, TakenSlot, NamedSlot }; // a slot's path is read once it is named
struct TempSlot {
    std::atomic<int> state{FreeSlot};
    char path[TempPathRoom];
};
TempSlot tempSlots[TempSlots];
constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTempFilesAndEnd(int signal)
{
    for (TempSlot& slot : tempSlots)
        if (slot.state.load(std::memory_order_acquire) == NamedSlot) ::unlink(slot.path);
    // then the signal's own ending, which the shell shows as 128 + N (SA_RESETHAND restored it;
    // the signal stays blocked until the handler returns)
    ::raise(signal);
}

// Installs the handler once, for each of the signals that the caller has not set to be ignored
// (nohup's SIGHUP stays ignored).
void InstallCleanup()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal : CleanedSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveTempFilesAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : CleanedSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

// Blocks the cleaned signals for its lifetime (on this thread).
struct CleanupBlock {
    sigset_t before;
    CleanupBlock()
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : CleanedSignals) sigaddset(&blocked, signal);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    }
    ~CleanupBlock() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    CleanupBlock(const CleanupBlock&) = delete;
    CleanupBlock& operator=(const CleanupBlock&) = delete;
};

void RememberTemp(const std::string& path)
{
    if (path.size() >= TempPathRoom) return; // no name of the file system is that long
    for (TempSlot& slot : tempSlots) {
        int free = FreeSlot;
        if (!slot.state.compare_exchange_strong(free, TakenSlot, std::memory_order_acquire)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(NamedSlot, std::memory_order_release);
        return;
    }
}

void ForgetTemp(const std::string& path)
{
    for (TempSlot& slot : tempSlots)
        if (slot.state.load(std::memory_order_acquire) == NamedSlot && path == slot.path)
            slot.state.store(FreeSlot, std::memory_order_release);
}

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
    InstallCleanup();
    int fd = -1;
    {
        const CleanupBlock block;
        fd = ::mkstemp(temp.data());
        if (fd >= 0) RememberTemp(temp);
    }
    if (fd < 0) return false;
    ::fchmod(fd, ModeFor(exists && S_ISREG(info.st_mode) ? &info : nullptr));
    out.file = ::fdopen(fd, "w");
    if (out.file == nullptr) {
        ::close(fd);
        const CleanupBlock block;
        ::unlink(temp.c_str());
        ForgetTemp(temp);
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
// Room reserved and not yet written is room the other outputs cannot have: a step is reserved
// only while the file system has FreeShare times as much free, and once it has not, the file
// gives back what it holds past its end and reserves no more, so that outputs that fit the disk
// are written whole.
constexpr std::int64_t SmallestReservation = std::int64_t{4} << 20;
constexpr std::int64_t LargestReservation = std::int64_t{64} << 20;
constexpr std::int64_t FreeShare = 16;

// The bytes the file system of out has free for it, or -1 when it cannot tell.
std::int64_t FreeRoom(const OutputFile& out)
{
    struct statvfs info {};
    if (::fstatvfs(fileno(out.file), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

void ReserveRoom(OutputFile& out, std::size_t size)
{
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
    const std::int64_t end = out.written + static_cast<std::int64_t>(size);
    // a file that its first flush holds whole needs none
    if (!out.reserving || end <= out.reserved || end <= static_cast<std::int64_t>(FlushThreshold)) return;
    const std::int64_t step = std::clamp(out.reserved, SmallestReservation, LargestReservation);
    const std::int64_t length = std::max(step, end - out.reserved);
    const std::int64_t free = FreeRoom(out);
    if ((free >= 0 && free / FreeShare < length) ||
        ::fallocate(fileno(out.file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(out.reserved),
                    static_cast<off_t>(length)) != 0) {
        out.reserving = false;
        // the room held past what is written goes back (the file's size stays as written)
        if (out.reserved > out.written) (void)::ftruncate(fileno(out.file), static_cast<off_t>(out.written));
        return;
    }
    out.reserved += length;
#else
    (void)out;
    (void)size;
#endif
}

void WriteNow(OutputFile& out, const char* data, std::size_t size, bool& failed)
{
    if (failed || size == 0) return;
    ReserveRoom(out, size);
    // one call per MostPerWrite bytes at most: see output_file.h
    for (std::size_t done = 0; done < size && !failed;) {
        const std::size_t part = std::min(MostPerWrite, size - done);
        if (std::fwrite(data + done, 1, part, out.file) != part) failed = true;
        done += part;
    }
    out.written += static_cast<std::int64_t>(size);
}

// Bytes from the file's end up to its next WriteAlignment boundary.
std::size_t ToBoundary(const OutputFile& out, std::size_t ahead)
{
    const auto end = static_cast<std::size_t>(out.written) + ahead;
    return (WriteAlignment - end % WriteAlignment) % WriteAlignment;
}

// Writes pending up to its last WriteAlignment boundary, keeping the rest; everything when last.
void WritePending(OutputFile& out, bool last = false)
{
    std::size_t size = out.pending.size();
    if (!last) {
        const auto end = static_cast<std::size_t>(out.written) + size;
        size -= end % WriteAlignment;
    }
    WriteNow(out, out.pending.data(), size, out.writeFailed);
    out.pending.erase(0, size);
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
    if (!out.inMemory && out.pending.size() + text.size() >= FlushThreshold) {
        // pending is filled up to a boundary, the whole boundaries of text are written as they
        // stand, without a copy, and the rest waits in pending
        std::size_t used = std::min(ToBoundary(out, out.pending.size()), text.size());
        out.pending.append(text, 0, used);
        WritePending(out);
        if (out.pending.empty()) {
            std::size_t whole = text.size() - used;
            whole -= whole % WriteAlignment;
            WriteNow(out, text.data() + used, whole, out.writeFailed);
            used += whole;
        }
        out.pending.append(text, used);
        text.clear();
        return;
    }
    out.pending += text;
    FlushIfFull(out);
}

bool CloseOutput(OutputFile& out)
{
    if (out.file == nullptr) return true;
    WritePending(out, true);
    // the reserved room past the end goes back to the file system (the size stays as written)
    if (out.reserved > out.written && !out.writeFailed)
        (void)::ftruncate(fileno(out.file), static_cast<off_t>(out.written));
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    std::string().swap(out.pending);
    if (closed && !out.writeFailed) {
        const CleanupBlock block;
        if (std::rename(out.tempPath.c_str(), out.path.c_str()) == 0) {
            ForgetTemp(out.tempPath);
            out.tempPath.clear();
            return true;
        }
    }
    DiscardOutput(out);
    Sorry("Can't write to '%s'\n", out.path.c_str());
    return false;
}

void DiscardOutput(OutputFile& out)
{
    if (out.file != nullptr) std::fclose(out.file);
    out.file = nullptr;
    std::string().swap(out.pending);
    if (out.tempPath.empty()) return;
    {
        const CleanupBlock block;
        ::unlink(out.tempPath.c_str());
        ForgetTemp(out.tempPath);
    }
    out.tempPath.clear();
    // an output of an earlier run left in place would pass for this run's
    struct stat info {};
    if (::lstat(out.path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(out.path.c_str());
}
