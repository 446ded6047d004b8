#pragma once
// The identifiers that the mesh include and the texture include declare: only ASCII letters,
// digits and '_', as POV-Ray's scanner reads a name.
#include <string>

// Replaces every byte that is not an ASCII letter or digit by '_', keeping the length.
void SanitizeName(std::string& name);
