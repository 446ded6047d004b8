#include "output/written_faces.h"

#include <cmath>
#include <cstdio>

bool HasValidVertices(const ObjectBuffers& buffers, const Face& face)
{
    return LocalVertex(buffers, face.corners[0].vertex) >= 0 &&
           LocalVertex(buffers, face.corners[1].vertex) >= 0 &&
           LocalVertex(buffers, face.corners[2].vertex) >= 0;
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
    return std::sqrt(cx * cx + cy * cy + cz * cz) == 0.0;
}
