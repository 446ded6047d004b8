// Files as real exporters write them: indented and padded statements, libraries beside the OBJ
// file or several on one line, map options, image types that POV-Ray reads itself, and scenes
// that show the model as it was modelled.
#include <cstdint>

#include <cmath>

#include "e2e_fixture.h"

namespace {
const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

} // namespace

TEST_F(EndToEnd, IndentedAndPaddedStatementsOfAThreeDsMaxExport)
{
    Write("max.obj",
          "  mtllib max.mtl\t\n\tv 0 0 0\n v 1 0 0\nv 0 1 0\n  g crate \t\n usemtl skin\t\n\tf 1 2 3\n"
          "   \nf 1 3 2\n");
    Write("max.mtl", "newmtl skin \t\n\tKd 0.5 0.25 0.125\n    Ns 10\n  map_Kd -s 2 2 1 -clamp on wood.png \n"
                     "\tbump -bm 0.5 bumps.png\n");
    Write("wood.png", "");
    Write("bumps.png", "");
    const RunResult run = Run({"-uv", "max.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(Holds(run.err, "Dummy texture")) << run.err;
    const std::string inc = Read("max.inc");
    EXPECT_TRUE(Holds(inc, "\n#declare crate =\nmesh2 {\n    vertex_vectors {\n        3,")) << inc;
    // the line of white space only ends the face run: its face makes an object of its own
    EXPECT_EQ(UnionNames(inc), (std::vector<std::string>{"crate", "object_2"}));
    // -s 2 2: the image twice each way; -clamp on: once, over white; -bm: the bumps' strength
    const std::string bump =
        "    normal { bump_map { png \"bumps.png\" interpolate 2 bump_size 0.50000 } }\n";
    EXPECT_EQ(
        Read("maxt.inc"),
        "#declare skin_texture =\ntexture {\n    pigment { color rgb 1 }\n}\ntexture {\n"
        "    pigment { image_map { png \"wood.png\" interpolate 2 once } scale <0.50000, 0.50000, 1> }\n" +
            bump + "}\ntexture {\n    pigment { color rgbf < 0.50000,  0.25000,  0.12500, 1> }\n" + bump +
            "}\n\n");
}

TEST_F(EndToEnd, LibrariesOnOneLineOrWithBlanksInTheName)
{
    struct Case {
        const char* statement;
        std::vector<std::string> libraries; // each declares the material of its own stem
        const char* err;                    // what standard error must hold
    };
    const Case cases[] = {
        {"mtllib a.mtl b.mtl", {"a.mtl", "b.mtl"}, ""},
        {"mtllib my lib.mtl", {"my lib.mtl"}, ""},
        {"mtllib a.mtl gone.mtl b.mtl", {"a.mtl", "b.mtl"}, "Material library 'gone.mtl' not found\n"},
        {"mtllib gone.mtl", {}, "Material library 'gone.mtl' not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        std::string obj = std::string(c.statement) + "\n" + Triangle;
        for (const std::string& library : c.libraries) {
            const std::string material = library.substr(0, library.find('.'));
            Write(library, "newmtl " + material + "\nKd 0.5 0.5 0.5\n");
            obj += "usemtl " + material + "\nf 1 2 3\n";
        }
        Write("m.obj", obj);
        const RunResult run = Run({"m.obj"});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_FALSE(Holds(run.err, "Dummy texture")) << run.err;
        EXPECT_TRUE(Holds(run.err, c.err)) << run.err;
        EXPECT_EQ(Holds(run.err, "not found"), *c.err != '\0') << run.err;
        for (const std::string& library : c.libraries) std::filesystem::remove(dir / library);
    }
}

TEST_F(EndToEnd, LibraryAndImagesBesideTheObjFileConvertedFromAnotherFolder)
{
    std::filesystem::create_directory(dir / "models");
    Write("models/chair.obj", "mtllib chair.mtl\nmtllib nothere.mtl\n" + Triangle + "usemtl oak\nf 1 2 3\n");
    Write("models/chair.mtl", "newmtl oak\nKd 0.6 0.4 0.2\nmap_Kd oak.png\nmap_Bump grain.png\n");
    Write("models/oak.png", "");
    const RunResult run = Run({"-uv", "models/chair.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(Holds(run.err, "Dummy texture")) << run.err;
    // the image as found from where the conversion ran, as the scene's includes are
    EXPECT_TRUE(Holds(Read("models/chairt.inc"), "image_map { png \"models/oak.png\" interpolate 2 }"));
    EXPECT_TRUE(
        Holds(run.out, "Make sure oak.png is in your POV path!\nMake sure grain.png is in your POV path!\n"));
    // one line per library and per image found nowhere, the image lines right after the advice
    const std::string missing = "Material library 'nothere.mtl' not found\n";
    EXPECT_TRUE(Holds(run.err, missing)) << run.err;
    EXPECT_EQ(run.err.find(missing), run.err.rfind(missing));
    const std::string tail =
        "models/chair.obj: image 'grain.png' (map_Bump of material 'oak') not found: the "
        "scene shows no bumps unless POV-Ray finds it on its library path\n";
    ASSERT_GE(run.err.size(), tail.size());
    EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
    EXPECT_FALSE(Holds(run.err, "'oak.png' not found"));
}

TEST_F(EndToEnd, UpperCaseObjExtensionIsReadAsGiven)
{
    Write("MODEL.OBJ", Triangle + "f 1 2 3\n");
    RunResult run = Run({"MODEL.OBJ"});
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_TRUE(Holds(Read("MODEL.inc"), "triangle {"));
    EXPECT_TRUE(Exists("MODELt.inc") && Exists("MODELu.udo") && Exists("MODEL.pov"));
    // where the lower-case name exists as well, it is the one read, as before
    Write("MODEL.obj", Triangle + "f 1 2 3\nf 1 3 2\n");
    run = Run({"MODEL.OBJ"});
    EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{2}));
    // an argument without an .obj extension is never read as it is
    Write("notes.txt", Triangle + "f 1 2 3\n");
    run = Run({"notes.txt"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Holds(run.out, "Sorry... Can't read 'notes.txt.obj'"));
}

TEST_F(EndToEnd, JpegTextureRendersUnderUv)
{
    Write("j.obj", "mtllib j.mtl\n" + Triangle + "vt 0 0\nvt 1 0\nvt 0 1\nusemtl skin\nf 1/1 2/2 3/3\n");
    Write("j.mtl", "newmtl skin\nmap_Kd Skin Tex.JPG\n");
    const RunResult run = Run({"-uv", "j.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(Holds(Read("jt.inc"), "image_map { jpeg \"Skin Tex.JPG\" interpolate 2 }"));
    EXPECT_TRUE(Holds(run.out, "Make sure Skin Tex.JPG is in your POV path!\n"));
    EXPECT_TRUE(Holds(run.err, "j.obj: image 'Skin Tex.JPG' (map_Kd of material 'skin') not found"));
    if (!CanRender()) return;
    ASSERT_EQ(RunShell(dir, "convert -size 8x8 xc:orange 'jpeg:Skin Tex.JPG'").exitStatus, 0);
    const RunResult render = RenderWithPovray(dir, "j.pov", "j.png", 32, 24);
    EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
    EXPECT_TRUE(Exists("j.png"));
}

namespace {
// A red box at +x and a green one at -x, both standing on y = 0, of the given size.
std::string MarkerModel(double size)
{
    std::string obj = "mtllib markers.mtl\n";
    int first = 1;
    for (const auto& [name, x0] : {std::pair<const char*, double>{"red", 1.0}, {"green", -2.0}}) {
        for (int k = 0; k < 8; ++k) {
            const double x = (x0 + (k & 1)) * size, y = ((k >> 1) & 1) * size,
                         z = ((k >> 2) & 1 ? 0.5 : -0.5) * size;
            obj += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
        }
        obj += std::string("g ") + name + "\nusemtl " + name + "\n";
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& quad : quads) {
            obj += "f";
            for (const int corner : quad) obj += " " + std::to_string(first + corner);
            obj += "\n";
        }
        first += 8;
    }
    return obj;
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::string rgb; // width * height * 3 bytes, row by row from the top
};

// Where pixels of one kind lie: their count and mean column and row.
struct Spot {
    long count = 0;
    double column = 0.0;
    double row = 0.0;
    int lowestRow = -1;
};

template <typename Test> Spot Find(const Pixels& image, Test is)
{
    Spot spot;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto at = static_cast<std::size_t>((y * image.width + x) * 3);
            const int r = static_cast<unsigned char>(image.rgb[at]),
                      g = static_cast<unsigned char>(image.rgb[at + 1]),
                      b = static_cast<unsigned char>(image.rgb[at + 2]);
            if (!is(r, g, b)) continue;
            ++spot.count;
            spot.column += x;
            spot.row += y;
            spot.lowestRow = y;
        }
    if (spot.count > 0) {
        spot.column /= static_cast<double>(spot.count);
        spot.row /= static_cast<double>(spot.count);
    }
    return spot;
}
} // namespace

// What the user sees: rendered by POV-Ray, the model is not mirrored, is lit, and stands on the
// floor, whether it is two units wide or four hundred.
TEST_F(EndToEnd, RenderedSceneShowsTheModelAsModelled)
{
    if (!CanRender()) return;
    Write("markers.mtl", "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\n");
    for (const double size : {1.0, 200.0}) {
        SCOPED_TRACE(size);
        Write("markers.obj", MarkerModel(size));
        ASSERT_EQ(Run({"markers.obj"}).exitStatus, 0);
        std::filesystem::remove(dir / "markers.png");
        const RunResult render = RenderWithPovray(dir, "markers.pov", "markers.png", 80, 60);
        ASSERT_EQ(render.exitStatus, 0) << Tail(render.err);
        ASSERT_EQ(RunShell(dir, "convert markers.png -depth 8 rgb:markers.rgb").exitStatus, 0);
        const Pixels image{80, 60, Read("markers.rgb")};
        ASSERT_EQ(image.rgb.size(), 80U * 60U * 3U);
        const Spot red = Find(image, [](int r, int g, int b) { return r > 80 && r > 2 * g && r > 2 * b; });
        const Spot green = Find(image, [](int r, int g, int b) { return g > 80 && g > 2 * r && g > 2 * b; });
        // the floor's colour is <0.7, 0.5, 0.3>: red above green above blue
        const Spot floor =
            Find(image, [](int r, int g, int b) { return r > g + 10 && g > b + 10 && r < 2 * g; });
        ASSERT_GT(red.count, 20);
        ASSERT_GT(green.count, 20);
        EXPECT_GT(red.column, 40.0);   // +x on the right, as the modeller showed it
        EXPECT_LT(green.column, 40.0); // -x on the left
        ASSERT_GT(floor.count, 100);
        EXPECT_GT(floor.row, red.row);
        EXPECT_GE(floor.lowestRow, red.lowestRow);
    }
}

// The -uv image map shows through its colour layer, multiplied by Kd: a square that fills the
// view, mapped with a black-and-white checker, shows dark and bright squares at Kd 1 1 1, and at
// Kd 0.5 0.5 0.5 half the brightness.
TEST_F(EndToEnd, ImageMapShowsTimesItsColour)
{
    if (!CanRender()) return;
    ASSERT_EQ(
        RunShell(dir, "convert -size 64x64 pattern:checkerboard -monochrome png:checker.png").exitStatus, 0);
    Write("sq.obj", "mtllib sq.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl check\nf 1/1 2/2 3/3 4/4\n");
    double means[2] = {};
    const double kds[2] = {1.0, 0.5};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(kds[k]);
        const std::string kd = std::to_string(kds[k]);
        Write("sq.mtl", "newmtl check\nKd " + kd + " " + kd + " " + kd + "\nmap_Kd checker.png\n");
        ASSERT_EQ(Run({"-uv", "sq.obj"}).exitStatus, 0);
        std::filesystem::remove(dir / "sq.png");
        const RunResult render = RenderWithPovray(dir, "sq.pov", "sq.png", 80, 60);
        ASSERT_EQ(render.exitStatus, 0) << Tail(render.err);
        EXPECT_EQ(render.err.find("Parse Warning"), std::string::npos) << Tail(render.err);
        ASSERT_EQ(RunShell(dir, "convert sq.png -depth 8 rgb:sq.rgb").exitStatus, 0);
        const Pixels image{80, 60, Read("sq.rgb")};
        // the middle of the picture, where the square is
        Pixels middle{40, 30, ""};
        for (int y = 15; y < 45; ++y)
            middle.rgb += image.rgb.substr(static_cast<std::size_t>((y * 80 + 20) * 3), 120);
        const Spot all = Find(middle, [](int, int, int) { return true; });
        const Spot dark = Find(middle, [](int r, int g, int b) { return r + g + b < 60; });
        const Spot bright =
            Find(middle, [&](int r, int g, int b) { return r + g + b > 3 * 255 * kds[k] * 0.5; });
        EXPECT_GT(dark.count, all.count / 5);
        EXPECT_GT(bright.count, all.count / 5);
        long sum = 0;
        for (const char c : middle.rgb) sum += static_cast<unsigned char>(c);
        means[k] = static_cast<double>(sum) / static_cast<double>(middle.rgb.size());
    }
    // half the light, as the picture file encodes it (sRGB, about gamma 2.2)
    EXPECT_NEAR(means[1] / means[0], std::pow(0.5, 1 / 2.2), 0.08);
}
