#include "output/text_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {
constexpr std::uint64_t PowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
// Beyond this magnitude the scaled value may not fit 64 bits; to_chars takes over there.
constexpr double FastLimit = 1e13;

// The value scaled by 10^precision and rounded to the nearest integer, ties to even, computed on
// the exact binary value as printf does; |value| must be below FastLimit.
std::uint64_t ScaledRounded(double magnitude, int precision)
{
    // The product in doubles settles it unless it falls on a half: rounding is monotonic and every
    // half below 2^52 is a double, so the exact product lies on the same side of the half as the
    // rounded one. On a half (ties, and near-ties rounded onto it) the exact way below decides.
    const double approximate = magnitude * static_cast<double>(PowersOfTen[precision]);
    if (approximate < 0x1p52) {
        const auto whole = static_cast<std::uint64_t>(approximate);
        const double fraction = approximate - static_cast<double>(whole); // exact below 2^52
        if (fraction != 0.5) return whole + (fraction > 0.5 ? 1 : 0);
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0) {
        if (mantissa == 0) return 0;
    } else {
        mantissa |= std::uint64_t{1} << 52;
    }
    // magnitude = mantissa * 2^(e - 1075), e = 1 for subnormals
    const int shift = 1075 - (exponent == 0 ? 1 : exponent);
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * PowersOfTen[precision];
    if (shift <= 0) return static_cast<std::uint64_t>(product << -shift);
    if (shift >= 128) return 0; // far below half a unit of the last decimal
    const unsigned __int128 quotient = product >> shift;
    const unsigned __int128 remainder = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    std::uint64_t rounded = static_cast<std::uint64_t>(quotient);
    if (remainder > half || (remainder == half && (rounded & 1) != 0)) ++rounded;
    return rounded;
}
// "00" to "99": two digits per division.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of value (printf "%.*f", |value| below FastLimit) so that they end at end;
// returns where they start.
// (One copy per precision, so that every division is by a constant.)
template <int Precision> char* FormatFixedBackwards(char* end, double value)
{
    const std::uint64_t scaled = ScaledRounded(std::fabs(value), Precision);
    std::uint64_t whole = scaled / PowersOfTen[Precision];
    std::uint64_t fraction = scaled % PowersOfTen[Precision];
    char* at = end;
    for (int k = 0; k + 1 < Precision; k += 2) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * (fraction % 100), 2);
        fraction /= 100;
    }
    if (Precision % 2 != 0) *--at = static_cast<char>('0' + fraction);
    if (Precision > 0) *--at = '.';
    while (whole >= 100) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * (whole % 100), 2);
        whole /= 100;
    }
    if (whole >= 10) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * whole, 2);
    } else {
        *--at = static_cast<char>('0' + whole);
    }
    if (std::signbit(value)) *--at = '-'; // printf keeps the sign of -0.0 and of tiny negatives
    return at;
}
char* FormatFixedBackwards(char* end, double value, int precision)
{
    switch (precision) {
    case 0:
        return FormatFixedBackwards<0>(end, value);
    case 1:
        return FormatFixedBackwards<1>(end, value);
    case 2:
        return FormatFixedBackwards<2>(end, value);
    case 3:
        return FormatFixedBackwards<3>(end, value);
    case 4:
        return FormatFixedBackwards<4>(end, value);
    case 5:
        return FormatFixedBackwards<5>(end, value);
    default:
        return FormatFixedBackwards<6>(end, value);
    }
}

// The eight decimal digits of value (below 10^8), the first in the lowest byte: each step splits
// every lane of the word in two (by 10^4, then by 100 in each half, then by 10 in each quarter),
// by multiplications that are exact in these ranges.
inline std::uint64_t EightDigitsOf(std::uint64_t value)
{
    std::uint64_t v = (value / 10000) | ((value % 10000) << 32);
    const std::uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007FULL;
    v = hundreds | ((v - hundreds * 100) << 16);
    const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000FULL;
    v = tens | ((v - tens * 10) << 8);
    return v | 0x3030303030303030ULL;
}

// Five decimals of a value below 1000 (as "%W.5f" for width W > 0, "%-W.5f" for W < 0, |W| at
// most 10): scaled is its ScaledRounded value, below 10^8. Written forwards at at, in stores of
// fixed size within the 16 bytes from at; returns the field's end.
inline char* PutSmallFixed5(char* at, std::uint64_t scaled, bool negative, int width)
{
    const int whole = scaled >= 10000000 ? 3 : scaled >= 1000000 ? 2 : 1;
    const int length = static_cast<int>(negative) + whole + 6;
    const int field = width < 0 ? -width : width;
    const std::uint64_t digits = EightDigitsOf(scaled);
    std::memcpy(at, "                ", 16); // the blanks of either alignment
    char* p = at + (width > 0 && field > length ? field - length : 0);
    *p = '-';
    p += negative;
    const auto wholeDigits = static_cast<std::uint32_t>(digits >> (8 * (3 - whole)));
    std::memcpy(p, &wholeDigits, sizeof wholeDigits); // its last byte or more is overwritten next
    p += whole;
    // the point, the five decimals and two blanks
    const std::uint64_t tail = std::uint64_t{'.'} | ((digits >> 24) << 8) | (std::uint64_t{0x2020} << 48);
    std::memcpy(p, &tail, sizeof tail);
    p += 6;
    return width < 0 && field > length ? at + field : p;
}

// Whether all of values are below 1000 in five decimals, their scaled values set.
inline bool AllSmallFixed5(const double (&values)[3], std::uint64_t (&scaled)[3])
{
    bool small = true;
    for (int k = 0; k < 3; ++k) {
        const double magnitude = std::fabs(values[k]);
        if (!(magnitude < 1000.0)) return false;
        scaled[k] = ScaledRounded(magnitude, 5);
        small = small && scaled[k] < 100000000;
    }
    return small;
}

// A magnitude this large would take over 50 digits, and near 1e250 more than POV-Ray's 255
// characters: it is written as "%.5e" instead.
constexpr double ExponentLimit = 1e50;
constexpr int ExponentPrecision = 5;

// No output holds inf or nan: an infinity becomes the largest finite value of its sign, nan zero.
double ClampFinite(double value)
{
    if (std::isnan(value)) return 0.0;
    return value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
}
} // namespace

std::size_t FormatFixed(char* buffer, double value, int width, int precision)
{
    char text[400]; // any finite double fits in fixed notation
    const char* start = text;
    std::size_t length = 0;
    if (!std::isfinite(value)) value = ClampFinite(value);
    if (std::fabs(value) >= ExponentLimit) {
        const auto result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, ExponentPrecision);
        length = static_cast<std::size_t>(result.ptr - text);
    } else if (!(std::fabs(value) < FastLimit) || precision < 0 || precision > 6) {
        const auto result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
        length = static_cast<std::size_t>(result.ptr - text);
    } else {
        start = FormatFixedBackwards(text + sizeof text, value, precision);
        length = static_cast<std::size_t>(text + sizeof text - start);
    }
    const auto field = static_cast<std::size_t>(width < 0 ? -width : width);
    const std::size_t pad = length < field ? field - length : 0;
    char* at = buffer;
    if (width > 0) at = std::fill_n(at, pad, ' ');
    at = std::copy_n(start, length, at);
    if (width < 0) at = std::fill_n(at, pad, ' ');
    return static_cast<std::size_t>(at - buffer);
}

void AppendFixed(std::string& out, double value, int width, int precision)
{
    char text[FixedBufferSize];
    out.append(text, FormatFixed(text, value, width, precision));
}

double FixedValueAsRead(double value, int precision)
{
    // N / 10^p in double is the nearest double to the decimal N * 10^-p, which is what a reader
    // of the text gets, as long as N is exact in a double
    if (std::fabs(value) < 9e10 && precision >= 0 && precision <= 6) {
        const double magnitude = static_cast<double>(ScaledRounded(std::fabs(value), precision)) /
                                 static_cast<double>(PowersOfTen[precision]);
        return std::signbit(value) ? -magnitude : magnitude;
    }
    char digits[FixedBufferSize];
    const std::size_t length = FormatFixed(digits, value, 0, precision);
    double back = 0.0;
    std::from_chars(digits, digits + length, back);
    return back;
}

void AppendInt(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

char* FormatIndexTriple(char* at, std::int64_t a, std::int64_t b, std::int64_t c)
{
    *at++ = '<';
    at = std::to_chars(at, at + 24, a).ptr;
    *at++ = ',';
    *at++ = ' ';
    at = std::to_chars(at, at + 24, b).ptr;
    *at++ = ',';
    *at++ = ' ';
    at = std::to_chars(at, at + 24, c).ptr;
    *at++ = '>';
    return at;
}

namespace {
// Three figures with 5 decimals as FormatFixed writes them (the first in firstWidth, the others in
// width), between open, separator and close: for figures too large for FormatFixedBackwards.
std::size_t FormatThreeFixed(char* buffer, const double (&values)[3], int firstWidth, int width,
                             std::string_view open, std::string_view separator, std::string_view close)
{
    char* at = buffer;
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    put(open);
    for (int k = 0; k < 3; ++k) {
        if (k > 0) put(separator);
        at += FormatFixed(at, values[k], k == 0 ? firstWidth : width, 5);
    }
    put(close);
    return static_cast<std::size_t>(at - buffer);
}
} // namespace

std::size_t FormatVector8_5(char* buffer, double x, double y, double z)
{
    const double values[3] = {x, y, z};
    std::uint64_t scaled[3];
    if (AllSmallFixed5(values, scaled)) {
        // what models hold: written in place, no copy
        char* at = buffer;
        *at++ = '<';
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                std::memcpy(at, ", ", 2);
                at += 2;
            }
            at = PutSmallFixed5(at, scaled[k], std::signbit(values[k]), 8);
        }
        *at++ = '>';
        return static_cast<std::size_t>(at - buffer);
    }
    if (!(std::fabs(x) < FastLimit && std::fabs(y) < FastLimit && std::fabs(z) < FastLimit))
        return FormatThreeFixed(buffer, {x, y, z}, 8, 8, "<", ", ", ">");
    // the whole vector written back to front, then copied
    char text[96];
    char* const end = text + sizeof text;
    char* at = end;
    *--at = '>';
    for (int k = 2; k >= 0; --k) {
        char* const fieldEnd = at;
        at = FormatFixedBackwards<5>(at, values[k]);
        while (fieldEnd - at < 8) *--at = ' ';
        if (k > 0) {
            *--at = ' ';
            *--at = ',';
        }
    }
    *--at = '<';
    const auto length = static_cast<std::size_t>(end - at);
    CopyShortText(buffer, at, length);
    return length;
}

std::size_t FormatColumns10_5(char* buffer, double x, double y, double z)
{
    const double values[3] = {x, y, z};
    std::uint64_t scaled[3];
    if (AllSmallFixed5(values, scaled)) {
        char* at = PutSmallFixed5(buffer, scaled[0], std::signbit(x), -10);
        for (int k = 1; k < 3; ++k) {
            *at++ = ' ';
            at = PutSmallFixed5(at, scaled[k], std::signbit(values[k]), 10);
        }
        *at++ = '\n';
        return static_cast<std::size_t>(at - buffer);
    }
    if (!(std::fabs(x) < FastLimit && std::fabs(y) < FastLimit && std::fabs(z) < FastLimit))
        return FormatThreeFixed(buffer, {x, y, z}, -10, 10, "", " ", "\n");
    // the line written back to front, then copied
    char text[96];
    char* const end = text + sizeof text;
    char* at = end;
    *--at = '\n';
    for (const double value : {z, y}) {
        char* const fieldEnd = at;
        at = FormatFixedBackwards<5>(at, value);
        while (fieldEnd - at < 10) *--at = ' ';
        *--at = ' ';
    }
    // the first column is left-aligned: its digits, then the blanks that fill it to ten
    char first[32];
    char* const firstEnd = first + sizeof first;
    const char* const digits = FormatFixedBackwards<5>(firstEnd, x);
    const auto length = static_cast<std::size_t>(firstEnd - digits);
    for (std::size_t k = length; k < 10; ++k) *--at = ' ';
    at -= length;
    std::memcpy(at, digits, length);
    const auto lineLength = static_cast<std::size_t>(end - at);
    CopyShortText(buffer, at, lineLength);
    return lineLength;
}

void AppendPovFileName(std::string& out, std::string_view name)
{
    for (const char c : name) {
        if (c == '"') out += '\\';
        out += c;
    }
}
