#pragma once
// Character classes, number reading and the small text helpers shared by the OBJ and MTL readers.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "obj/geometry.h"

constexpr bool IsAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char FoldLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Eight digits at a time. The eight bytes of text from p on as one number, the first byte lowest,
// each byte exclusive-or '0' (so a digit byte holds its value); when fewer than eight lie before
// end, zero bytes (no digits) take the place of the rest, and end - 8 must not lie before begin.
// Only on a little-endian machine, where the first byte of a load is the lowest.
constexpr bool ReadsEightDigits = std::endian::native == std::endian::little;
inline std::uint64_t EightDigitBytesAt(const char* p, const char* begin, const char* end)
{
    constexpr std::uint64_t Zeros = 0x3030303030303030;
    std::uint64_t bytes = 0;
    if (end - p >= 8) {
        std::memcpy(&bytes, p, sizeof bytes);
    } else if (end - begin >= 8 && p < end) {
        std::memcpy(&bytes, end - 8, sizeof bytes);
        bytes >>= 8 * (8 - (end - p));
    }
    return bytes ^ Zeros;
}
// How many of the eight bytes (as EightDigitBytesAt gives them) are digits before the first that
// is not; 8 when all are.
inline int LeadingDigits(std::uint64_t digits)
{
    // a byte of 10 or more gets its top bit from the sum, one of 128 or more has it already; a
    // carry out of a byte that is no digit only reaches the bytes after it
    const std::uint64_t notDigit = ((digits + 0x7676767676767676) | digits) & 0x8080808080808080;
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}
// The value of the first count (1 to 8) digits of digits.
inline std::uint32_t ValueOfDigits(std::uint64_t digits, int count)
{
    std::uint64_t v = digits << (8 * (8 - count)); // the digits at the top, zeros before them
    v = v * 10 + (v >> 8);                         // pairs
    v = ((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
         ((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
        32;
    return static_cast<std::uint32_t>(v);
}

// The longest leading decimal number of text (after white space), or 0.0 when there is none or
// it lies beyond the range of a double.
double ReadNumber(std::string_view text);

// Ends line at its first line feed, then at its first carriage return.
void StripLineEnd(std::string_view& line);
// text without the white space at its start.
std::string_view TrimLeadingSpace(std::string_view text);
// text without the white space at its end.
std::string_view TrimTrailingSpace(std::string_view text);
// The text before its comment, trailing white space cut: a '#' at the start or after white space
// begins one ("mtllib a.mtl # from Blender").
std::string_view CutComment(std::string_view text);
// A name with its escaped blanks ("my\ lib.mtl") made plain blanks.
std::string UnescapeBlanks(std::string_view text);
// keyword: the leading run of non-white-space; rest: what follows the white space behind it.
void SplitStatement(std::string_view source, std::string_view& keyword, std::string_view& rest);
// x and y from the first two tokens, z from the leading number of what follows them.
void ParseVector3(std::string_view text, Point3& point);
// The position of a v statement's rest as ParseVector3 reads it; when three more words follow it
// (x y z r g b), they are read as the vertex's colour and the result is true.
bool ParseVertex(std::string_view text, Point3& point, Point3& colour);
// u from the first token, v from the leading number of what follows it.
void ParseTexCoord(std::string_view text, TexCoord& tc);
// Replaces every byte that is not an ASCII letter or digit by '_', keeping the length.
void SanitizeName(std::string& name);
// Cuts name at its last dot; ext gets the text after it (empty when name holds no dot).
void SplitExtension(std::string& name, std::string& ext);
// True when the text after the last dot of name is "obj" in any letter case.
bool HasObjExtension(std::string_view name);
// text for the console: every control byte shown as '?', so that a name taken from a file cannot
// move the cursor, retitle or clear the user's terminal.
std::string ForTerminal(std::string_view text);
// Length of (x, y, z).
double VectorLength(const Point3& point);
