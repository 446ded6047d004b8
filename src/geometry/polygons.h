#pragma once
// Faces of more than three corners cut into triangles: a fan from the first corner when the
// polygon is convex in its own plane, by ear clipping when it is not.
#include <array>
#include <cstdint>
#include <vector>

#include "geometry/reflex_corners.h"
#include "mesh/object_buffers.h"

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
// marking each polygon's first), which are to follow the faces of parts, in place; the change in
// faces with normals (texture coordinates) at all three corners is added to normalFaces
// (texFaces). The outline of each polygon cut goes to parts, and polygons kept as fans for want
// of an ear to its fannedPolygons.
void CutConcaveFans(Face* faces, const std::uint8_t* startsPolygon, std::size_t count,
                    const RecordArray<Point3>& vertices, std::int64_t& normalFaces, std::int64_t& texFaces,
                    ObjectParts& parts);
