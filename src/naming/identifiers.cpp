#include "naming/identifiers.h"

#include "text/characters.h"

void SanitizeName(std::string& name)
{
    for (char& c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) c = '_';
}
