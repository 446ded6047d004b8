#include "text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "text/characters.h"
namespace {
constexpr std::uint64_t WholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual form of an exporter's number, eight digits at a time: up to seven digits before the
// point and seven after it, and no exponent. p is past the sign; at least eight bytes follow it.
inline bool ReadEightDigitForm(const char* p, const char* const end, bool negative, double& value,
                               const char*& stop)
{
    const std::uint64_t head = EightDigitBytesAt(p, p, end);
    const int wholeDigits = LeadingDigits(head);
    if (wholeDigits == 8) return false;
    std::uint64_t whole = wholeDigits == 0 ? 0 : ValueOfDigits(head, wholeDigits);
    const char* q = p + wholeDigits; // before end: at most seven of the eight are digits
    int fraction = 0;
    if (*q == '.') {
        const std::uint64_t tail = EightDigitBytesAt(q + 1, p, end);
        fraction = LeadingDigits(tail);
        if (fraction > 0 && fraction < 8)
            whole = whole * WholePowersOfTen[fraction] + ValueOfDigits(tail, fraction);
        q += 1 + fraction;
    }
    if (fraction == 8 || wholeDigits + fraction == 0 || (q != end && (*q == 'e' || *q == 'E'))) return false;
    const double magnitude = static_cast<double>(whole) / ExactPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    stop = q;
    return true;
}

// The most common form, digits with or without a fraction and 15 digits at most, one at a time:
// the leading zeros that the loop passes over add nothing to the value. p is past the sign.
inline bool ReadPlainForm(const char* p, const char* const end, bool negative, double& value,
                          const char*& stop)
{
    const char* q = p;
    std::uint64_t whole = 0;
    int count = 0;
    for (; q != end && IsAsciiDigit(*q); ++q, ++count)
        whole = whole * 10 + static_cast<std::uint64_t>(*q - '0');
    int fraction = 0;
    if (q != end && *q == '.')
        for (++q; q != end && IsAsciiDigit(*q); ++q, ++fraction, ++count)
            whole = whole * 10 + static_cast<std::uint64_t>(*q - '0');
    if (count == 0 || count > 15 || (q != end && (*q == 'e' || *q == 'E'))) return false;
    const double magnitude = static_cast<double>(whole) / ExactPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    stop = q;
    return true;
}

// Any form with at most 15 significant digits (leading zeros aside) and a decimal exponent
// within 22 of them, an exponent included. p is past the sign.
bool ReadScaledForm(const char* p, const char* const end, bool negative, double& value)
{
    std::uint64_t digits = 0;
    int significant = 0;
    int scale = 0; // value = digits * 10^scale
    bool any = false;
    for (; p != end && IsAsciiDigit(*p); ++p, any = true) {
        if (significant == 0 && *p == '0') continue;
        if (++significant > 15) return false;
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (p != end && *p == '.') {
        for (++p; p != end && IsAsciiDigit(*p); ++p, any = true) {
            --scale;
            if (significant == 0 && *p == '0') continue;
            if (++significant > 15) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        }
    }
    if (!any) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool minus = q != end && *q == '-';
        q += (q != end && (*q == '-' || *q == '+'));
        if (q != end && IsAsciiDigit(*q)) { // an 'e' without digits is not part of the number
            int exponent = 0;
            for (; q != end && IsAsciiDigit(*q); ++q) {
                if (exponent > 1000) return false;
                exponent = exponent * 10 + (*q - '0');
            }
            scale += minus ? -exponent : exponent;
        }
    }
    if (digits == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    if (scale < -22 || scale > 22) return false;
    const double magnitude = scale < 0 ? static_cast<double>(digits) / ExactPowersOfTen[-scale]
                                       : static_cast<double>(digits) * ExactPowersOfTen[scale];
    value = negative ? -magnitude : magnitude;
    return true;
}

// The decimal number at p when it has at most 15 significant digits and a decimal exponent
// within 22 of them (what exporters write): then the digits and the power of ten are both exact
// doubles and one multiplication or division rounds the value correctly, giving what from_chars
// gives. False for any other text, which from_chars then reads. For the usual form (digits with
// or without a fraction) stop is set to where the number ends.
bool ReadShortDecimal(const char* p, const char* const end, double& value, const char*& stop)
{
    const bool negative = p != end && *p == '-';
    p += negative;
    if (ReadsEightDigits && end - p >= 8 && ReadEightDigitForm(p, end, negative, value, stop)) return true;
    return ReadPlainForm(p, end, negative, value, stop) || ReadScaledForm(p, end, negative, value);
}

// The longest decimal number that starts at p (0.0 for none, or out of range). A number holds no
// white space, so it is the same whether text ends after p's token or runs on. stop moves to
// where the number ends when that is known at no cost, and stays where it is otherwise.
double ReadNumberAt(const char* p, const char* const end, const char*& stop)
{
    // from_chars refuses a leading '+'; step over it only before a digit or '.', so "+-1" stays 0.0
    if (end - p > 1 && *p == '+' && (IsAsciiDigit(p[1]) || p[1] == '.')) ++p;
    // from_chars would also take "inf" and "nan", which are no decimal numbers here
    const char* first = p + (p != end && *p == '-');
    if (first >= end || !(IsAsciiDigit(*first) || *first == '.')) return 0.0;
    double value = 0.0; // left untouched when no number starts here, or when it is out of range
    if (ReadShortDecimal(p, end, value, stop)) return value;
    std::from_chars(p, end, value, std::chars_format::general);
    return value;
}

double ReadNumberAt(const char* p, const char* const end)
{
    const char* stop = p;
    return ReadNumberAt(p, end, stop);
}

// The number of the token at p (as ReadNumber reads that token alone: none when p is at white
// space); p moves past the token and the white space behind it.
double ReadTokenNumber(const char*& p, const char* const end)
{
    double value = 0.0;
    if (p != end && !IsAsciiSpace(*p)) {
        const char* stop = p;
        value = ReadNumberAt(p, end, stop);
        p = stop; // the rest of the token, if any, is passed over below
        while (p != end && !IsAsciiSpace(*p)) ++p;
    }
    while (p != end && IsAsciiSpace(*p)) ++p;
    return value;
}
} // namespace

double ReadNumber(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && IsAsciiSpace(*p)) ++p;
    return ReadNumberAt(p, end);
}

void ParseVector3(std::string_view text, Point3& point)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    point.x = ReadTokenNumber(p, end);
    point.y = ReadTokenNumber(p, end);
    point.z = ReadNumberAt(p, end); // what follows the two tokens starts at no white space
}

bool ParseVertex(std::string_view text, Point3& point, Point3& colour)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    point.x = ReadTokenNumber(p, end);
    point.y = ReadTokenNumber(p, end);
    point.z = ReadTokenNumber(p, end);
    if (p == end) return false; // the usual line: three numbers
    const char* const fourth = p;
    int more = 0;
    for (const char* q = p; q != end && more < 3; ++more) {
        while (q != end && !IsAsciiSpace(*q)) ++q;
        while (q != end && IsAsciiSpace(*q)) ++q;
    }
    if (more < 3) return false; // x y z w, or a stray word
    p = fourth;
    colour.x = ReadTokenNumber(p, end);
    colour.y = ReadTokenNumber(p, end);
    colour.z = ReadTokenNumber(p, end);
    return true;
}

void ParseTexCoord(std::string_view text, TexCoord& tc)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    tc.u = ReadTokenNumber(p, end);
    tc.v = ReadNumberAt(p, end);
}
