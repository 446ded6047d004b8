#pragma once
// Locale-free number formatting, byte for byte what printf writes for the values of models, and
// short texts batched on their way to a file.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Same bytes as printf("%*.*f", width, precision, value) for |value| below 1e50; a negative width
// left-aligns ("%-10.5f"). Larger magnitudes are written as "%.5e" (POV-Ray reads at most 255
// characters of a number), an infinity as the largest finite double of its sign, nan as 0.
void AppendFixed(std::string& out, double value, int width, int precision);
// The same text written into buffer, which has room for FixedBufferSize characters; returns its length.
constexpr std::size_t FixedBufferSize = 416;
std::size_t FormatFixed(char* buffer, double value, int width, int precision);
// The value that a reader of "%.*f" text (precision decimals) gets back.
double FixedValueAsRead(double value, int precision);
// Same bytes as printf("%ld", value).
void AppendInt(std::string& out, std::int64_t value);
// "<a, b, c>" with plain decimal integers written at at, which has room for IndexTripleSize characters;
// returns its end.
constexpr std::size_t IndexTripleSize = 80;
char* FormatIndexTriple(char* at, std::int64_t a, std::int64_t b, std::int64_t c);
// "<x, y, z>" with each coordinate as "%8.5f", written into buffer, which has room for VectorBufferSize
// characters; returns its length.
constexpr std::size_t VectorBufferSize = 3 * FixedBufferSize + 6;
std::size_t FormatVector8_5(char* buffer, double x, double y, double z);
// Writes the line "%-10.5f %10.5f %10.5f\n" of x, y and z into buffer, which has room for
// ColumnsBufferSize characters; returns its length.
constexpr std::size_t ColumnsBufferSize = 3 * FixedBufferSize + 3;
std::size_t FormatColumns10_5(char* buffer, double x, double y, double z);

// Short texts gathered in a buffer of their own and appended to out a few KB at a time: a list's
// entries or lines, whose pieces appended one by one would cost more than making them.
constexpr std::size_t BatchRoom = 2048; // the most that one text may take
struct BatchedText {
    explicit BatchedText(std::string& text) : out(text) {} // the buffer needs no clearing
    std::string& out;
    char buffer[16384];
    char* at = buffer;
};
// a separator and a vector of the mesh2 lists, a UDO vertex line
static_assert(VectorBufferSize + 16 <= BatchRoom && ColumnsBufferSize <= BatchRoom);
// Appends what is gathered to out.
inline void FlushBatch(BatchedText& batch)
{
    batch.out.append(batch.buffer, batch.at);
    batch.at = batch.buffer;
}
// Where the next text goes, with room for room characters (at most the buffer's size); the caller
// moves at past it.
inline char* NextInBatch(BatchedText& batch, std::size_t room = BatchRoom)
{
    if (batch.buffer + sizeof batch.buffer - batch.at < static_cast<std::ptrdiff_t>(room)) FlushBatch(batch);
    return batch.at;
}

// Copies n characters, from and to places that do not overlap. A short text (a vector's or a
// number's, some 10 to 60 characters) goes by two fixed-size moves that overlap each other, which
// need no call.
inline void CopyShortText(char* to, const char* from, std::size_t n)
{
    if (n >= 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n > 32 && n <= 64) {
        std::memcpy(to, from, 32);
        std::memcpy(to + n - 32, from + n - 32, 32);
    } else {
        std::memcpy(to, from, n);
    }
}
// Appends a file name for a POV-Ray string literal: a '"' (which would end the string) as \".
void AppendPovFileName(std::string& out, std::string_view name);
