#pragma once
// Decimal numbers as the OBJ and MTL readers read them: the longest leading decimal, correctly
// rounded, locale-free.
#include <string_view>

#include "mesh/points.h"

// The longest leading decimal number of text (after white space), or 0.0 when there is none or
// it lies beyond the range of a double.
double ReadNumber(std::string_view text);
// x and y from the first two tokens, z from the leading number of what follows them.
void ParseVector3(std::string_view text, Point3& point);
// The position of a v statement's rest as ParseVector3 reads it; when three more words follow it
// (x y z r g b), they are read as the vertex's colour and the result is true.
bool ParseVertex(std::string_view text, Point3& point, Point3& colour);
// u from the first token, v from the leading number of what follows it.
void ParseTexCoord(std::string_view text, TexCoord& tc);
