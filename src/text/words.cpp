/*
 * Cuts and cleans single lines of text for the readers of statements and names. Functions that
 * return or set a string_view copy nothing: the result points into the caller's characters, which
 * must outlive it.
 */
#include "text/words.h"

#include "text/characters.h"

void StripLineEnd(std::string_view& line)
{
    const std::size_t feed = line.find('\n');
    if (feed != std::string_view::npos) line = line.substr(0, feed);
    // Searched after the cut at the line feed, so "a\r\nb" and "a\rb" both leave "a".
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

std::string_view CutComment(std::string_view text)
{
    // A '#' inside a word stays: "a#1 #x" gives "a#1". Without a comment, trailing blanks are
    // kept.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] == '#' && (at == 0 || IsAsciiSpace(text[at - 1])))
            return TrimTrailingSpace(text.substr(0, at));
    return text;
}

std::string UnescapeBlanks(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only a backslash right before a blank is dropped; any other, a final one included, is
        // copied.
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == ' ') ++at;
        plain += text[at];
    }
    return plain;
}

void SplitStatement(std::string_view source, std::string_view& keyword, std::string_view& rest)
{
    // Leading white space is not skipped: it would give an empty keyword.
    std::size_t at = 0;
    while (at < source.size() && !IsAsciiSpace(source[at])) ++at;
    keyword = source.substr(0, at);
    while (at < source.size() && IsAsciiSpace(source[at])) ++at;
    rest = source.substr(at);
}

void SplitExtension(std::string& name, std::string& ext)
{
    ext.clear();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return;
    // Copied before resize cuts it off name; "a.b.c" gives "a.b" and "c".
    ext.assign(name, dot + 1);
    name.resize(dot);
}

bool HasObjExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot + 1);
    return ext.size() == 3 && FoldLower(ext[0]) == 'o' && FoldLower(ext[1]) == 'b' &&
           FoldLower(ext[2]) == 'j';
}

std::string ForTerminal(std::string_view text)
{
    std::string shown(text);
    // Without the cast, UTF-8 bytes would be negative where char is signed and turn into '?'.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}
