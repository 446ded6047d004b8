#pragma once
#include <string_view>

// True for the words POV-Ray 3.7 refuses as a declared name (its reserved words and built-in
// identifiers) and for the names that the scene file and colors.inc rely on.
bool IsPovReservedWord(std::string_view word);
