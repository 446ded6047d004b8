#pragma once
// The records of the OBJ file being read (every position, normal and texture coordinate, kept
// for the whole conversion) and the parts of the object being read: its faces, edges and
// borrowed records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/borrowed_records.h"
#include "mesh/edge_set.h"
#include "mesh/face_list.h"
#include "mesh/line_elements.h"
#include "mesh/points.h"
#include "mesh/record_store.h"

// Kept as an object's faces come, for its notes: while every face came in runs taken whole
// (onlyRuns), whose indices all lie above the object's base, the materials they use (one entry
// per change, as NoteMaterial keeps them) and the highest vertex index they name tell the notes
// without a pass over the faces.
struct FaceRunsSummary {
    bool onlyRuns = true;
    bool zeroVertex = false; // a corner names vertex 0 (or none)
    std::int32_t highestVertex = 0;
    std::vector<std::int32_t> materials;
};

// A polygon cut by ears: its triangles do not follow its corners, so the outline that the UDO
// file lists is kept apart, as the vertices of its corners in the order written.
struct CutOutline {
    std::size_t firstFace = 0;   // of its triangles, which follow one another
    std::size_t firstCorner = 0; // in ObjectParts::outlineVertices
    std::size_t corners = 0;
};

// What belongs to the object being read alone. Handing an object over, clearing it for the next
// one and freeing it each take the whole struct, so a field added here is never left behind.
struct ObjectParts {
    FaceList faces;
    std::int64_t edgeCount = 0; // edges recorded (EdgeWalk lists them)
    // per face, two bits (2f: corners 0-1, 2f + 1: corners 1-2): its edges that were new there
    std::vector<std::uint64_t> newEdgeBits;
    std::vector<std::uint8_t> flatFaces;     // with -sm: per face, 1 when read while smoothing was off
    std::vector<std::uint8_t> startsPolygon; // per face: 1 for the first triangle of its f statement
    std::int64_t normalFaceCount = 0;
    std::int64_t texFaceCount = 0;
    BorrowedRecords borrowedVertices;
    BorrowedRecords borrowedNormals;
    BorrowedRecords borrowedTexCoords;
    // edges recorded once: every edge hangs in the chain of its lower object-local end, until that
    // vertex has HubChainLength of them and becomes a hub, whose edges go to edgeKeys instead. Only
    // the set is kept: the faces and newEdgeBits give the edges' order again when they are listed.
    std::vector<std::int32_t> firstEdgeOfLow; // per object-local vertex: a chain entry, or -1
    std::vector<std::uint8_t> chainLength;    // per object-local vertex: its chain's length, or HubMark
    std::vector<std::int32_t> nextEdgeOfLow;  // per chain entry: the next of the same lower end, or -1
    std::vector<std::int32_t> edgeHigh;       // per chain entry: the edge's higher object-local end
    EdgeKeySet edgeKeys;
    FaceRunsSummary runs;
    std::int64_t fannedPolygons = 0;           // polygons in which no ear was found: kept as fans
    std::vector<CutOutline> cutOutlines;       // in face order
    std::vector<std::int32_t> outlineVertices; // global vertex indices of their corners
    LineElements lines;                        // with -lines: its l and p elements
};
// Notes the outline of a polygon of count corners whose triangles start at face firstFace.
void NoteCutOutline(ObjectParts& parts, std::size_t firstFace, const Corner* corners, std::size_t count);

// The file's records read so far, and the parts of the object being read.
struct ObjectBuffers : ObjectParts {
    RecordArray<Point3> vertices;
    RecordArray<Point3> normals;
    RecordArray<TexCoord> texCoords;
    // per vertex of the file, up to the last one with a colour: the number of its colour (0 for
    // none); empty in a file without vertex colours
    RecordArray<std::uint32_t> colourIds;
    // records of the file that came before the current object
    std::int64_t vertexBase = 0;
    std::int64_t normalBase = 0;
    std::int64_t texBase = 0;
    std::vector<Corner> cornerScratch; // one face statement's corners, reused
};
inline ObjectParts& PartsOf(ObjectBuffers& buffers)
{
    return buffers;
}
// Empties parts for the next object, keeping their storage; usedVertices: the object-local
// vertices the object had, whose edge chains are reset.
void ClearObjectParts(ObjectParts& parts, std::size_t usedVertices);
// Empties the per-object arrays (storage kept) and moves the bases to the end of the file so far.
void ResetForNextObject(ObjectBuffers& buffers);

inline std::int64_t OwnVertexCount(const ObjectBuffers& b)
{
    return RecordCount(b.vertices) - b.vertexBase;
}
inline std::int64_t OwnNormalCount(const ObjectBuffers& b)
{
    return RecordCount(b.normals) - b.normalBase;
}
inline std::int64_t OwnTexCoordCount(const ObjectBuffers& b)
{
    return RecordCount(b.texCoords) - b.texBase;
}
// Own records plus borrowed ones: the object's lists in the writers.
inline std::int64_t ObjectVertexCount(const ObjectBuffers& b)
{
    return OwnVertexCount(b) + static_cast<std::int64_t>(b.borrowedVertices.globals.size());
}
inline std::int64_t ObjectNormalCount(const ObjectBuffers& b)
{
    return OwnNormalCount(b) + static_cast<std::int64_t>(b.borrowedNormals.globals.size());
}
inline std::int64_t ObjectTexCoordCount(const ObjectBuffers& b)
{
    return OwnTexCoordCount(b) + static_cast<std::int64_t>(b.borrowedTexCoords.globals.size());
}
inline std::int32_t LocalVertex(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.vertexBase, RecordCount(b.vertices), b.borrowedVertices);
}
inline std::int32_t LocalNormal(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.normalBase, RecordCount(b.normals), b.borrowedNormals);
}
inline std::int32_t LocalTexCoord(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.texBase, RecordCount(b.texCoords), b.borrowedTexCoords);
}
inline const Point3& ObjectVertex(const ObjectBuffers& b, std::int32_t local)
{
    return RecordAt(b.vertices, FileIndex(local, b.vertexBase, RecordCount(b.vertices), b.borrowedVertices));
}
inline const Point3& ObjectNormal(const ObjectBuffers& b, std::int32_t local)
{
    return RecordAt(b.normals, FileIndex(local, b.normalBase, RecordCount(b.normals), b.borrowedNormals));
}
inline const TexCoord& ObjectTexCoord(const ObjectBuffers& b, std::int32_t local)
{
    return RecordAt(b.texCoords, FileIndex(local, b.texBase, RecordCount(b.texCoords), b.borrowedTexCoords));
}
