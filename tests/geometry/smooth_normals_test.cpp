#include "geometry/smooth_normals.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "conversion_paths.h"

namespace {
constexpr double Pi = 3.14159265358979323846;

// A cone of the given number of segments: apex (0, 1, 0), base ring of radius 1 at y = 0. Its
// faces' normals lean 45 degrees from y, so faces on opposite sides lie 90 degrees apart.
// A normal (0, 1, 0) is read before the faces, for faces that name their own.
std::unique_ptr<ConversionState> Cone(int segments)
{
    std::unique_ptr<ConversionState> state = NewTextState();
    std::string text = "vn 0 1 0\nv 0 1 0\n";
    for (int s = 0; s < segments; ++s) {
        const double phi = 2 * Pi * s / segments;
        text += "v " + std::to_string(std::cos(phi)) + " 0 " + std::to_string(-std::sin(phi)) + "\n";
    }
    for (int s = 0; s < segments; ++s)
        text += "f 1 " + std::to_string(2 + s) + " " + std::to_string(2 + (s + 1) % segments) + "\n";
    state->reading.currentMaterial = 0;
    HandleObjText(*state, text);
    return state;
}

Point3 FaceNormal(const ObjectBuffers& buffers, std::size_t f)
{
    Point3 p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = ObjectVertex(buffers, LocalVertex(buffers, FaceAt(buffers.faces, f).corners[k].vertex));
    const Point3 a{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    const Point3 b{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
    Point3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::hypot(n.x, n.y, n.z);
    return Point3{n.x / length, n.y / length, n.z / length};
}

double Degrees(const Point3& a, const Point3& b)
{
    const double dot =
        (a.x * b.x + a.y * b.y + a.z * b.z) / std::hypot(a.x, a.y, a.z) / std::hypot(b.x, b.y, b.z);
    return std::acos(std::max(-1.0, std::min(1.0, dot))) * 180 / Pi;
}
} // namespace

// At the apex every face takes the faces within 60 degrees of its own normal. Up to 512 faces
// at a point that sum is exact; beyond, faces are grouped by direction first, which must stay
// within a few degrees of the exact sum (computed here by brute force, all faces of a cone have
// the same apex angle, so the weights are equal, but for the rounding of the ring).
TEST(ComputeSmoothNormals, ApexNormalsFollowTheFacesWithinTheAngle)
{
    for (const int segments : {40, 600, 2000}) {
        SCOPED_TRACE(segments);
        const auto cone = Cone(segments);
        const ObjectBuffers& buffers = cone->buffers;
        SmoothNormals smooth;
        ComputeSmoothNormals(buffers, 60.0, smooth);
        const double cosMax = std::cos(60.0 * Pi / 180.0);
        for (std::size_t f = 0; f < FaceCount(buffers.faces); ++f) {
            ASSERT_TRUE(HasSmoothNormals(smooth, f));
            const Point3 own = FaceNormal(buffers, f);
            Point3 exact{};
            for (std::size_t g = 0; g < FaceCount(buffers.faces); ++g) {
                const Point3 n = FaceNormal(buffers, g);
                if (n.x * own.x + n.y * own.y + n.z * own.z < cosMax) continue;
                exact = Point3{exact.x + n.x, exact.y + n.y, exact.z + n.z};
            }
            const Point3& apex = smooth.normals[static_cast<std::size_t>(smooth.cornerNormal[3 * f])];
            EXPECT_NEAR(std::hypot(apex.x, apex.y, apex.z), 1.0, 1e-12);
            EXPECT_LT(Degrees(apex, exact), segments > 512 ? 5.0 : 1e-3); // the ring is written to 6 decimals
        }
    }
}

TEST(ComputeSmoothNormals, FlatDegenerateAndOwnNormalFacesGetNone)
{
    const auto cone = Cone(8);
    ObjectBuffers& buffers = cone->buffers;
    HandleFace(*cone, "1//1 2//1 3//1"); // its own normals
    HandleFace(*cone, "2 2 3");          // degenerate
    buffers.flatFaces.assign(FaceCount(buffers.faces), 0);
    buffers.flatFaces[0] = 1; // read under "s off"
    SmoothNormals smooth;
    ComputeSmoothNormals(buffers, 60.0, smooth);
    EXPECT_FALSE(HasSmoothNormals(smooth, 0));
    EXPECT_TRUE(HasSmoothNormals(smooth, 1));
    EXPECT_FALSE(HasSmoothNormals(smooth, 8));
    EXPECT_FALSE(HasSmoothNormals(smooth, 9));
}
