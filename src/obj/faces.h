#pragma once
// The f statement: corner tokens, the fan of triangles, and the edges recorded once per object.
#include <cstdint>
#include <string_view>

#include "obj/object_buffers.h"

// One corner token split at its slashes. numbers holds the first three numbers of the token in
// the order written (a leading '-' makes a relative one, negative); numberCount counts them all.
struct CornerToken {
    std::int64_t numbers[3] = {0, 0, 0};
    int fieldCount = 1;  // one more than the number of '/'
    int numberCount = 0; // digit runs found
};

// Splits token; any byte other than a digit, '/' or a '-' before a digit is passed over.
void ParseCornerToken(std::string_view token, CornerToken& parsed);
// Handler of f: appends the statement's fan of triangles with currentMaterial and records the
// edges between consecutive corners.
void ParseFaceStatement(std::string_view rest, ObjectBuffers& buffers, std::int32_t currentMaterial);
// Records the edge between the global vertex indices a and b, at most once per object.
void RecordEdge(ObjectBuffers& buffers, std::int32_t a, std::int32_t b);
// True when all three corners carry a normal index.
bool HasAllNormals(const Face& face);
// True when all three corners carry a texture index.
bool HasAllTexCoords(const Face& face);
