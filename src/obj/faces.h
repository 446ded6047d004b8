#pragma once
// The f statement: corner tokens, the fan of triangles, and the edges recorded once per object.
#include <cstdint>
#include <string_view>
#include <vector>

#include "mesh/object_buffers.h"
#include "mesh/object_edges.h"

// One corner token split at its slashes. numbers holds the first three numbers of the token in
// the order written (a leading '-' makes a relative one, negative); numberCount counts them all.
// Numbers are kept within +-(2^31 - 1): a larger one names no record of any file either way.
struct CornerToken {
    std::int32_t numbers[3] = {0, 0, 0};
    std::int32_t fieldCount = 1;  // one more than the number of '/'
    std::int32_t numberCount = 0; // digit runs found
};

// Splits the corner tokens of an f statement's rest and appends them to tokens.
void ScanFaceCorners(std::string_view rest, std::vector<CornerToken>& tokens);
// Appends the fan of triangles of one f statement's corners (as ScanFaceCorners gives them) with
// currentMaterial, resolving their indices against the records read so far. Its edges are
// recorded later, by RecordFaceEdges.
void AddFaceCorners(ObjectBuffers& buffers, const CornerToken* tokens, std::size_t count,
                    std::int32_t currentMaterial);
// The same for corners already resolved (as CornerAsWritten gives them, when they may be used).
void AddCorners(ObjectBuffers& buffers, const Corner* corners, std::size_t count,
                std::int32_t currentMaterial);
// Appends the fan of triangles (c0, c1, c2), (c0, c2, c3), ... of count >= 3 corners with
// material, each with its startsPolygon entry (1 for the first), and counts those that carry
// normals (texture coordinates) at all three corners.
void AppendFan(const Corner* corners, std::size_t count, std::int32_t material, std::vector<Face>& faces,
               std::vector<std::uint8_t>& startsPolygon, std::int64_t& normalFaces, std::int64_t& texFaces);
// The indices that a corner token writes, by its fields: 0 where it writes none, negative where
// it counts back from the records read so far. The one place that reads the fields' layout.
struct CornerNumbers {
    std::int32_t vertex = 0;
    std::int32_t texture = 0;
    std::int32_t normal = 0;
};
CornerNumbers NumbersOf(const CornerToken& token);
// The corner that token names when every index it uses is written as a positive number (or 0):
// the indices as written, which stand as long as no texture or normal index lies beyond the
// records read so far. False for a relative index, which needs those records.
bool CornerAsWritten(const CornerToken& token, Corner& corner);
