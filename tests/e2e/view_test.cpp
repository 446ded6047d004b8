// What a user sees of the view: a camera that keeps its picture undistorted at any size and
// frames the model from where -view asks, and lines and points that -lines draws.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "picture_support.h"

namespace {
// The box of the pixels.
struct Extent {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};
Extent ExtentOf(const std::vector<std::pair<int, int>>& pixels)
{
    Extent e;
    for (const auto& [x, y] : pixels) {
        e.left = std::min(e.left, x), e.right = std::max(e.right, x);
        e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
    }
    return e;
}

// A box from the origin's corner lo to hi, its faces outwards.
std::string Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    std::string obj;
    for (int k = 0; k < 8; ++k)
        obj += "v " + std::to_string(k & 1 ? x1 : x0) + " " + std::to_string(k & 2 ? y1 : y0) + " " +
               std::to_string(k & 4 ? z1 : z0) + "\n";
    for (const char* face : {"f -8 -6 -5 -7\n", "f -4 -3 -1 -2\n", "f -8 -7 -3 -4\n", "f -6 -2 -1 -5\n",
                             "f -8 -4 -2 -6\n", "f -7 -5 -1 -3\n"})
        obj += face;
    return obj;
}

const std::string Unlit = "newmtl m\nKd 1 0 1\nillum 0\n";

// Whether no pixel of the model touches the picture's edge.
bool InsideFrame(const std::vector<std::pair<int, int>>& pixels, const Picture& picture)
{
    const Extent e = ExtentOf(pixels);
    return !pixels.empty() && e.left > 0 && e.top > 0 && e.right < picture.width - 1 &&
           e.bottom < picture.height - 1;
}
} // namespace

// A sphere rendered 4:3 and 16:9 is round in both: POV-Ray's right is the picture's proportion.
TEST_F(Pictures, ASphereIsRoundAtAnyPictureSize)
{
    Write("m.obj", "mtllib m.mtl\nusemtl m\n" + Sphere());
    Write("m.mtl", Unlit);
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{384, 216}, std::pair{200, 300}}) {
        SCOPED_TRACE(width);
        const Extent disc = ExtentOf(MagentaPixels(Render({"-ct"}, width, height)));
        ASSERT_GT(disc.Height(), 40);
        EXPECT_NEAR(static_cast<double>(disc.Width()) / disc.Height(), 1.0, 0.02);
    }
    EXPECT_TRUE(Holds(Read("m.pov"), "    right    x*image_width/image_height\n"));
}

// -view=45,25: a cube shows three faces of distinct brightness, inside the frame; so does a tall
// thin box, which fills most of the picture's height.
TEST_F(Pictures, AViewFromAboveAndAsideFramesTheModel)
{
    Write("m.obj", "mtllib m.mtl\nusemtl m\n" + Box(-1, -1, -1, 1, 1, 1));
    Write("m.mtl", Unlit);
    const std::vector<std::pair<int, int>> cube = MagentaPixels(Render({"-ct", "-view=45,25"}, 160, 120));
    EXPECT_TRUE(InsideFrame(cube, Picture{160, 120, {}}));
    Write("m.mtl", "newmtl m\nKd 0.8 0.8 0.8\n");
    const Picture lit = Render({"-view=45,25"}, 160, 120);
    // the grey levels of the cube's pixels fall into three groups: its three faces
    std::vector<int> levels;
    for (const auto& [x, y] : cube) levels.push_back(lit.At(x, y, 0));
    std::sort(levels.begin(), levels.end());
    int groups = 0;
    std::size_t from = 0;
    for (std::size_t k = 1; k <= levels.size(); ++k)
        if (k == levels.size() || levels[k] > levels[k - 1] + 6) {
            groups += k - from > levels.size() / 10;
            from = k;
        }
    EXPECT_EQ(groups, 3);

    Write("m.obj", "mtllib m.mtl\nusemtl m\n" + Box(-0.1, 0, -0.1, 0.1, 3, 0.1));
    Write("m.mtl", Unlit);
    for (const char* view : {"-view=45,25", "-view=0,0", "-view=-120,60"}) {
        SCOPED_TRACE(view);
        const Picture tall = Render({"-ct", view}, 160, 120);
        const std::vector<std::pair<int, int>> pixels = MagentaPixels(tall);
        EXPECT_TRUE(InsideFrame(pixels, tall));
    }
    EXPECT_GT(ExtentOf(MagentaPixels(Render({"-ct", "-view=0,0"}, 160, 120))).Height(), 80);
}

// A flat L in the plane x = 0 is seen edge-on by the format's camera; -view=90 sees it face on.
// Under -zup, -view turns about the model's own up (z): from above, a plate in z = 0 is whole.
TEST_F(Pictures, AViewTurnsAboutTheModelsUp)
{
    Write("m.obj",
          "mtllib m.mtl\nusemtl m\nv 0 0 0\nv 0 0 2\nv 0 1 2\nv 0 1 1\nv 0 2 1\nv 0 2 0\nf 1 2 3 4 5 6\n");
    Write("m.mtl", Unlit);
    const std::size_t edgeOn = MagentaPixels(Render({"-ct"}, 160, 120)).size();
    const std::size_t faceOn = MagentaPixels(Render({"-ct", "-view=90,0"}, 160, 120)).size();
    EXPECT_LT(edgeOn, 200U);
    EXPECT_GT(faceOn, 160U * 120U / 8);

    Write("m.obj", "mtllib m.mtl\nusemtl m\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n");
    const std::size_t zUp = MagentaPixels(Render({"-ct", "-zup", "-view=0,89"}, 160, 120)).size();
    const std::size_t yUp = MagentaPixels(Render({"-ct", "-view=0,89"}, 160, 120)).size();
    EXPECT_GT(zUp, 160U * 120U / 8);
    EXPECT_LT(yUp, zUp / 4);
}

// A view that is no number or out of range is refused before anything is converted; so is a
// line radius that is no positive number.
TEST_F(EndToEnd, ViewAndLineValuesOutOfRangeAreRefused)
{
    Write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (const char* word : {"-view=abc", "-view=", "-view=10,90", "-view=10,-90", "-view=400", "-view=1,2,3",
                             "-view=nan", "-lines=0", "-lines=-1", "-lines=x"}) {
        SCOPED_TRACE(word);
        const RunResult run = Run({word, "m.obj"});
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_TRUE(Holds(run.err, std::string("Sorry... '") + word + "' is no ")) << run.err;
        EXPECT_TRUE(Holds(run.err, std::string(word).rfind("-view", 0) == 0 ? "ELEVATION from -89 to 89"
                                                                            : "RADIUS above 0"));
        EXPECT_FALSE(Exists("m.inc"));
    }
    EXPECT_EQ(Run({"-view=-45", "-view=10,-89", "-lines=0.5", "m.obj"}).exitStatus, 0);
}

// l and p elements: without -lines one line says they were skipped; with it a square and a
// triangle of lines render as their outlines, a cloud of points as dots, and a model of faces and
// lines keeps both. Indices are read as f reads them (relative ones too).
TEST_F(Pictures, LinesAndPointsDrawnUnderLines)
{
    Write("m.obj", "mtllib m.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2.5 1 0\n"
                   "l 1 2 3 4 1\nl -3 -2/1 -1 -3\np 1 2\n");
    Write("m.mtl", Unlit);
    const RunResult skipped = Run({"-q", "m.obj"});
    EXPECT_EQ(skipped.exitStatus, 0);
    EXPECT_TRUE(Holds(skipped.err, "2 line and 2 point elements skipped; -lines draws them\n"))
        << skipped.err;
    const Picture outline = Render({"-ct", "-lines"}, 320, 240);
    EXPECT_TRUE(Holds(Read("m.inc"),
                      "    cylinder { < 3.00000,  0.00000,  0.00000>, < 2.50000,  1.00000,  0.00000>, "
                      "meshferry_line_radius }\n"))
        << Read("m.inc");
    // outlines: thin lines round the square and the triangle, not their areas
    const std::vector<std::pair<int, int>> drawn = MagentaPixels(outline);
    const Extent e = ExtentOf(drawn);
    EXPECT_GT(drawn.size(), 150U);
    EXPECT_LT(drawn.size(), static_cast<std::size_t>(e.Width() * e.Height() / 5));
    EXPECT_GT(e.Width(), 2 * e.Height()); // both shapes, side by side

    std::string cloud = "mtllib m.mtl\nusemtl m\n";
    for (int k = 0; k < 1000; ++k)
        cloud += "v " + std::to_string(std::cos(k * 0.1) * (1 + k / 1000.0)) + " " +
                 std::to_string(k / 500.0) + " " + std::to_string(std::sin(k * 0.1)) + "\np -1\n";
    Write("m.obj", cloud);
    EXPECT_GT(MagentaPixels(Render({"-ct", "-lines=0.02"}, 160, 120)).size(), 300U);

    Write("m.obj", "mtllib m.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nv -1 -1.5 0.5\nv 1 1.5 0.5\n"
                   "usemtl red\nf 1 2 3 4\nusemtl m\nl 5 6\n");
    Write("m.mtl", Unlit + "newmtl red\nKd 1 0 0\nillum 0\n");
    const Picture both = Render({"-ct", "-lines"}, 160, 120);
    int red = 0;
    for (int y = 0; y < both.height; ++y)
        for (int x = 0; x < both.width; ++x)
            red += both.At(x, y, 0) > 200 && both.At(x, y, 1) < 40 && both.At(x, y, 2) < 40;
    EXPECT_GT(red, 1000);
    EXPECT_GT(MagentaPixels(both).size(), 30U);
    EXPECT_EQ(UnionNames(Read("m.inc")).size(), 1U); // one object: the lines are the faces' own
}
