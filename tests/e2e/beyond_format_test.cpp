// Opt-in options beyond the format: smooth normals, transparency, Z-up models.
#include <cmath>

#include "e2e_fixture.h"

namespace {
constexpr double Pi = 3.14159265358979323846;

// A UV sphere of radius 2 around (1, 2, 3), without normals.
std::string Sphere()
{
    // The face loops rely on this vertex order: 1 is the north pole, 2 to 265 are eleven rings of
    // 24 points, and 266 is the south pole. Faces run counterclockwise seen from outside, so
    // normals computed from them point away from the centre.
    std::string obj;
    constexpr int Rings = 12, Segments = 24;
    obj += "v 1 2 5\n"; // north pole
    for (int r = 1; r < Rings; ++r)
        for (int s = 0; s < Segments; ++s) {
            // With r from 1 to 11, theta stays between 15 and 165 degrees, so no ring collapses
            // into a pole.
            const double theta = Pi * r / Rings, phi = 2 * Pi * s / Segments;
            obj += "v " + std::to_string(1 + 2 * std::sin(theta) * std::cos(phi)) + " " +
                   std::to_string(2 + 2 * std::sin(theta) * std::sin(phi)) + " " +
                   std::to_string(3 + 2 * std::cos(theta)) + "\n";
        }
    obj += "v 1 2 1\n"; // south pole
    // Indices in OBJ start at 1 and the pole takes the first, hence the 2. The modulo closes each
    // ring: at(1, 24) is 2 again, so the seam shares its vertices instead of doubling them.
    const auto at = [](int r, int s) { return 2 + (r - 1) * Segments + (s % Segments); };
    for (int s = 0; s < Segments; ++s)
        obj += "f 1 " + std::to_string(at(1, s)) + " " + std::to_string(at(1, s + 1)) + "\n";
    // Eleven rings leave ten gaps of 24 quads each; the first quad is 2 26 27 3.
    for (int r = 1; r + 1 < Rings; ++r)
        for (int s = 0; s < Segments; ++s)
            obj += "f " + std::to_string(at(r, s)) + " " + std::to_string(at(r + 1, s)) + " " +
                   std::to_string(at(r + 1, s + 1)) + " " + std::to_string(at(r, s + 1)) + "\n";
    const int south = 2 + (Rings - 1) * Segments;
    for (int s = 0; s < Segments; ++s)
        obj += "f " + std::to_string(south) + " " + std::to_string(at(Rings - 1, s + 1)) + " " +
               std::to_string(at(Rings - 1, s)) + "\n";
    return obj;
}

// A unit cube whose neighbouring faces meet at 90 degrees, the angle the smoothing limits are
// tried against.
const std::string Cube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                         "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

struct Vec {
    double x = 0, y = 0, z = 0;
};

std::vector<Vec> Vectors(const std::string& text)
{
    std::vector<Vec> out;
    // Exactly three plain decimals must stand between the angle brackets. A four-part colour or a
    // number with an exponent does not match, and neither does a count outside brackets.
    const std::regex vector("<\\s*(-?[0-9.]+),\\s*(-?[0-9.]+),\\s*(-?[0-9.]+)>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), vector); it != std::sregex_iterator(); ++it)
        out.push_back(Vec{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return out;
}

std::vector<long> Integers(const std::string& text)
{
    std::vector<long> out;
    // Every run of digits counts, also one in a block's own name, so the names passed to Block for
    // this use must hold no digits.
    const std::regex number("-?[0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        out.push_back(std::stol(it->str()));
    return out;
}

// The text of a mesh2 block between "NAME {" and its closing "}".
std::string Block(const std::string& inc, const std::string& name)
{
    // The text starts at the name itself and stops before the first "}". When a block has inner
    // braces, as a mesh of triangles does, it therefore ends within the first inner one. A name
    // that is not found gives an empty string.
    const std::size_t start = inc.find(name + " {");
    if (start == std::string::npos) return "";
    return inc.substr(start, inc.find('}', start) - start);
}

// The angle in degrees between normal n and the direction from (1, 2, 3) to p.
double AngleFromRadial(const Vec& p, const Vec& n)
{
    const Vec r{p.x - 1, p.y - 2, p.z - 3};
    const double dot = r.x * n.x + r.y * n.y + r.z * n.z;
    // Rounding can lift the cosine of two parallel vectors just above 1, where acos would give
    // NaN; hence the min. A normal pointing inwards gives about 180 degrees, so the callers' limit
    // catches a wrong direction too.
    return std::acos(std::min(1.0, dot / std::hypot(r.x, r.y, r.z) / std::hypot(n.x, n.y, n.z))) * 180 / Pi;
}

} // namespace

TEST_F(EndToEnd, SmoothNormalsMakeASphereSmoothAndKeepACubeSharp)
{
    Write("sphere.obj", Sphere());
    Write("cube.obj", Cube);
    // POV-Ray 3 dialect: every face a smooth triangle, its normals pointing away from the centre
    ASSERT_EQ(Run({"-sm", "sphere.obj"}).exitStatus, 0);
    const std::string pov3 = Read("sphere.inc");
    EXPECT_FALSE(Holds(pov3, "    triangle {"));
    // The pattern relies on each triangle standing on one line, since the captured part may not
    // cross a line end.
    const std::regex smoothLine("smooth_triangle \\{ ([^\n]*) \\}");
    int triangles = 0;
    for (auto it = std::sregex_iterator(pov3.begin(), pov3.end(), smoothLine); it != std::sregex_iterator();
         ++it) {
        const std::vector<Vec> v = Vectors((*it)[1]);
        ASSERT_EQ(v.size(), 6U);
        // Corners and normals alternate, so corner k is v[2k] and its normal v[2k + 1]. The limit
        // of 3 tells smooth from flat: each face has two corners 15 degrees apart, so its flat
        // normal is at least 7.5 degrees off the radius at every corner.
        for (int k = 0; k < 3; ++k) EXPECT_LT(AngleFromRadial(v[2 * k], v[2 * k + 1]), 3.0);
        ++triangles;
    }
    // The two pole fans give 48 triangles and the 240 quads two each, 528 in all.
    EXPECT_EQ(triangles, 24 * 2 + 24 * 10 * 2);
    // mesh2: the computed normals in normal_vectors, indexed by normal_indices
    ASSERT_EQ(Run({"-uv", "-sm", "sphere.obj"}).exitStatus, 0);
    const std::string mesh2 = Read("sphere.inc");
    // Vectors skips the count at the head of a block, so a position in these lists is the
    // zero-based index that the index blocks use.
    const std::vector<Vec> vertices = Vectors(Block(mesh2, "vertex_vectors"));
    const std::vector<Vec> normals = Vectors(Block(mesh2, "normal_vectors"));
    std::vector<long> faces = Integers(Block(mesh2, "face_indices"));
    std::vector<long> corners = Integers(Block(mesh2, "normal_indices"));
    ASSERT_EQ(faces.size(), 1 + 4 * static_cast<std::size_t>(triangles)); // count, then <a, b, c>, material
    ASSERT_EQ(corners.size(), 1 + 3 * static_cast<std::size_t>(triangles));
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            // Triangle t starts at 1 + 4t here but at 1 + 3t in the normal indices, which carry no
            // material. For t = 1 that is entries 5 to 7 and 4 to 6. An index out of range makes
            // at() throw.
            const Vec& p = vertices.at(static_cast<std::size_t>(faces[1 + 4 * t + k]));
            const Vec& n = normals.at(static_cast<std::size_t>(corners[1 + 3 * t + k]));
            EXPECT_LT(AngleFromRadial(p, n), 3.0);
        }
    // a cube stays sharp: flat triangles, or in mesh2 only normals along the axes
    ASSERT_EQ(Run({"-sm", "cube.obj"}).exitStatus, 0);
    EXPECT_FALSE(Holds(Read("cube.inc"), "smooth_triangle"));
    ASSERT_EQ(Run({"-uv", "-sm", "cube.obj"}).exitStatus, 0);
    // A unit vector's absolute parts add up to 1 only along an axis; a normal blended over three
    // faces would give about 1.73.
    for (const Vec& n : Vectors(Block(Read("cube.inc"), "normal_vectors")))
        EXPECT_EQ(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0);
    // with an angle wider than the cube's edges its corners blend
    ASSERT_EQ(Run({"-sm=100", "cube.obj"}).exitStatus, 0);
    EXPECT_TRUE(Holds(Read("cube.inc"), "smooth_triangle"));
}

TEST_F(EndToEnd, SmoothNormalsLeaveOwnNormalsAndSmoothingOffAlone)
{
    // The sphere is the first object, "s off" starts the second with one face, and "s 1" the third
    // with two faces, the last of which brings its own normal.
    Write("s.obj", Sphere() + "vn 0 0 1\ns off\nf 1 2 3\ns 1\nf 2 3 4\n" + "f 1//1 2//1 3//1\n");
    const RunResult run = Run({"-sm", "s.obj"});
    ASSERT_EQ(run.exitStatus, 0);
    const std::string inc = Read("s.inc");
    // the object after "s off" is flat, the one after "s 1" smooth, read normals stay as read
    const std::string flat = Block(inc, "#declare object_2 =\nmesh");
    const std::string smooth = Block(inc, "#declare object_3 =\nmesh");
    EXPECT_TRUE(Holds(flat, "    triangle {")) << flat;
    EXPECT_FALSE(Holds(flat, "smooth_triangle"));
    EXPECT_TRUE(Holds(smooth, "smooth_triangle"));
    EXPECT_TRUE(Holds(smooth, "< 0.00000,  0.00000,  1.00000>"));
    // without -sm nothing of it changes
    const RunResult plain = Run({"s.obj"});
    Write("again.obj", Read("s.obj"));
    // Smoothing must change neither the split into objects nor their face counts.
    EXPECT_EQ(PrintedFaceCounts(plain.err), PrintedFaceCounts(run.err));
}

TEST_F(EndToEnd, TransparencyFromDissolveOrTr)
{
    Write("t.obj",
          "mtllib t.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl glass\nf 1/1 2/1 3/1\nusemtl solid\n"
          "f 1 2 3\nusemtl tinted\nf 1 2 3\n");
    Write("t.mtl", "newmtl glass\nKd 0.5 0.5 1\n  d 0.4\nTr 0.9\nmap_Kd glass.png\n"
                   "newmtl solid\nKd 1 0 0\nd 1\nnewmtl tinted\nKd 0 1 0\nTr 0.25\n");
    ASSERT_EQ(Run({"t.obj"}).exitStatus, 0);
    const std::string opaque = Read("tt.inc");
    ASSERT_EQ(Run({"-tr", "t.obj"}).exitStatus, 0);
    const std::string pov3 = Read("tt.inc");
    EXPECT_TRUE(Holds(pov3, "    pigment { color rgbt < 0.50000,  0.50000,  1.00000,  0.60000> }\n")) << pov3;
    EXPECT_TRUE(Holds(pov3, "    pigment { color rgbt < 0.00000,  1.00000,  0.00000,  0.25000> }\n"));
    // d 1 is written exactly as without -tr
    const auto declaration = [](const std::string& text, const std::string& name) {
        const std::size_t start = text.find("#declare " + name + "_texture");
        return text.substr(start, text.find("\n\n", start) - start);
    };
    EXPECT_EQ(declaration(pov3, "solid"), declaration(opaque, "solid"));
    ASSERT_EQ(Run({"-uv", "-tr", "t.obj"}).exitStatus, 0);
    const std::string mesh2 = Read("tt.inc");
    EXPECT_TRUE(
        Holds(mesh2, "    pigment { image_map { png \"glass.png\" interpolate 2 transmit all  0.60000 } }\n"))
        << mesh2;
    // the colour layer over the image only tints it: the image layer lets the light through
    EXPECT_TRUE(Holds(mesh2, "    pigment { color rgbf < 0.50000,  0.50000,  1.00000, 1> }\n"));
    if (!CanRender()) return;
    ASSERT_EQ(RunShell(dir, "convert -size 2x2 xc:gray png:glass.png").exitStatus, 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-tr", "t.obj"}, std::vector<std::string>{"-uv", "-tr", "t.obj"}}) {
        ASSERT_EQ(Run(arguments).exitStatus, 0);
        const RunResult render = RenderWithPovray(dir, "t.pov", "t.png", 32, 24);
        EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
    }
}

// A box standing in z: red on top, green at the bottom. With -zup the render shows it upright.
TEST_F(EndToEnd, ZUpModelStandsUpright)
{
    Write("z.mtl", "newmtl top\nKd 1 0 0\nnewmtl bottom\nKd 0 1 0\n");
    std::string obj = "mtllib z.mtl\n";
    for (const auto& [name, z0] : {std::pair<const char*, double>{"bottom", 0.0}, {"top", 1.0}}) {
        for (int k = 0; k < 8; ++k)
            obj += "v " + std::to_string((k & 1) - 0.5) + " " + std::to_string(((k >> 1) & 1) - 0.5) + " " +
                   std::to_string(z0 + ((k >> 2) & 1)) + "\n";
        obj += std::string("g ") + name + "\nusemtl " + name + "\n";
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& quad : quads) {
            obj += "f";
            for (const int corner : quad) obj += " " + std::to_string(-8 + corner);
            obj += "\n";
        }
    }
    Write("z.obj", obj);
    ASSERT_EQ(Run({"-zup", "z.obj"}).exitStatus, 0);
    const std::string scene = Read("z.pov");
    EXPECT_TRUE(Holds(scene, "object { poser_object rotate <-90, 0, 0> scale <-1, 1, 1> }\n"));
    EXPECT_TRUE(Holds(scene, "plane { y, -0.003 ")) << scene;   // the turned box stands on the floor
    EXPECT_EQ(Read("z.inc").find("rotate"), std::string::npos); // the mesh include is unchanged
    if (!CanRender()) return;
    const RunResult render = RenderWithPovray(dir, "z.pov", "z.png", 60, 80);
    ASSERT_EQ(render.exitStatus, 0) << Tail(render.err);
    ASSERT_EQ(RunShell(dir, "convert z.png -depth 8 rgb:z.rgb").exitStatus, 0);
    const std::string rgb = Read("z.rgb");
    ASSERT_EQ(rgb.size(), 60U * 80U * 3U);
    double redRow = 0, greenRow = 0;
    long red = 0, green = 0;
    for (std::size_t i = 0; i < 60 * 80; ++i) {
        const int r = static_cast<unsigned char>(rgb[3 * i]), g = static_cast<unsigned char>(rgb[3 * i + 1]),
                  b = static_cast<unsigned char>(rgb[3 * i + 2]);
        const double row = static_cast<double>(i / 60);
        if (r > 80 && r > 2 * g && r > 2 * b) redRow += row, ++red;
        if (g > 80 && g > 2 * r && g > 2 * b) greenRow += row, ++green;
    }
    ASSERT_GT(red, 20);
    ASSERT_GT(green, 20);
    EXPECT_LT(redRow / red, greenRow / green); // the top is above the bottom in the picture
}

// A model above the floor and off the origin: -zup turns y into -z, so the camera looks at a
// point behind the origin. A turn without its minus sign looks in front of it.
TEST_F(EndToEnd, ZUpTurnsAModelOffTheOrigin)
{
    Write("m.obj", "v 0 5 0\nv 1 5 0\nv 0 6 1\nf 1 2 3\n");
    ASSERT_EQ(Run({"-zup", "m.obj"}).exitStatus, 0);
    const std::string scene = Read("m.pov");
    EXPECT_TRUE(Holds(scene, "    look_at  <-0.500,  0.500, -5.500>\n")) << scene;
}
