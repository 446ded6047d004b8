// What a user sees of the materials, rendered by POV-Ray and checked by pixels: mirrors only where
// the MTL asks for reflection, light from Ke, and glass that bends what lies behind it.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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
// A sphere of radius 1 round the origin with its normals, as quads of 24 rings and 48 segments.
std::string Sphere()
{
    constexpr int Rings = 24, Segments = 48;
    std::string obj, normals;
    for (int i = 0; i <= Rings; ++i)
        for (int j = 0; j < Segments; ++j) {
            const double theta = M_PI * i / Rings, phi = 2 * M_PI * j / Segments;
            const std::string xyz = std::to_string(std::sin(theta) * std::cos(phi)) + " " +
                                    std::to_string(std::cos(theta)) + " " +
                                    std::to_string(std::sin(theta) * std::sin(phi)) + "\n";
            obj += "v " + xyz;
            normals += "vn " + xyz;
        }
    obj += normals;
    for (int i = 0; i < Rings; ++i)
        for (int j = 0; j < Segments; ++j) {
            const int a = i * Segments + j + 1, b = i * Segments + (j + 1) % Segments + 1;
            obj += "f";
            for (const int k : {a, b, b + Segments, a + Segments})
                obj += " " + std::to_string(k) + "//" + std::to_string(k);
            obj += "\n";
        }
    return obj;
}

// The linear light of one 8-bit sRGB channel.
double Linear(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Picture& picture, int x, int y)
{
    return 0.2126 * Linear(picture.At(x, y, 0)) + 0.7152 * Linear(picture.At(x, y, 1)) +
           0.0722 * Linear(picture.At(x, y, 2));
}

// The pixels of the model in a picture of it in unlit magenta (illum 0, Kd 1 0 1).
std::vector<std::pair<int, int>> MagentaPixels(const Picture& picture)
{
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y, 0) > 200 && picture.At(x, y, 1) < 60 && picture.At(x, y, 2) > 200)
                pixels.emplace_back(x, y);
    return pixels;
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

// A square in the shadow of a wall between it and the light, Ka 0: under -ct the fill light of
// ambient 0.1 still shows it, dim; with Ke 1 1 1 it glows.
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
    EXPECT_GT(means[0], 50.0) << means[0] << " " << means[1]; // not black
    EXPECT_LT(means[0], 120.0);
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

// -ct under the scene's light, on purpose-built models: a shiny red cube whose Ns is 0 stays
// red; the highlight of a sphere narrows as Ns grows and never blinds; illum 0 is the colour
// alone; a metal's highlight takes its colour.
TEST_F(Pictures, FinishesLookAsTheMaterialsMean)
{
    Write("m.obj", "mtllib m.mtl\nusemtl m\n" + Sphere());
    Write("m.mtl", "newmtl m\nKd 1 0 1\nillum 0\n");
    const Picture flat = Render({"-ct"}, 160, 120);
    const std::vector<std::pair<int, int>> sphere = MagentaPixels(flat);
    ASSERT_GT(sphere.size(), 1500U);  // the sphere fills about a fifth of the picture
    for (const auto& [x, y] : sphere) // unlit: one colour, no shading, no shadow
        for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(flat.At(x, y, channel), flat.At(sphere[0].first, sphere[0].second, channel));

    // a shiny red (Ks 0.9, Ns 0): every pixel as red as the light makes it, none whiter
    Write("m.mtl", "newmtl m\nKd 0.6 0 0\nKa 0 0 0\nKs 0.9 0.9 0.9\nNs 0\nillum 2\n");
    const Picture red = Render({"-ct"}, 160, 120);
    int greenOrBlue = 0;
    for (const auto& [x, y] : sphere) greenOrBlue = std::max({greenOrBlue, red.At(x, y, 1), red.At(x, y, 2)});
    EXPECT_LE(greenOrBlue, 13);

    // Ks 0.5 on grey: the pixels at more than half the highlight's peak above the matt sphere
    // become fewer as Ns grows, and the brightest stays below 0.75 in linear light
    Write("m.mtl", "newmtl m\nKd 0.4 0.4 0.4\nKs 0 0 0\nNs 100\n");
    const Picture matt = Render({"-ct"}, 160, 120);
    std::size_t lastArea = sphere.size() + 1;
    for (const int ns : {10, 50, 250, 500}) {
        SCOPED_TRACE(ns);
        Write("m.mtl", "newmtl m\nKd 0.4 0.4 0.4\nKs 0.5 0.5 0.5\nNs " + std::to_string(ns) + "\n");
        const Picture shiny = Render({"-ct"}, 160, 120);
        double peak = 0.0, most = 0.0;
        for (const auto& [x, y] : sphere) {
            peak = std::max(peak, Luminance(shiny, x, y));
            most = std::max(most, Luminance(shiny, x, y) - Luminance(matt, x, y));
        }
        ASSERT_GT(most, 0.005); // a highlight shows
        std::size_t area = 0;
        for (const auto& [x, y] : sphere) area += Luminance(shiny, x, y) - Luminance(matt, x, y) > most / 2;
        EXPECT_LT(area, lastArea);
        EXPECT_LT(peak, 0.75);
        lastArea = area;
    }

    // Pm 1: the highlight is red like the surface; Pm 0: white, over the red
    double cx = 0.0, cy = 0.0;
    for (const auto& [x, y] : sphere) cx += x, cy += y;
    cx /= static_cast<double>(sphere.size()), cy /= static_cast<double>(sphere.size());
    const double radius = std::sqrt(static_cast<double>(sphere.size()) / M_PI);
    std::vector<std::pair<int, int>> middle;
    for (const auto& [x, y] : sphere)
        if (std::hypot(x - cx, y - cy) < 0.7 * radius) middle.emplace_back(x, y);
    int green[2] = {};
    for (const int metal : {0, 1}) {
        SCOPED_TRACE(metal);
        Write("m.mtl", "newmtl m\nKd 0.8 0 0\nKs 0.5 0.5 0.5\nNs 300\nPm " + std::to_string(metal) + "\n");
        const Picture picture = Render({"-ct"}, 160, 120);
        // the brightest pixel of the middle of the disc: its rim mirrors the sky at a grazing angle
        std::pair<int, int> brightest = middle[0];
        for (const auto& [x, y] : middle)
            if (Luminance(picture, x, y) > Luminance(picture, brightest.first, brightest.second))
                brightest = {x, y};
        EXPECT_GT(picture.At(brightest.first, brightest.second, 0), 200);
        green[metal] = picture.At(brightest.first, brightest.second, 1);
    }
    EXPECT_GT(green[0], 60) << green[1];           // white light added to the red
    EXPECT_LT(green[1], green[0] / 2) << green[0]; // the red surface's own colour
}

// A white room open towards the camera, deep enough that the scene's light does not reach its
// floor, with a patch under the ceiling: with Ke the patch lights the floor beneath it.
TEST_F(Pictures, AnEmitterLightsTheRoom)
{
    std::string obj = "mtllib m.mtl\nusemtl white\n";
    obj += Quad({{-1, 0, -1}, {1, 0, -1}, {1, 0, 2.5}, {-1, 0, 2.5}});   // floor
    obj += Quad({{-1, 2, -1}, {-1, 2, 2.5}, {1, 2, 2.5}, {1, 2, -1}});   // ceiling
    obj += Quad({{-1, 0, -1}, {-1, 0, 2.5}, {-1, 2, 2.5}, {-1, 2, -1}}); // sides
    obj += Quad({{1, 0, -1}, {1, 2, -1}, {1, 2, 2.5}, {1, 0, 2.5}});
    obj += Quad({{-1, 0, -1}, {-1, 2, -1}, {1, 2, -1}, {1, 0, -1}}); // back
    // the patch over the back of the floor, which the ceiling keeps from the light
    obj += "usemtl lamp\n" +
           Quad({{-0.4, 1.98, -0.9}, {0.4, 1.98, -0.9}, {0.4, 1.98, -0.1}, {-0.4, 1.98, -0.1}});
    Write("m.obj", obj);
    double floor[2] = {};
    for (const bool emits : {false, true}) {
        SCOPED_TRACE(emits);
        Write("m.mtl", std::string("newmtl white\nKd 0.8 0.8 0.8\nKa 0 0 0\nnewmtl lamp\nKd 0.8 0.8 0.8\n") +
                           (emits ? "Ke 8 8 8\n" : ""));
        const Picture picture = Render({"-ct"}, 160, 120);
        EXPECT_EQ(Read("m.pov").find("radiosity") != std::string::npos, emits);
        // the floor under the patch, before the back wall
        floor[emits] = (MeanOf(picture, 0, 72, 88, 81, 88) + MeanOf(picture, 1, 72, 88, 81, 88)) / 2;
    }
    // without Ke the floor has only the fill light; with it, well lit, and not blue from the sky
    EXPECT_LT(floor[0], 100.0) << floor[1];
    EXPECT_GT(floor[1], floor[0] + 60.0);
}
