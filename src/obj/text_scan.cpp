/*
 * Breaks OBJ and MTL text into keywords, arguments and numbers, and tidies names for output. The
 * splitting and trimming helpers hand back views into the caller's buffer, valid only while that
 * text lives. The vector and texture coordinate parsers peel off tokens with SplitStatement and
 * pass them to ReadNumber, which answers 0.0 for missing or malformed text instead of reporting an
 * error.
 */
#include "obj/text_scan.h"

#include <charconv>
#include <cmath>

double ReadNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsAsciiSpace(text[at])) ++at;
    // from_chars refuses a leading '+'; step over it only before a digit or '.', so "+-1" stays 0.0
    if (at + 1 < text.size() && text[at] == '+' && (IsAsciiDigit(text[at + 1]) || text[at + 1] == '.')) ++at;
    // from_chars would also take "inf" and "nan", which are no decimal numbers here
    const std::size_t first = at + (at < text.size() && text[at] == '-');
    if (first >= text.size() || !(IsAsciiDigit(text[first]) || text[first] == '.')) return 0.0;
    double value = 0.0; // left untouched when no number starts here, or when it is out of range
    // Reading stops at the first character that cannot continue the number, so "2.5abc" gives 2.5.
    std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    return value;
}

void StripLineEnd(std::string_view& line)
{
    const std::size_t feed = line.find('\n');
    if (feed != std::string_view::npos) line = line.substr(0, feed);
    const std::size_t ret = line.find('\r');
    if (ret != std::string_view::npos) line = line.substr(0, ret);
}

std::string_view TrimLeadingSpace(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsAsciiSpace(text[at])) ++at;
    return text.substr(at);
}

std::string_view TrimTrailingSpace(std::string_view text)
{
    std::size_t size = text.size();
    while (size > 0 && IsAsciiSpace(text[size - 1])) --size;
    return text.substr(0, size);
}

void SplitStatement(std::string_view source, std::string_view& keyword, std::string_view& rest)
{
    // Leading white space is not skipped: " v 1" gives an empty keyword and "v 1" as rest.
    std::size_t at = 0;
    while (at < source.size() && !IsAsciiSpace(source[at])) ++at;
    keyword = source.substr(0, at);
    while (at < source.size() && IsAsciiSpace(source[at])) ++at;
    rest = source.substr(at);
}

void ParseVector3(std::string_view text, Point3& point)
{
    std::string_view token;
    std::string_view remainder;
    SplitStatement(text, token, remainder);
    point.x = ReadNumber(token);
    // source is a copy of the view, so remainder can be input and output at once. Text that runs
    // out leaves empty views: "1 2" sets z to 0.0.
    SplitStatement(remainder, token, remainder);
    point.y = ReadNumber(token);
    point.z = ReadNumber(remainder);
}

void ParseTexCoord(std::string_view text, TexCoord& tc)
{
    std::string_view token;
    std::string_view remainder;
    SplitStatement(text, token, remainder);
    tc.u = ReadNumber(token);
    tc.v = ReadNumber(remainder);
}

void SanitizeName(std::string& name)
{
    for (char& c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) c = '_';
}

void SplitExtension(std::string& name, std::string& ext)
{
    ext.clear();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return;
    // Must be copied before resize cuts it off; "a.b.mtl" becomes "a.b" and "mtl".
    ext.assign(name, dot + 1);
    name.resize(dot);
}

bool HasObjExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot + 1);
    // The size test comes first and keeps the three indexes in range.
    return ext.size() == 3 && FoldLower(ext[0]) == 'o' && FoldLower(ext[1]) == 'b' &&
           FoldLower(ext[2]) == 'j';
}

double VectorLength(const Point3& point)
{
    return std::hypot(point.x, point.y, point.z); // no overflow to inf for large components
}

std::string ForTerminal(std::string_view text)
{
    std::string shown(text);
    // Where char is signed, bytes from 0x80 up would be negative and turn into '?' without the
    // cast, spoiling UTF-8 names.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}
