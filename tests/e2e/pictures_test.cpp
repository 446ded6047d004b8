// What a user sees of the materials, rendered by POV-Ray and checked by pixels: mirrors only where
// the MTL asks for reflection, light from Ke, and glass that bends what lies behind it.
#include <cmath>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace {
// One quad of the OBJ text, its corners relative indices to four new vertices.
std::string Quad(const double (&corners)[4][3])
{
    std::string obj;
    for (const auto& c : corners)
        obj += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    return obj + "f -4 -3 -2 -1\n";
}

// The square x, y in [-size, size] at depth z, facing +z (towards the camera).
std::string Square(double size, double z)
{
    return Quad({{-size, -size, z}, {size, -size, z}, {size, size, z}, {-size, size, z}});
}

struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb; // 3 bytes a pixel, rows from the top
    int At(int x, int y, int channel) const
    {
        return static_cast<unsigned char>(rgb[static_cast<std::size_t>((y * width + x) * 3 + channel)]);
    }
};

class Pictures : public EndToEnd {
  protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        CanRender(); // a test that cannot render is skipped (or failed) before its body
    }
    // Converts m.obj with the options and renders it; no warning in POV-Ray's log.
    Picture Render(const std::vector<std::string>& options, int width, int height)
    {
        std::vector<std::string> arguments = options;
        arguments.push_back("m.obj");
        const RunResult run = Run(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.out;
        std::filesystem::remove(dir / "m.png");
        const RunResult render = RenderWithPovray(dir, "m.pov", "m.png", width, height);
        EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
        EXPECT_EQ((render.out + render.err).find("Warning:"), std::string::npos) << Tail(render.err);
        EXPECT_EQ(RunShell(dir, "convert m.png -depth 8 rgb:m.rgb").exitStatus, 0);
        return Picture{width, height, Read("m.rgb")};
    }
};

// Mean of one channel over columns x0 up to x1 and rows y0 up to y1.
double MeanOf(const Picture& picture, int channel, int x0, int x1, int y0, int y1)
{
    double sum = 0.0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count) sum += picture.At(x, y, channel);
    return sum / count;
}

// Mean of one channel over the middle third of the picture.
double MiddleMean(const Picture& picture, int channel)
{
    return MeanOf(picture, channel, picture.width / 3, 2 * picture.width / 3, picture.height / 3,
                  2 * picture.height / 3);
}
} // namespace

// A shiny grey square facing the camera: under illum 2 (highlights only) it stays grey, under
// illum 3 (reflection on) it mirrors the blue sky behind the camera.
TEST_F(Pictures, KsMirrorsOnlyUnderReflectingIllumModels)
{
    Write("m.obj", "mtllib m.mtl\nusemtl shiny\n" + Square(1, 0));
    double blueOverRed[2] = {};
    for (const int illum : {2, 3}) {
        SCOPED_TRACE(illum);
        Write("m.mtl", "newmtl shiny\nKd 0.3 0.3 0.3\nKa 1 1 1\nKs 0.9 0.9 0.9\nNs 20\nillum " +
                           std::to_string(illum) + "\n");
        const Picture picture = Render({"-ct"}, 48, 36);
        blueOverRed[illum - 2] = MiddleMean(picture, 2) - MiddleMean(picture, 0);
    }
    EXPECT_LT(blueOverRed[0], 5.0) << blueOverRed[0] << " " << blueOverRed[1];
    EXPECT_GT(blueOverRed[1], blueOverRed[0] + 15.0);
}

// A square in the shadow of a wall between it and the light is dark; with Ke 1 1 1 it glows under
// -ct (POV-Ray's emission, like its ambient, takes the pigment's colour).
TEST_F(Pictures, KeMakesASurfaceGlow)
{
    // the light stands at <30, 30, 30>, before the model, up and to the side
    Write("m.obj", "mtllib m.mtl\nusemtl lamp\n" + Square(1, 0) + "usemtl wall\n" +
                       Quad({{-4, 2.5, 4}, {4, 2.5, 4}, {4, 2.5, -4}, {-4, 2.5, -4}}));
    double means[2] = {};
    for (const bool glows : {false, true}) {
        SCOPED_TRACE(glows);
        Write("m.mtl", std::string("newmtl wall\nKd 0.5 0.5 0.5\nnewmtl lamp\nKd 0.8 0.8 0.8\nKa 0 0 0\n") +
                           (glows ? "Ke 1 1 1\n" : ""));
        const Picture picture = Render({"-ct"}, 160, 120);
        // the square's middle, below the camera's centre (it looks at the middle of the box)
        for (int channel = 0; channel < 3; ++channel)
            means[glows] += MeanOf(picture, channel, 74, 86, 62, 74) / 3;
    }
    EXPECT_LT(means[0], 40.0) << means[0] << " " << means[1];
    EXPECT_GT(means[1], 200.0);
}

// A dark stripe on a white wall, seen through a clear slab turned 45 degrees: with Ni 1.5 the
// slab refracts and the stripe appears shifted sideways; without Ni it stands where it is.
TEST_F(Pictures, GlassWithNiBendsWhatLiesBehindIt)
{
    std::string obj = "mtllib m.mtl\nusemtl wall\n" + Square(2, -1);
    obj += "usemtl stripe\n" +
           Quad({{-0.15, -2, -0.99}, {0.15, -2, -0.99}, {0.15, 2, -0.99}, {-0.15, 2, -0.99}});
    // a slab 2 thick, 3 high and 3 wide, turned about y, in front of the wall
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    const auto corner = [&](double lx, double ly, double lz) {
        return std::vector<double>{lx * c + lz * s, ly, -lx * s + lz * c + 1.2};
    };
    std::string slab = "usemtl glass\n";
    for (int k = 0; k < 8; ++k) {
        const std::vector<double> p = corner(k & 1 ? 1.0 : -1.0, k & 2 ? 1.5 : -1.5, k & 4 ? 1.5 : -1.5);
        slab += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    }
    for (const char* face : {"f -8 -6 -5 -7\n", "f -4 -3 -1 -2\n", "f -8 -7 -3 -4\n", "f -6 -2 -1 -5\n",
                             "f -8 -4 -2 -6\n", "f -7 -5 -1 -3\n"})
        slab += face;
    Write("m.obj", obj + slab);
    double stripeColumn[2] = {};
    for (const bool refracts : {false, true}) {
        SCOPED_TRACE(refracts);
        Write("m.mtl", std::string("newmtl wall\nKd 1 1 1\nnewmtl stripe\nKd 0 0 0\n"
                                   "newmtl glass\nKd 1 1 1\nd 0\n") +
                           (refracts ? "Ni 1.5\n" : ""));
        const Picture picture = Render({"-tr"}, 160, 120);
        double sum = 0.0;
        int count = 0;
        for (int y = 50; y < 70; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y, 0) + picture.At(x, y, 1) + picture.At(x, y, 2) < 150) {
                    sum += x;
                    ++count;
                }
        ASSERT_GT(count, 20);
        stripeColumn[refracts] = sum / count;
    }
    EXPECT_NEAR(stripeColumn[0], 80.0, 3.0) << stripeColumn[0] << " " << stripeColumn[1];
    EXPECT_GT(std::fabs(stripeColumn[1] - stripeColumn[0]), 4.0);
}

// A triangle whose corners are red, green and blue (v x y z r g b) and no material: POV-Ray blends
// the three colours across it, in both dialects; near each corner its own colour leads.
TEST_F(Pictures, VertexColoursBlendAcrossTheFace)
{
    Write("m.obj", "v -1 -1 0 1 0 0\nv 1 -1 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n");
    for (const char* dialect : {"-ct", "-uv"}) {
        SCOPED_TRACE(dialect);
        const Picture picture = Render({dialect}, 160, 120);
        // points at 70 % of the way to each corner, where the camera sees them
        const struct {
            int x, y, channel;
        } corners[] = {{57, 90, 0}, {103, 90, 1}, {80, 43, 2}};
        for (const auto& corner : corners) {
            SCOPED_TRACE(corner.channel);
            const double own =
                MeanOf(picture, corner.channel, corner.x - 2, corner.x + 3, corner.y - 2, corner.y + 3);
            for (int other = 0; other < 3; ++other) {
                if (other == corner.channel) continue;
                EXPECT_GT(
                    own, MeanOf(picture, other, corner.x - 2, corner.x + 3, corner.y - 2, corner.y + 3) + 50);
            }
        }
    }
}
