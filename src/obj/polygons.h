#pragma once
// Faces of more than three corners cut into triangles: a fan from the first corner when the
// polygon is convex in its own plane, by ear clipping when it is not.
#include <array>
#include <cstdint>
#include <vector>

#include "obj/object_buffers.h"

// What cutting a polygon by ears keeps between calls, so that its storage is reused.
struct EarClipping {
    std::vector<double> x, y;              // the corners projected into the polygon's plane
    std::vector<std::uint32_t> prev, next; // the corners still in the polygon, as a ring
    std::vector<std::uint8_t> reflex, clipped;
    std::vector<std::uint32_t> stack; // the tree nodes still to look at
    std::vector<std::array<std::uint32_t, 3>> triangles; // corner numbers, in the polygon's winding
};

// This thread's storage for cutting polygons.
EarClipping& ThreadEarClipping();
// Triangles for the count >= 4 corners (global vertex indices) of a polygon that is not convex
// in its plane (along its Newell normal), into work.triangles; false when the fan is kept: the
// polygon is convex, or a corner names no vertex read so far. Where no ear can be found (the
// polygon crosses itself), the rest of it stays a fan from its first remaining corner and
// fannedRest is set.
bool CutPolygon(const Corner* corners, std::size_t count, const RecordArray<Point3>& vertices,
                EarClipping& work, bool& fannedRest);
// Cuts the concave polygons among count faces (fans of triangles as written, startsPolygon
// marking each polygon's first) in place; the change in faces with normals (texture coordinates)
// at all three corners is added to normalFaces (texFaces), and polygons kept as fans for want of
// an ear to fanned.
void CutConcaveFans(Face* faces, const std::uint8_t* startsPolygon, std::size_t count,
                    const RecordArray<Point3>& vertices, std::int64_t& normalFaces, std::int64_t& texFaces,
                    std::int64_t& fanned);
