#pragma once
// The identifiers that the mesh include and the texture include declare: only ASCII letters,
// digits and '_', as POV-Ray's scanner reads a name.
#include <string>

// Replaces every byte that is not an ASCII letter or digit by '_', keeping the length.
void SanitizeName(std::string& name);
// A leading "_" for names POV-Ray would refuse (empty, leading digit, reserved); a trailing "_"
// for names that would clash with a texture identifier.
void MakeValidObjectName(std::string& name);
// A usemtl or newmtl name made the stem of its texture's identifier (NAME_texture): sanitised,
// cut to fit POV-Ray's longest identifier, a leading "_" where the identifier would start with a
// digit, be a reserved word or be the texture of a vertex colour (vcN).
void MakeMaterialName(std::string& name);
