#pragma once
// Smooth normals for the faces of an object that have no complete set of their own: each corner
// gets the sum of the normals of the object's faces that meet at its position and lie within the
// smoothing angle of the face's own normal, each weighted by its corner angle there.
#include <cstdint>
#include <vector>

#include "mesh/object_buffers.h"

struct SmoothNormals {
    std::vector<Point3> normals;            // unit normals, each written once
    std::vector<std::int32_t> cornerNormal; // per face, 3 entries: an index into normals, or -1
};

// Fills smooth for the faces of buffers that lack normals, are not degenerate and were not read
// while smoothing was off (buffers.flatFaces). maxAngleDegrees: faces whose normals lie further
// apart do not blend, so a cube stays sharp at 60 and a sphere becomes smooth.
void ComputeSmoothNormals(const ObjectBuffers& buffers, double maxAngleDegrees, SmoothNormals& smooth);
// For objects written without smooth normals.
inline const SmoothNormals NoSmoothNormals{};
// True when face number f got computed normals.
inline bool HasSmoothNormals(const SmoothNormals& smooth, std::size_t f)
{
    return 3 * f < smooth.cornerNormal.size() && smooth.cornerNormal[3 * f] >= 0;
}
