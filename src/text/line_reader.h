#pragma once
// Line-by-line reading through a large buffer, with the byte offset kept by the reader itself.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bytes that are read into before they are looked at: growing the buffer leaves them as they are
// instead of zeroing them first.
template <typename T> struct UninitializedAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using TextBuffer = std::vector<char, UninitializedAllocator<char>>;

struct LineReader {
    std::FILE* file = nullptr;
    std::vector<char> buffer;
    std::size_t start = 0;      // first byte of the buffer not yet handed out
    std::size_t end = 0;        // one past the last byte read into the buffer
    std::int64_t offset = 0;    // bytes of the file handed out so far, line ends included
    bool atEnd = false;         // the file has no more bytes to give
    bool readFailed = false;    // a read failed before the end of the file
    std::int64_t textSize = -1; // a UTF-16 file: the size of its text as UTF-8; -1 otherwise
    std::int64_t textStart = 0; // 3 after a UTF-8 byte order mark
    std::uint64_t device = 0;   // which file this is, however it was named
    std::uint64_t inode = 0;
};

// Whether the line whose text (its line end left out) runs from begin to end goes on in the next
// line: its last character but blanks and tabs is a backslash. The two lines are one statement,
// a blank in place of the backslash and the line end.
inline bool ContinuesOnNextLine(const char* begin, const char* end)
{
    while (end != begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return end != begin && end[-1] == '\\';
}

// Opens path for reading; false when it cannot be opened or is a directory or a device. With
// regularOnly, FIFOs are refused too, and so is a file that states 0 bytes yet gives some.
bool OpenLineReader(LineReader& reader, const std::string& path, bool regularOnly);
// The next line without its line end (a line feed, a carriage return and line feed, or a lone
// carriage return; the last line may have none). Lines have no length limit. A UTF-8 byte order
// mark at the start of the file is skipped; a file with a UTF-16 one is read as UTF-8 text. False
// when no line is left.
bool ReadLine(LineReader& reader, std::string_view& line);
// The next run of whole lines, at least size bytes of them unless the file ends first (a line is
// never cut, nor a line from the one it continues; the last line may have no line end), in text; offset gets
// where the run starts. The reader's offset moves past it, as if its lines had been read one by one. False
// when no line is left.
bool ReadLineBlock(LineReader& reader, TextBuffer& text, std::int64_t& offset, std::size_t size);
// Whether the reader's file can be read by position, by several threads at once: a regular file
// that is not UTF-16 text.
bool CanReadAtPositions(const LineReader& reader);
// The open file, for reading by position: its descriptor and where its text starts (after a
// UTF-8 byte order mark).
// The last long line met by any thread: no line starts in [from, start). Threads that read the
// blocks of a line longer than many blocks find its end there instead of each reading the line.
struct KnownLineStart {
    std::mutex mutex;
    std::int64_t from = -1;
    std::int64_t start = -1;
};
struct PositionedFile {
    int fd = -1;
    std::int64_t textStart = 0;
    std::shared_ptr<KnownLineStart> known; // shared by the copies that read one file
};
PositionedFile PositionedFileOf(const LineReader& reader);
// The lines of the file that start at a position in [from, to) (to < 0: up to the end of the
// file) into text, whole; offset gets where they start. Neighbouring ranges give neighbouring
// runs of lines, whether they are read by one thread or by many: lines start at the text's start
// and after each line end (a line feed, a carriage return and line feed, or a lone carriage
// return) that does not continue the line (ContinuesOnNextLine). False when a read fails.
bool ReadLinesStartingIn(const PositionedFile& file, std::int64_t from, std::int64_t to, TextBuffer& text,
                         std::int64_t& offset);
// Size of the open file in bytes (of its UTF-8 text, for a UTF-16 file), or 0 when it has none (a pipe).
std::int64_t FileSizeOf(const LineReader& reader);
void CloseLineReader(LineReader& reader);
