#pragma once
// Character classes of ASCII text (never the locale's) and digits read eight at a time.
#include <bit>
#include <cstdint>
#include <cstring>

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
