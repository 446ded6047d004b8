/*
 * Reads a text file line by line through one growable buffer, with LF, CR and CR LF each ending a
 * line. The bytes from start to end in the buffer are unread; ReadLine hands out views into them
 * and asks Refill for more when no line end is found. A line's view therefore holds only until the
 * next ReadLine or CloseLineReader, since refilling moves or reallocates the bytes.
 */
#include "obj/line_reader.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {
constexpr std::size_t BlockSize = 1 << 20;

// Moves the unread tail to the front and reads more behind it; false when nothing more came.
bool Refill(LineReader& reader)
{
    if (reader.atEnd) return false;
    if (reader.start > 0) {
        std::memmove(reader.buffer.data(), reader.buffer.data() + reader.start, reader.end - reader.start);
        reader.end -= reader.start;
        reader.start = 0;
    }
    // Doubles the buffer when less than half is free after the move: with 3000 unread bytes in
    // 4096, 1096 are free, so it becomes 8192. A line longer than the buffer fits this way.
    if (reader.buffer.size() - reader.end < reader.buffer.size() / 2 || reader.end == reader.buffer.size())
        reader.buffer.resize(reader.buffer.size() * 2);
    const std::size_t got =
        std::fread(reader.buffer.data() + reader.end, 1, reader.buffer.size() - reader.end, reader.file);
    reader.end += got;
    // A short read is not taken as the end; only a read of zero bytes is, and ferror then tells a
    // failure from the end of the file.
    if (got == 0) {
        reader.atEnd = true;
        if (std::ferror(reader.file)) reader.readFailed = true;
        return false;
    }
    return true;
}
} // namespace

bool OpenLineReader(LineReader& reader, const std::string& path, bool regularOnly)
{
    reader = LineReader{};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // a device such as /dev/zero would feed one endless line
    if (S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return false;
    if (regularOnly && !S_ISREG(info.st_mode)) return false;
    reader.file = std::fopen(path.c_str(), "r");
    if (reader.file == nullptr) return false;
    reader.device = static_cast<std::uint64_t>(info.st_dev);
    reader.inode = static_cast<std::uint64_t>(info.st_ino);
    std::setvbuf(reader.file, nullptr, _IONBF, 0); // our own buffer is the only one
    // a small file needs no large buffer; a large one reads in blocks of BlockSize
    const std::int64_t size = FileSizeOf(reader);
    reader.buffer.resize(size < static_cast<std::int64_t>(BlockSize)
                             ? std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 4096)
                             : BlockSize);
    // The result is not needed: an empty file still opens, and the first ReadLine returns false.
    Refill(reader);
    if (reader.end >= 3 && std::memcmp(reader.buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
        reader.start = 3;
        // offset counts consumed bytes of the file, so the skipped mark counts too.
        reader.offset = 3;
    }
    return true;
}

bool ReadLine(LineReader& reader, std::string_view& line)
{
    std::size_t scanned = reader.start;
    for (;;) {
        const char* base = reader.buffer.data();
        const char* from = base + scanned;
        const std::size_t length = reader.end - scanned;
        const void* feed = std::memchr(from, '\n', length);
        const char* stop = feed ? static_cast<const char*>(feed) : base + reader.end;
        const void* ret = std::memchr(from, '\r', static_cast<std::size_t>(stop - from));
        if (ret != nullptr) {
            const char* cr = static_cast<const char*>(ret);
            // a carriage return at the end of the buffer may be the first half of CR LF
            if (cr + 1 == base + reader.end && !reader.atEnd) {
                const std::size_t crAt = static_cast<std::size_t>(cr - base) - reader.start;
                Refill(reader);
                // Refill may have moved the bytes, so the position is rebuilt from its distance to
                // start. If nothing more came, atEnd is now set and the next pass takes the lone
                // CR as the line end.
                scanned = reader.start + crAt;
                continue;
            }
            stop = cr;
        }
        if (ret != nullptr || feed != nullptr) {
            const std::size_t lineEnd = static_cast<std::size_t>(stop - base);
            std::size_t next = lineEnd + 1;
            // For "a\r\nb", lineEnd is 1 and next goes from 2 to 3: the line is "a" and offset
            // grows by 3.
            if (ret != nullptr && next < reader.end && base[next] == '\n') ++next;
            line = std::string_view(base + reader.start, lineEnd - reader.start);
            reader.offset += static_cast<std::int64_t>(next - reader.start);
            reader.start = next;
            return true;
        }
        const std::size_t seen = reader.end - reader.start;
        if (!Refill(reader)) {
            // A last line without a line end is still returned; after a final line end nothing is
            // left, so no extra empty line appears.
            if (reader.start == reader.end) return false;
            line = std::string_view(reader.buffer.data() + reader.start, reader.end - reader.start);
            reader.offset += static_cast<std::int64_t>(reader.end - reader.start);
            reader.start = reader.end;
            return true;
        }
        // Resumes behind the bytes already searched, so a long line is not scanned again after
        // each refill.
        scanned = reader.start + seen;
    }
}

// Gives 0 for a pipe or a closed reader as well as for an empty file.
std::int64_t FileSizeOf(const LineReader& reader)
{
    struct stat info {};
    if (reader.file == nullptr || ::fstat(fileno(reader.file), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<std::int64_t>(info.st_size);
}

void CloseLineReader(LineReader& reader)
{
    if (reader.file != nullptr) std::fclose(reader.file);
    reader.file = nullptr;
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<char>().swap(reader.buffer);
}
