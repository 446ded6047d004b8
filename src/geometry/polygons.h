#pragma once
// Faces of more than three corners cut into triangles: a fan from the first corner when the
// polygon is convex in its own plane, by ear clipping when it is not.
#include <array>
#include <cstdint>
#include <vector>

#include "mesh/object_buffers.h"

// A node of the k-d tree of a polygon's reflex corners: a range of the tree's items and their box.
constexpr std::uint32_t NoNode = UINT32_MAX;
struct KdNode {
    std::uint32_t from = 0, to = 0;
    std::uint32_t left = NoNode, right = NoNode, parent = NoNode;
    std::uint32_t alive = 0; // its corners that are still reflex
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double minAngle = 0, maxAngle = 0; // seen from the tree's centre (a tree of angles only)
};
struct KdTree {
    std::vector<std::uint32_t> items; // reflex corners, each node's a range of them
    // a large polygon's reflex corners are ordered by their angle round the centre of its corners
    // instead: an ear that does not hold the centre looks only at those within its angles
    bool byAngle = false;
    double centreX = 0, centreY = 0;
    std::vector<double> angle;             // per corner, when byAngle
    std::vector<std::uint32_t> nearCentre; // reflex corners too near the centre for their angle
    std::uint64_t tests = 0, visits = 0;   // ear tests made of it and the nodes they looked at
    std::vector<KdNode> nodes;
    std::vector<std::uint32_t> leafOf; // per corner: its leaf, or NoNode
};

// What cutting a polygon by ears keeps between calls, so that its storage is reused.
struct EarClipping {
    std::vector<double> x, y;              // the corners projected into the polygon's plane
    std::vector<std::uint32_t> prev, next; // the corners still in the polygon, as a ring
    std::vector<std::uint8_t> reflex, clipped;
    KdTree tree;                                         // the reflex corners
    std::vector<std::uint32_t> stack;                    // the tree nodes still to look at
    std::vector<std::uint32_t> waiting;                  // corners to look at before the walk goes on
    std::vector<Corner> corners;                         // a polygon's corners, taken from its fan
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
// marking each polygon's first), which are to follow the faces of parts, in place; the change in
// faces with normals (texture coordinates) at all three corners is added to normalFaces
// (texFaces). The outline of each polygon cut goes to parts, and polygons kept as fans for want
// of an ear to its fannedPolygons.
void CutConcaveFans(Face* faces, const std::uint8_t* startsPolygon, std::size_t count,
                    const RecordArray<Point3>& vertices, std::int64_t& normalFaces, std::int64_t& texFaces,
                    ObjectParts& parts);
