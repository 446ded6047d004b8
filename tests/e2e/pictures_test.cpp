// What a user sees of the materials, rendered by POV-Ray and checked by pixels: mirrors only where
// the MTL asks for reflection, light from Ke, and glass that bends what lies behind it.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "picture_support.h"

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

// A checker of two by two squares on a square: -s 2 2 repeats it twice each way, -o 0.5 0 moves
// it by half (its colours trade places), -clamp on shows it once (a quarter of the square).
TEST_F(Pictures, MapOptionsScaleMoveAndClampTheImage)
{
    MakeImage("checker.png",
              "-size 2x2 xc:white -fill black -draw 'point 0,0' -draw 'point 1,1' -scale 64x64");
    Write("m.obj", "mtllib m.mtl\nusemtl m\n" + MappedSquare);
    struct Case {
        const char* options;
        double share; // of dark pixels
        int runs;     // along the middle row
    };
    const Case cases[] = {
        {"", 0.5, 2}, {"-s 2 2 1 ", 0.5, 4}, {"-o 0.5 0 0 ", 0.5, 2}, {"-clamp on -s 2 2 ", 0.125, 1}};
    bool leftDark[2] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Write("m.mtl", std::string("newmtl m\nKd 1 1 1\nmap_Kd ") + c.options + "checker.png\n");
        const Picture picture = Render({"-uv"}, 160, 120);
        const Darkness d = DarknessOf(picture);
        EXPECT_NEAR(d.share, c.share, 0.06);
        EXPECT_EQ(d.runs, c.runs);
        const bool dark = picture.At(55, 35, 0) < 60;
        if (*c.options == '\0') leftDark[0] = dark;
        if (std::string(c.options).rfind("-o", 0) == 0) leftDark[1] = dark;
    }
    EXPECT_NE(leftDark[0], leftDark[1]);
}

// A square with a round map_d shows the floor and sky through its corners under -tr; a map_Ks
// black on the upper half of a sphere leaves no highlight there; a map_Ke glows where it is white.
TEST_F(Pictures, CutOutSpecularAndGlowMaps)
{
    MakeImage("round.png", "-size 64x64 xc:black -fill white -draw 'circle 32,32 32,2'");
    Write("m.obj", "mtllib m.mtl\nusemtl m\n" + MappedSquare);
    Write("m.mtl", "newmtl m\nKd 0.8 0.1 0.1\nmap_d round.png\n");
    const Picture opaque = Render({"-uv"}, 160, 120);
    const Picture cut = Render({"-uv", "-tr"}, 160, 120);
    for (const auto& [x, y] :
         {std::pair{47, 25}, std::pair{112, 25}, std::pair{47, 95}, std::pair{112, 95}}) {
        SCOPED_TRACE(x * 1000 + y);
        EXPECT_GT(opaque.At(x, y, 0), opaque.At(x, y, 1) + 40); // the red square
        int change = 0;                                         // sky or floor through it
        for (int channel = 0; channel < 3; ++channel)
            change += std::abs(cut.At(x, y, channel) - opaque.At(x, y, channel));
        EXPECT_GT(change, 60);
    }
    EXPECT_GT(cut.At(80, 60, 0), cut.At(80, 60, 2) + 40); // the disc stays
    // a leaf's image with its alpha channel as both the image and the cut-out, a specular map
    // too: the image layer, its colour filter and the switches together
    ASSERT_EQ(RunShell(dir, "convert -size 64x64 xc:none -fill red -draw 'circle 32,32 32,2' png32:leaf.png")
                  .exitStatus,
              0);
    Write("m.mtl",
          "newmtl m\nKd 1 1 1\nKs 0.5 0.5 0.5\nNs 200\nmap_Kd leaf.png\nmap_d leaf.png\nmap_Ks round.png\n");
    const Picture leaf = Render({"-uv", "-tr", "-ct"}, 160, 120);
    for (const auto& [x, y] : {std::pair{47, 25}, std::pair{112, 25}})
        EXPECT_GT(leaf.At(x, y, 2), leaf.At(x, y, 0) + 40);
    EXPECT_GT(leaf.At(80, 60, 0), leaf.At(80, 60, 2) + 100);

    MakeImage("lefthalf.png", "-size 64x64 xc:black -fill white -draw 'rectangle 0,0 31,63'");
    Write("m.mtl", "newmtl m\nKd 0.5 0.5 0.5\nmap_Ke lefthalf.png\n");
    const Picture glow = Render({"-uv", "-ct"}, 160, 120);
    // the image's left half on the picture's left, as the modelling program shows it
    EXPECT_GT(MeanOf(glow, 1, 50, 70, 40, 80), MeanOf(glow, 1, 90, 110, 40, 80) + 50);

    // the sphere with UVs: u round it, v from the bottom up
    std::string sphere = "mtllib m.mtl\nusemtl m\n";
    constexpr int Rings = 24, Segments = 48;
    for (int i = 0; i <= Rings; ++i)
        for (int j = 0; j <= Segments; ++j) {
            const double theta = M_PI * i / Rings, phi = 2 * M_PI * j / Segments;
            sphere += "v " + std::to_string(std::sin(theta) * std::cos(phi)) + " " +
                      std::to_string(std::cos(theta)) + " " +
                      std::to_string(std::sin(theta) * std::sin(phi)) + "\n";
            sphere += "vn " + std::to_string(std::sin(theta) * std::cos(phi)) + " " +
                      std::to_string(std::cos(theta)) + " " +
                      std::to_string(std::sin(theta) * std::sin(phi)) + "\n";
            sphere += "vt " + std::to_string(static_cast<double>(j) / Segments) + " " +
                      std::to_string(1.0 - static_cast<double>(i) / Rings) + "\n";
        }
    for (int i = 0; i < Rings; ++i)
        for (int j = 0; j < Segments; ++j) {
            const int a = i * (Segments + 1) + j + 1, b = a + 1;
            sphere += "f";
            for (const int k : {a, b, b + Segments + 1, a + Segments + 1})
                sphere += " " + std::to_string(k) + "/" + std::to_string(k) + "/" + std::to_string(k);
            sphere += "\n";
        }
    Write("m.obj", sphere);
    MakeImage("tophalf.png", "-size 64x64 xc:white -fill black -draw 'rectangle 0,0 63,31'");
    // an opaque map with an alpha channel (as many programs save them) is read by its grey: white
    // all over keeps the highlight
    ASSERT_EQ(RunShell(dir, "convert -size 8x8 xc:white png32:opaque.png").exitStatus, 0);
    const char* maps[] = {"", "map_Ks tophalf.png\n", "map_Ks opaque.png\n"};
    double brightest[3] = {};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(maps[k]);
        Write("m.mtl", std::string("newmtl m\nKd 0.4 0.4 0.4\nKs 0.5 0.5 0.5\nNs 300\n") + maps[k]);
        const Picture picture = Render({"-uv", "-ct"}, 160, 120);
        for (int y = 10; y < 60; ++y) // the upper half of the sphere, where the light's highlight is
            for (int x = 40; x < 120; ++x)
                if (std::abs(picture.At(x, y, 0) - picture.At(x, y, 2)) < 8)
                    brightest[k] = std::max(brightest[k], Luminance(picture, x, y));
    }
    EXPECT_GT(brightest[0], brightest[1] + 0.08) << brightest[0] << " " << brightest[1];
    EXPECT_NEAR(brightest[2], brightest[0], 0.02);
}

// Image files where exporters put them, each found as a modelling program would, and named in the
// texture include by where it was found; the render shows the image (red over a green Kd
// filter's white: Kd 1 1 1).
TEST_F(Pictures, ImagesAreFoundWhereExportersPutThem)
{
    struct Case {
        const char* what;
        const char* mtllib;  // the OBJ's statement
        const char* library; // the library's file
        const char* mapKd;   // its map statement's rest
        const char* image;   // where the file is
        const char* named;   // what the texture include names
        bool reported;       // a line on standard error says where it was found
    };
    const Case cases[] = {
        {"Windows path", "m.mtl", "m.mtl", "C:\\Users\\me\\tex.png", "tex.png", "tex.png", true},
        {"absolute path of another machine", "m.mtl", "m.mtl", "/home/other/maps/tex.png", "tex.png",
         "tex.png", true},
        {"library in a subfolder with its maps", "sub/m.mtl", "sub/m.mtl", "tex.png", "sub/tex.png",
         "sub/tex.png", false},
        {"other letter case", "m.mtl", "m.mtl", "Tex.PNG", "tex.png", "tex.png", true},
        {"quoted names", "\"my lib.mtl\"", "my lib.mtl", "\"my tex.png\"", "my tex.png", "my tex.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "sub");
        MakeImage(c.image, "-size 4x4 xc:red");
        Write(c.library, std::string("newmtl m\nKd 1 1 1\nmap_Kd ") + c.mapKd + "\n");
        Write("m.obj", std::string("mtllib ") + c.mtllib + "\nusemtl m\n" + MappedSquare);
        const RunResult run = Run({"-uv", "-q", "m.obj"});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(Holds(Read("mt.inc"), std::string("image_map { png \"") + c.named + "\" interpolate 2 }"))
            << Read("mt.inc");
        EXPECT_EQ(Holds(run.err, "not found as named; using '" + std::string(c.image) + "'"), c.reported)
            << run.err;
        EXPECT_FALSE(Holds(run.err, "not found:")) << run.err;
        const RunResult render = RenderWithPovray(dir, "m.pov", "m.png", 160, 120);
        ASSERT_EQ(render.exitStatus, 0) << Tail(render.err);
        ASSERT_EQ(RunShell(dir, "convert m.png -depth 8 rgb:m.rgb").exitStatus, 0);
        const Picture picture{160, 120, Read("m.rgb")};
        EXPECT_GT(MeanOf(picture, 0, 60, 100, 40, 80), MeanOf(picture, 1, 60, 100, 40, 80) + 80);
    }
}

// An image found nowhere: a warning names the model, the material and the image, and the scene
// renders with the material's colour. With -o the scene renders from its own folder, images
// named from there.
TEST_F(Pictures, AMissingImageLeavesTheColourAndScenesRenderFromTheirFolder)
{
    Write("m.obj", "mtllib m.mtl\nusemtl arm\n" + MappedSquare);
    Write("m.mtl", "newmtl arm\nKd 0.1 0.8 0.1\nmap_Kd arm_dif.png\nmap_Bump arm_nrm.png\n");
    const RunResult run = Run({"-uv", "-q", "m.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(Holds(run.err,
                      "m.obj: image 'arm_dif.png' (map_Kd of material 'arm') not found: the scene shows "
                      "the material's colour"))
        << run.err;
    const Picture green = RenderIn(".", "m", 160, 120);
    EXPECT_GT(MeanOf(green, 1, 60, 100, 40, 80), MeanOf(green, 0, 60, 100, 40, 80) + 80);

    std::filesystem::create_directories(dir / "models");
    Write("models/box.obj", "mtllib box.mtl\nusemtl m\n" + MappedSquare);
    Write("models/box.mtl", "newmtl m\nKd 1 1 1\nmap_Kd tex.png\n");
    MakeImage("models/tex.png", "-size 4x4 xc:red");
    ASSERT_EQ(Run({"-uv", "-q", "-o", "scenes", "models/box.obj"}).exitStatus, 0);
    EXPECT_TRUE(Holds(Read("scenes/boxt.inc"), "image_map { png \"../models/tex.png\" interpolate 2 }"));
    const Picture red = RenderIn("scenes", "box", 160, 120);
    EXPECT_GT(MeanOf(red, 0, 60, 100, 40, 80), MeanOf(red, 1, 60, 100, 40, 80) + 80);
}
