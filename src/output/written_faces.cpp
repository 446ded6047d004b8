/*
 * Tells which faces lack vertices or area and numbers the materials in use, which must be noted,
 * then settled, and only then looked up, as the lookup is a binary search.
 */
#include "output/written_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool HasValidVertices(const ObjectBuffers& buffers, const Face& face)
{
    return LocalVertex(buffers, face.corners[0].vertex) >= 0 &&
           LocalVertex(buffers, face.corners[1].vertex) >= 0 &&
           LocalVertex(buffers, face.corners[2].vertex) >= 0;
}

void LeaveOutFace(FaceSelection& selection, std::size_t f)
{
    // The first face left out turns "all" into a list of the faces before it: f = 3 lists 0, 1, 2.
    // Later calls add nothing.
    if (!selection.all) return;
    selection.all = false;
    for (std::size_t e = 0; e < f; ++e) selection.listed.push_back(static_cast<std::uint32_t>(e));
}

std::int64_t CountLeftOutFaces(const ObjectBuffers& buffers)
{
    std::int64_t leftOut = 0;
    for (std::size_t f = 0; f < FaceCount(buffers.faces); ++f)
        leftOut += !HasValidVertices(buffers, FaceAt(buffers.faces, f));
    return leftOut;
}

void ReportLeftOutFaces(const std::string& name, std::int64_t leftOut)
{
    if (leftOut == 0) return;
    std::fprintf(stderr,
                 "Left out %lld faces of object %s: a corner names a vertex that the file does not have\n",
                 static_cast<long long>(leftOut), name.c_str());
}

bool IsDegenerate(const Point3& p1, const Point3& p2, const Point3& p3)
{
    const double ax = p1.x - p2.x, ay = p1.y - p2.y, az = p1.z - p2.z;
    const double bx = p3.x - p2.x, by = p3.y - p2.y, bz = p3.z - p2.z;
    const double cx = ay * bz - az * by;
    const double cy = az * bx - ax * bz;
    const double cz = ax * by - ay * bx;
    // The cross product of the edges at p2 is zero when points coincide or lie on one line; NaN
    // coordinates give false.
    return std::sqrt(cx * cx + cy * cy + cz * cz) == 0.0;
}

std::int32_t WrittenMaterial(const Face& face, std::size_t tableSize)
{
    // An empty table gives 0 too, which is then no valid index.
    return face.material >= 0 && static_cast<std::size_t>(face.material) < tableSize ? face.material : 0;
}

void NoteMaterial(std::vector<std::int32_t>& used, std::int32_t material)
{
    // Only runs are dropped here: 2, 2, 5, 2 leaves 2, 5, 2, which settling makes 2, 5.
    if (used.empty() || used.back() != material) used.push_back(material);
}

void SettleMaterials(std::vector<std::int32_t>& used)
{
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
}

std::size_t PlaceOfMaterial(const std::vector<std::int32_t>& used, std::int32_t material)
{
    // In {2, 5, 9}, 5 gives 1; an absent 6 gives 2.
    return static_cast<std::size_t>(std::lower_bound(used.begin(), used.end(), material) - used.begin());
}
