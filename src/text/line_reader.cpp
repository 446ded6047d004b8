#include "text/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The buffer a reader starts with. It only has to show a byte order mark: the OBJ file's blocks are
// read into their own text, and a larger first read costs its fresh pages for nothing (on a large
// file with every core, 1 MiB was a millisecond before the first block was read). Reading line by
// line grows it as the lines need.
constexpr std::size_t FirstBufferSize = 64 * 1024;

// Moves the unread tail to the front and reads more behind it; false when nothing more came.
bool Refill(LineReader& reader)
{
    if (reader.atEnd) return false;
    if (reader.start > 0) {
        std::memmove(reader.buffer.data(), reader.buffer.data() + reader.start, reader.end - reader.start);
        reader.end -= reader.start;
        reader.start = 0;
    }
    if (reader.buffer.size() - reader.end < reader.buffer.size() / 2 || reader.end == reader.buffer.size())
        reader.buffer.resize(reader.buffer.size() * 2);
    const std::size_t got =
        std::fread(reader.buffer.data() + reader.end, 1, reader.buffer.size() - reader.end, reader.file);
    reader.end += got;
    if (got == 0) {
        reader.atEnd = true;
        if (std::ferror(reader.file)) reader.readFailed = true;
        return false;
    }
    return true;
}

void AppendUtf8(std::vector<char>& out, std::uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Windows tools write UTF-16 with a byte order mark: the whole file is read and turned into UTF-8
// (a lone surrogate becomes U+FFFD, an odd last byte is dropped), and lines are served from that.
void DecodeUtf16(LineReader& reader, bool bigEndian)
{
    while (Refill(reader)) {}
    const auto* bytes = reinterpret_cast<const unsigned char*>(reader.buffer.data());
    const std::size_t units = (reader.end - 2) / 2;
    const auto unitAt = [&](std::size_t k) -> std::uint32_t {
        const unsigned char a = bytes[2 + 2 * k], b = bytes[3 + 2 * k];
        return bigEndian ? (std::uint32_t{a} << 8 | b) : (std::uint32_t{b} << 8 | a);
    };
    std::vector<char> text;
    text.reserve(units + 1);
    for (std::size_t k = 0; k < units; ++k) {
        std::uint32_t code = unitAt(k);
        if (code >= 0xD800 && code < 0xDC00 && k + 1 < units && unitAt(k + 1) >= 0xDC00 &&
            unitAt(k + 1) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(k + 1) - 0xDC00);
            ++k;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(text, code);
    }
    reader.textSize = static_cast<std::int64_t>(text.size());
    reader.end = text.size();
    text.push_back('\0'); // the buffer is never empty
    reader.buffer.swap(text);
    reader.start = 0;
    reader.offset = 0;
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
    const std::int64_t size = FileSizeOf(reader);
    reader.buffer.resize(size < static_cast<std::int64_t>(FirstBufferSize)
                             ? std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 4096)
                             : FirstBufferSize);
    Refill(reader);
    // a file that states no size yet gives text (/proc/self/pagemap) may give it without end
    if (regularOnly && info.st_size == 0 && reader.end > 0) {
        CloseLineReader(reader);
        return false;
    }
    if (reader.end >= 3 && std::memcmp(reader.buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
        reader.start = 3;
        reader.offset = 3;
        reader.textStart = 3;
    } else if (reader.end >= 2 && std::memcmp(reader.buffer.data(), "\xFF\xFE", 2) == 0) {
        DecodeUtf16(reader, false);
    } else if (reader.end >= 2 && std::memcmp(reader.buffer.data(), "\xFE\xFF", 2) == 0) {
        DecodeUtf16(reader, true);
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
                scanned = reader.start + crAt;
                continue;
            }
            stop = cr;
        }
        if (ret != nullptr || feed != nullptr) {
            const std::size_t lineEnd = static_cast<std::size_t>(stop - base);
            std::size_t next = lineEnd + 1;
            if (ret != nullptr && next < reader.end && base[next] == '\n') ++next;
            line = std::string_view(base + reader.start, lineEnd - reader.start);
            reader.offset += static_cast<std::int64_t>(next - reader.start);
            reader.start = next;
            return true;
        }
        const std::size_t seen = reader.end - reader.start;
        if (!Refill(reader)) {
            if (reader.start == reader.end) return false;
            line = std::string_view(reader.buffer.data() + reader.start, reader.end - reader.start);
            reader.offset += static_cast<std::int64_t>(reader.end - reader.start);
            reader.start = reader.end;
            return true;
        }
        scanned = reader.start + seen;
    }
}

namespace {
// Just past the last line end of text[0, size) that ends a line not continued in the next, or 0
// for none. A line feed ends a line wherever it is; a carriage return only once the byte after it
// is here, since it may be the first half of CR LF.
std::size_t LastLineCut(const char* text, std::size_t size)
{
    for (std::size_t before = size; before > 0;) {
        const void* feed = ::memrchr(text, '\n', before);
        if (feed == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(feed) - text);
        const std::size_t contentEnd = at > 0 && text[at - 1] == '\r' ? at - 1 : at;
        if (!ContinuesOnNextLine(text, text + contentEnd)) return at + 1;
        before = at;
    }
    for (std::size_t before = size > 0 ? size - 1 : 0; before > 0;) {
        const void* ret = ::memrchr(text, '\r', before);
        if (ret == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(ret) - text);
        if (text[at + 1] != '\n' && !ContinuesOnNextLine(text, text + at)) return at + 1;
        before = at;
    }
    return 0;
}
} // namespace

bool ReadLineBlock(LineReader& reader, TextBuffer& text, std::int64_t& offset, std::size_t size)
{
    // what the reader holds already: the start of the file, a decoded UTF-16 file, or the part of a
    // line that the last run left behind
    text.assign(reader.buffer.data() + reader.start, reader.buffer.data() + reader.end);
    reader.start = 0;
    reader.end = 0;
    offset = reader.offset;
    std::size_t cut = 0;
    for (;;) {
        while (!reader.atEnd && text.size() < size) {
            const std::size_t have = text.size();
            text.resize(size);
            const std::size_t got = std::fread(text.data() + have, 1, size - have, reader.file);
            text.resize(have + got);
            if (got == 0) {
                reader.atEnd = true;
                if (std::ferror(reader.file)) reader.readFailed = true;
            }
        }
        if (reader.atEnd) {
            cut = text.size();
            break;
        }
        cut = LastLineCut(text.data(), text.size());
        if (cut > 0) break;
        size = text.size() * 2; // a line longer than the run: read on
    }
    const std::size_t left = text.size() - cut;
    if (reader.buffer.size() < left) reader.buffer.resize(left);
    if (left > 0) std::memcpy(reader.buffer.data(), text.data() + cut, left);
    reader.end = left;
    text.resize(cut);
    reader.offset += static_cast<std::int64_t>(cut);
    return cut > 0;
}

std::int64_t FileSizeOf(const LineReader& reader)
{
    if (reader.textSize >= 0) return reader.textSize;
    struct stat info {};
    if (reader.file == nullptr || ::fstat(fileno(reader.file), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<std::int64_t>(info.st_size);
}

void CloseLineReader(LineReader& reader)
{
    if (reader.file != nullptr) std::fclose(reader.file);
    reader.file = nullptr;
    std::vector<char>().swap(reader.buffer);
}

bool CanReadAtPositions(const LineReader& reader)
{
    return reader.file != nullptr && reader.textSize < 0 && FileSizeOf(reader) > 0;
}

PositionedFile PositionedFileOf(const LineReader& reader)
{
    return PositionedFile{fileno(reader.file), reader.textStart, std::make_shared<KnownLineStart>()};
}

namespace {
// Reads up to count bytes at position at; the bytes read (fewer at the end of the file), or -1.
std::int64_t ReadAt(int fd, char* to, std::size_t count, std::int64_t at)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(fd, to + got, count - got, static_cast<off_t>(at) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

// What the bytes[0, size) before a line end tell of its line, read backwards: 1 when it goes on
// in the next line (a backslash, blanks after it), 0 when not, -1 when they are all blanks (the
// bytes before them tell). first: a carriage return may stand just before the line end (a line
// feed's), and is passed over; it is cleared once a byte is read.
int ContinuedIn(const char* bytes, std::size_t size, bool& first)
{
    for (std::size_t k = size; k > 0; --k) {
        const char c = bytes[k - 1];
        if (first && c == '\r') {
            first = false;
            continue;
        }
        first = false;
        if (c == ' ' || c == '\t') continue;
        return c == '\\' ? 1 : 0;
    }
    return -1;
}

// 1 when the line whose line end starts at file position end continues in the next line, 0 when
// not, -1 when a read fails; the text starts at textStart. A line feed's line end may have begun
// with a carriage return just before it.
int ContinuedBefore(int fd, std::int64_t end, std::int64_t textStart, bool lineFeed)
{
    constexpr std::int64_t Step = 256;
    char bytes[Step];
    bool first = lineFeed;
    while (end > textStart) {
        const std::int64_t from = end - Step > textStart ? end - Step : textStart;
        const std::int64_t got = ReadAt(fd, bytes, static_cast<std::size_t>(end - from), from);
        if (got != end - from) return -1;
        if (const int told = ContinuedIn(bytes, static_cast<std::size_t>(got), first); told >= 0) return told;
        end = from;
    }
    return 0;
}

// ContinuedBefore for the line end bytes[k] of a probe read at file position from: the bytes
// before it in the probe tell, unless they are all blanks back to the probe's start. A statement
// continued over a million lines has as many line ends, and a read for each made every block that
// starts inside it cost a read per line end to its end.
int ContinuedAt(int fd, const char* bytes, std::size_t k, std::int64_t from, std::int64_t textStart)
{
    bool first = bytes[k] == '\n';
    if (const int told = ContinuedIn(bytes, k, first); told >= 0) return told;
    return ContinuedBefore(fd, from, textStart, first);
}

// The first line start at or after at (> the text's start): just past the first line end that
// ends at or after at and does not continue its line. The end of the file when no line end
// follows; -1 when a read fails.
std::int64_t LineStartFrom(int fd, std::int64_t at, std::int64_t textStart)
{
    constexpr std::size_t Probe = 4096;
    char bytes[Probe + 1];
    std::int64_t from = at - 1; // the byte before at tells whether a line starts at at
    for (;;) {
        const std::int64_t got = ReadAt(fd, bytes, Probe + 1, from);
        if (got < 0) return -1;
        const auto n = static_cast<std::size_t>(got);
        // bytes[k] ends a line when it is a line feed, or a carriage return without one after it
        for (std::size_t k = 0; k < n; ++k) {
            std::int64_t next = -1;
            if (bytes[k] == '\n') {
                next = from + static_cast<std::int64_t>(k) + 1;
            } else if (bytes[k] == '\r') {
                if (k + 1 == n && n == Probe + 1) break; // its next byte is in the next probe
                next = from + static_cast<std::int64_t>(k) + (k + 1 < n && bytes[k + 1] == '\n' ? 2 : 1);
            } else {
                continue;
            }
            // the line that ends here may go on in the next one: then no line starts there
            const int continued = ContinuedAt(fd, bytes, k, from, textStart);
            if (continued < 0) return -1;
            if (continued == 0) return next;
            if (bytes[k] == '\r' && next == from + static_cast<std::int64_t>(k) + 2) ++k;
        }
        if (n < Probe + 1) return from + got; // the end of the file
        from += Probe;
    }
}
// LineStartFrom through the long line that a thread met last: a position inside it has the
// line start after it, known without reading; a line start found more than a probe's length on
// is kept for the others.
std::int64_t KnownLineStartFrom(const PositionedFile& file, std::int64_t at)
{
    if (file.known) {
        const std::lock_guard lock(file.known->mutex);
        if (file.known->from <= at && at <= file.known->start) return file.known->start;
    }
    const std::int64_t start = LineStartFrom(file.fd, at, file.textStart);
    constexpr std::int64_t Long = 1 << 16;
    if (file.known && start - at > Long) {
        const std::lock_guard lock(file.known->mutex);
        file.known->from = at;
        file.known->start = start;
    }
    return start;
}
} // namespace

bool ReadLinesStartingIn(const PositionedFile& file, std::int64_t from, std::int64_t to, TextBuffer& text,
                         std::int64_t& offset)
{
    const int fd = file.fd;
    text.clear();
    const std::int64_t start = from <= file.textStart ? file.textStart : KnownLineStartFrom(file, from);
    offset = start < 0 ? from : start;
    if (start < 0) return false;
    if (to < 0) { // to the end of the file, however long it has grown
        constexpr std::size_t Chunk = 1 << 18;
        for (;;) {
            const std::size_t have = text.size();
            text.resize(have + Chunk);
            const std::int64_t got =
                ReadAt(fd, text.data() + have, Chunk, start + static_cast<std::int64_t>(have));
            text.resize(have + static_cast<std::size_t>(got < 0 ? 0 : got));
            if (got < 0) return false;
            if (got < static_cast<std::int64_t>(Chunk)) return true;
        }
    }
    const std::int64_t end = KnownLineStartFrom(file, to);
    if (end < 0) return false;
    if (end <= start) return true; // one long line starts before from and runs past to
    text.resize(static_cast<std::size_t>(end - start));
    const std::int64_t got = ReadAt(fd, text.data(), text.size(), start);
    if (got < 0) return false;
    text.resize(static_cast<std::size_t>(got)); // fewer when the file has shrunk meanwhile
    return true;
}
