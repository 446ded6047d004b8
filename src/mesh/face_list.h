#pragma once
// The faces of the object being read: triangles of resolved corners, compact once there are many.
#include <cstddef>
#include <cstdint>
#include <vector>

// Indices are global over the file and counted from 1, relative ones already resolved. A missing
// (or unusable) texture or normal index is -1; a vertex index that names no record read so far is
// kept as written when it lies beyond them, and is 0 otherwise.
struct Corner {
    std::int32_t vertex = 0;
    std::int32_t texture = -1;
    std::int32_t normal = -1;
};

struct Face {
    std::int32_t material = 0;
    Corner corners[3];
};

// An object's faces. A small object's are kept as they are; once an object has CompactFacesFrom
// faces, they are kept in blocks of FaceBlockSize faces, each face written as how it differs from
// the face before it (nearby faces name nearby records): about 6 bytes for the 40 of a Face when
// the faces of a grid write v/vt/vn alike, at most 46 for indices in no order at all.
// The faces after the last full block stay as they are until the block is full.
constexpr std::size_t FaceBlockBits = 8;
constexpr std::size_t FaceBlockSize = std::size_t{1} << FaceBlockBits;
constexpr std::size_t CompactFacesFrom = std::size_t{1} << 17; // a multiple of FaceBlockSize
struct FaceList {
    std::vector<Face> plain;              // the faces after the compact blocks
    std::vector<std::uint8_t> bytes;      // the compact blocks, one after another
    std::vector<std::uint64_t> blockEnds; // where each compact block's bytes end
    std::size_t count = 0;
    // which faces these are, for the blocks that threads keep decoded: new for every object (0
    // until its first face), so that a block kept for one object is never taken for another's
    std::uint64_t identity = 0;
};
// A block of faces decoded, kept by each thread for the next face it reads.
struct DecodedFaces {
    std::uint64_t identity = 0;
    std::size_t block = 0;
    Face faces[FaceBlockSize];
};
inline DecodedFaces& ThreadDecodedFaces()
{
    thread_local DecodedFaces decoded;
    return decoded;
}
void DecodeFaceBlock(const FaceList& faces, std::size_t block, DecodedFaces& into);
inline std::size_t FaceCount(const FaceList& faces)
{
    return faces.count;
}
// A copy of face f (below the count). Reading the faces in order decodes each block once per
// thread.
inline Face FaceAt(const FaceList& faces, std::size_t f)
{
    const std::size_t compact = faces.blockEnds.size() << FaceBlockBits;
    if (f >= compact) return faces.plain[f - compact];
    DecodedFaces& decoded = ThreadDecodedFaces();
    const std::size_t block = f >> FaceBlockBits;
    if (decoded.identity != faces.identity || decoded.block != block) DecodeFaceBlock(faces, block, decoded);
    return decoded.faces[f & (FaceBlockSize - 1)];
}
void AppendFace(FaceList& faces, const Face& face);
// Appends count faces, each with material.
void AppendFaces(FaceList& faces, const Face* from, std::size_t count, std::int32_t material);
// Empties the list: a small object's storage is kept for the next one, a large one's given back.
void ClearFaces(FaceList& faces);
// True when all three corners carry a normal index.
bool HasAllNormals(const Face& face);
// True when all three corners carry a texture index.
bool HasAllTexCoords(const Face& face);
