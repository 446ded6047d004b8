#pragma once
// Colours of vertices (v x y z r g b, as scanning and photogrammetry tools write them): each
// distinct colour of the file is numbered once, and each vertex keeps the number of its colour.
#include <cstdint>
#include <vector>

#include "mesh/hash_slots.h"
#include "mesh/object_buffers.h"
#include "mesh/points.h"

// The distinct colours of a file, as read, numbered from 1 in the order they first came; 0 is
// the colour of a vertex without one (white).
struct VertexColours {
    std::vector<Point3> distinct;     // colour k + 1 is distinct[k]
    HashSlots<std::uint32_t> numbers; // of distinct, each 1 + its place there
    double largest = 0.0;             // the largest component read: above 1 means 0..255
};

// A colour that the scan read on the v line of one of a block's vertices.
struct ColourMark {
    std::uint32_t vertex = 0; // of the block's vertices
    Point3 colour;
};

// Gives the vertex of file index vertex (from 0, the last one appended) colour: ids gets an entry
// for every vertex up to it (0 for those without a colour).
void AddVertexColour(VertexColours& colours, RecordArray<std::uint32_t>& ids, std::int64_t vertex,
                     const Point3& colour);
// The number of the colour of the vertex of global index (from 1); 0 for none.
inline std::uint32_t ColourOfVertex(const RecordArray<std::uint32_t>& ids, std::int32_t vertex)
{
    const std::int64_t at = static_cast<std::int64_t>(vertex) - 1;
    return at >= 0 && at < RecordCount(ids) ? RecordAt(ids, at) : 0;
}
// The colour number k as it is written: read as 0..255 when a component above 1 came anywhere in
// the file, then kept within 0..1; number 0 is white.
Point3 ColourOfNumber(const VertexColours& colours, std::uint32_t k);
