#pragma once
// What the parts of a mesh2 declaration share: the faces chosen for it, the pieces its lists
// read while workers make them, and the entries of its wrapped lists.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/smooth_normals.h"
#include "mesh/object_buffers.h"
#include "output/mesh_faces.h"
#include "output/text_out.h"
#include "parallel/ordered_text.h"

// Entry separator of the wrapped lists, written at at (groupSize entries to a line, the count on
// its own line); returns its end.
inline char* WriteSeparator(char* at, std::int64_t i, int groupSize)
{
    if (i > 0) *at++ = ',';
    if (i % groupSize == 0) {
        std::memcpy(at, "\n        ", 9);
        return at + 9;
    }
    *at++ = ' ';
    return at;
}

inline void AppendSeparator(std::string& out, std::int64_t i, int groupSize)
{
    char text[16];
    out.append(text, WriteSeparator(text, i, groupSize));
}

// Separator and "<x, y, z>", as the next entry.
inline void PutVectorEntry(BatchedText& entries, std::int64_t i, const Point3& v)
{
    char* at = WriteSeparator(NextInBatch(entries), i, 3);
    entries.at = at + FormatVector8_5(at, v.x, v.y, v.z);
}

// Separator and "<a, b, c>", as the next entry.
inline void PutTripleEntry(BatchedText& entries, std::int64_t i, std::int64_t a, std::int64_t b,
                           std::int64_t c)
{
    entries.at = FormatIndexTriple(WriteSeparator(NextInBatch(entries), i, 4), a, b, c);
}

inline void AppendListHead(std::string& out, const char* head, std::int64_t count)
{
    out += head;
    AppendInt(out, count);
    out += ',';
}

struct ChosenFaces {
    FaceSelection faces;
    std::int64_t count = 0; // faces written
    std::int64_t withNormals = 0;
    std::int64_t withTexCoords = 0;
    // the materials the faces use, in table order: the object's texture_list, indexed by place
    std::vector<std::int32_t> materials;
    // then the vertex colours that faces take (their numbers, in order), after the materials
    std::vector<std::uint32_t> colours;
    std::vector<char> painted; // materials whose faces take their vertices' colours
};

// What the pieces of one mesh2 read, kept until the last of them is made.
struct Mesh2Pieces {
    ChosenFaces chosen;
    std::vector<std::uint32_t> extraFaces; // the faces that get a geometric normal, in written order
    bool zeroNormals = false;              // a normal of the object is written as zero
    std::size_t tableSize = 0;
    std::shared_ptr<const void> keep; // what holds the object's records
};
using SharedPieces = std::shared_ptr<const Mesh2Pieces>;

// The index lists: face_indices (with each face's texture), then normal_indices and uv_indices
// when faces have normals (texture coordinates).
void AppendIndexLists(OrderedText& text, const ObjectBuffers& buffers, const SmoothNormals& smooth,
                      const SharedPieces& p);
