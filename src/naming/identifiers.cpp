#include "naming/identifiers.h"

#include <cstddef>
#include <string_view>

#include "naming/pov_reserved_words.h"
#include "text/characters.h"

namespace {
// POV-Ray refuses identifiers longer than 255 characters; "_texture" takes eight of them.
constexpr std::size_t MaxMaterialNameLength = 247;

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// "vc" and a number: the texture of a vertex colour is declared as that name + "_texture".
bool IsVertexColourName(std::string_view name)
{
    if (name.size() < 3 || name[0] != 'v' || name[1] != 'c') return false;
    for (std::size_t at = 2; at < name.size(); ++at)
        if (!IsAsciiDigit(name[at])) return false;
    return true;
}
} // namespace

void SanitizeName(std::string& name)
{
    for (char& c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) c = '_';
}

void MakeValidObjectName(std::string& name)
{
    if (name.empty() || IsAsciiDigit(name.front()) || IsPovReservedWord(name)) name.insert(name.begin(), '_');
    if (EndsWith(name, "_texture")) name += '_';
}

void MakeMaterialName(std::string& name)
{
    SanitizeName(name);
    if (name.size() > MaxMaterialNameLength) name.resize(MaxMaterialNameLength);
    const std::string identifier = name + "_texture";
    if (IsAsciiDigit(identifier.front()) || IsPovReservedWord(identifier) || IsVertexColourName(name)) {
        name.insert(name.begin(), '_');
        if (name.size() > MaxMaterialNameLength) name.resize(MaxMaterialNameLength);
    }
}
