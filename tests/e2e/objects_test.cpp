#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "e2e_fixture.h"
#include "parallel/output_file.h"

namespace {
std::string Triangle(int first) // three vertices and a face of them, indices counted from first
{
    // The face uses absolute indices, so first must be one more than the number of v lines already
    // in the model: after one Triangle(1) the next is Triangle(4), whose face reads "f 4 5 6".
    return "v 0 0 0\nv 1 0 0\nv 0 1 0\nf " + std::to_string(first) + " " + std::to_string(first + 1) + " " +
           std::to_string(first + 2) + "\n";
}
} // namespace

TEST_F(EndToEnd, ManyObjectsAllReachTheUnion)
{
    std::string obj;
    std::vector<std::string> expected;
    for (int i = 0; i < 150; ++i) {
        // The vertices stand before the g line, and -3 -2 -1 picks the three just read, so each
        // object gets exactly one triangle of its own however many came before it.
        obj += "v 0 0 " + std::to_string(i) + "\nv 1 0 0\nv 0 1 0\ng part" + std::to_string(i) +
               "\nf -3 -2 -1\n";
        expected.push_back("part" + std::to_string(i));
    }
    Write("many.obj", obj);
    for (const char* option : {"", "-uv"}) {
        SCOPED_TRACE(option);
        // The empty string stands for "no option" and must not reach the command line as an
        // argument of its own.
        const RunResult run = *option ? Run({option, "many.obj"}) : Run({"many.obj"});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(UnionNames(Read("many.inc")), expected);
        // The union only proves that the names are listed; this checks that the last object is
        // also declared.
        EXPECT_NE(Read("many.inc").find("#declare part149 ="), std::string::npos);
        if (!*option) {
            EXPECT_EQ(PrintedFaceCounts(run.err), std::vector<long>(150, 1));
        }
    }
}

TEST_F(EndToEnd, AThousandCornerFaceIsOneFan)
{
    std::string obj;
    std::string face = "f";
    for (int i = 0; i < 1000; ++i) {
        // The second coordinate climbs from 0 to 6 and drops back, so the outline is not convex.
        // Cutting n corners into triangles without new points gives n - 2 of them whichever way it
        // is done: 998 here.
        obj += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
        face += " " + std::to_string(i + 1);
    }
    Write("fan.obj", obj + "g fan\n" + face + "\n");
    const RunResult run = Run({"fan.obj"});
    EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{998}));
    // The UDO file lists the edges between successive corners and leaves out the closing one, so
    // 1000 corners give 999 edges.
    EXPECT_NE(Read("fanu.udo").find("[fan:Edges]\n999\n"), std::string::npos);
}

TEST_F(EndToEnd, ObjectsNamedOnlyByOStatements)
{
    // The last two triangles share one o statement, but vertices that follow a face begin a new
    // object. That fourth object has no name of its own and is expected as object_4. The others
    // show the name rules: a dot or blank becomes an underscore, a leading digit gets one in
    // front, and a repeated name gets a letter.
    Write("o.obj", "o Cube.001\n" + Triangle(1) + "o Cube.001\n" + Triangle(4) + "o 2nd Sphere\n" +
                       Triangle(7) + Triangle(10));
    const RunResult run = Run({"o.obj"});
    EXPECT_EQ(UnionNames(Read("o.inc")),
              (std::vector<std::string>{"Cube_001", "Cube_001a", "_2nd_Sphere", "object_4"}));
    EXPECT_EQ(run.err.find("Current group"), std::string::npos);
}

TEST_F(EndToEnd, SmoothingLinesBetweenUsemtlAndFacesLoseNoFace)
{
    // Each s line comes after usemtl and before the faces, so it ends an object that is still
    // empty; the faces then go to a successor named with an added "a". The last face reaches back
    // to the first object's vertices and must still count for arma.
    Write("s.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng body\nusemtl skin\ns 1\nf 1 2 3\n"
                   "v 0 0 1\nv 1 0 1\nv 0 1 1\ng arm\nusemtl skin\ns off\nf 4 5 6\nf 1 2 3\n");
    const RunResult run = Run({"s.obj"});
    // the objects that s ends before their faces have nothing to write: their notes stay, but they
    // are neither declared nor in the union
    EXPECT_EQ(UnionNames(Read("s.inc")), (std::vector<std::string>{"bodya", "arma"}));
    // The " =" belongs to the search text: without it "#declare bodya" would match as well.
    EXPECT_EQ(Read("s.inc").find("#declare body =\n"), std::string::npos);
    // In file order: body, bodya, arm, arma. The two empty objects are still reported with 0.
    EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{0, 1, 0, 2}));
    EXPECT_NE(run.err.find("Printing object arma: 2 faces, 6 groupverts"), std::string::npos);
    EXPECT_EQ(run.err.find("Edge between"), std::string::npos);
}

TEST_F(EndToEnd, GroupsSharingOneVertexPool)
{
    // Both groups draw on the same four vertices. deck uses 1, 3 and 4, so its own list must hold
    // just those three, renumbered 0, 1, 2, and the one normal its corners share must be written
    // once.
    Write("pool.obj",
          "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\ng hull\nf 1//1 2//1 3//1\ng deck\nf 1//1 3//1 "
          "4//1\n");
    const RunResult run = Run({"-uv", "pool.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    const std::string inc = Read("pool.inc");
    EXPECT_EQ(UnionNames(inc), (std::vector<std::string>{"hull", "deck"}));
    EXPECT_NE(inc.find("#declare deck =\nmesh2 {\n    vertex_vectors {\n        3,\n"
                       "        < 0.00000,  0.00000,  0.00000>, < 1.00000,  1.00000,  0.00000>, "
                       "< 0.00000,  1.00000,  0.00000>\n    }\n\n    normal_vectors {\n        1,\n"),
              std::string::npos);
    EXPECT_NE(Read("poolu.udo").find("[deck:Vertices]\n3\n0.00000       0.00000    0.00000\n"),
              std::string::npos);
    EXPECT_NE(Read("poolu.udo").find("[deck:Edges]\n2\n0 1\n1 2\n"), std::string::npos);
}

TEST_F(EndToEnd, FacesNamingNoRecordAreLeftOutWithOneLine)
{
    // With three vertices in the file, 7 is past the end and 0 names nothing, as indices count
    // from 1: these are the two faces left out. The last face has valid vertices and only its
    // texture and normal indices are missing, so it is not among them.
    Write("bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng tri\nf 1 2 3\nf 1 2 7\nf 0 1 2\nf 1/5/9 2/5/9 3/5/9\n");
    const RunResult run = Run({"bad.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(
        run.err.find("Left out 2 faces of object tri: a corner names a vertex that the file does not have\n"),
        std::string::npos);
    const std::string inc = Read("bad.inc");
    EXPECT_EQ(std::count(inc.begin(), inc.end(), '{') - std::count(inc.begin(), inc.end(), '}'), 0);
    // The four blanks directly before the word rule out a match inside "smooth_triangle".
    EXPECT_NE(inc.find("    triangle { < 0.00000"), std::string::npos);
}

namespace {
// The format must take exactly three doubles. Text beyond 255 characters would be cut off by
// snprintf, so this suits single short records, not whole files.
std::string Printed(const char* format, double a, double b, double c)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}
} // namespace

// More vertices than one block of the record arrays holds, and outputs several times the flush
// threshold: every record read back for the mesh include and the UDO file is the one written
// there, compared with text made by printf.
TEST_F(EndToEnd, RecordsBeyondTheFirstBlockComeBackExactly)
{
    // Must stay a multiple of 3, because the loops below take the vertices three at a time, one
    // face each: 70002 gives 23334 triangles.
    constexpr int Count = 70002;
    std::string obj = "g big\n";
    std::vector<std::array<double, 3>> points;
    for (int k = 1; k <= Count; ++k) {
        // Eighths, quarters and sixteenths are exact in binary and need at most four decimals, so
        // the five decimals of the outputs involve no rounding and the text can be compared byte
        // for byte.
        points.push_back(
            {k / 8.0, static_cast<double>(k * 7 % 1000) / 4.0, static_cast<double>(48 - k % 97) / 16.0});
        // 17 significant digits are enough to read the same double back.
        obj += Printed("v %.17g %.17g %.17g\n", points.back()[0], points.back()[1], points.back()[2]);
    }
    obj += "usemtl m\n";
    for (int k = 1; k <= Count; k += 3)
        obj += "f " + std::to_string(k) + " " + std::to_string(k + 1) + " " + std::to_string(k + 2) + "\n";
    Write("big.obj", obj);
    ASSERT_EQ(Run({"big.obj"}).exitStatus, 0);

    std::string inc = "#include \"bigt.inc\"\n\n\n#declare big =\nmesh {\n";
    std::string udo =
        "IncludeFile 'big.inc'\nName 'poser_object'\n\n\n[big:Vertices]\n" + std::to_string(Count) + "\n";
    for (int k = 0; k < Count; k += 3) {
        inc += "    triangle { ";
        for (int c = 0; c < 3; ++c) {
            const auto& p = points[static_cast<std::size_t>(k + c)];
            inc += Printed(c == 0 ? "<%8.5f, %8.5f, %8.5f>" : ", <%8.5f, %8.5f, %8.5f>", p[0], p[1], p[2]);
        }
        inc += " }\n";
    }
    inc += "\n    texture { m_texture }\n}\n\n\n#declare poser_object =\nobject { big }\n\n";
    // The bounds follow from the formulas above: x runs from 1/8 to 70002/8 = 8750.25; k * 7 %
    // 1000 takes every value from 0 to 999, as 7 and 1000 share no factor; 48 - k % 97 runs from
    // 48 down to -48.
    inc += Printed("// max = <%8.3f, %8.3f, %8.3f>, ", Count / 8.0, 999 / 4.0, 48 / 16.0);
    inc += Printed("min = <%8.3f, %8.3f, %8.3f>\n", 1 / 8.0, 0.0, -48 / 16.0);
    for (const auto& p : points) udo += Printed("%-10.5f %10.5f %10.5f\n", p[0], p[1], p[2]);
    // Two edges for each triangle, the closing one left out: 23334 * 2 = 46668.
    udo += "\n[big:Edges]\n" + std::to_string(Count / 3 * 2) + "\n";
    for (int k = 0; k < Count; k += 3)
        udo += std::to_string(k) + " " + std::to_string(k + 1) + "\n" + std::to_string(k + 1) + " " +
               std::to_string(k + 2) + "\n";
    // Keeps the test meaningful: should the threshold be raised, this fails rather than letting
    // the output fit into fewer flushes unnoticed.
    ASSERT_GT(inc.size(), 4 * FlushThreshold);
    const std::string writtenInc = Read("big.inc");
    const std::string writtenUdo = Read("bigu.udo");
    EXPECT_TRUE(writtenInc == inc) << "mesh include differs from byte "
                                   << std::mismatch(inc.begin(), inc.end(), writtenInc.begin()).first -
                                          inc.begin();
    EXPECT_TRUE(writtenUdo == udo) << "UDO file differs from byte "
                                   << std::mismatch(udo.begin(), udo.end(), writtenUdo.begin()).first -
                                          udo.begin();
}

// Negative indices count back from the records read so far: in a second object too, and for
// texture coordinates and normals alike, they name the same records as the absolute ones.
TEST_F(EndToEnd, RelativeIndicesNameTheSameRecordsAsAbsoluteOnes)
{
    const std::string records =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n";
    const std::string second =
        "v 2 0 0\nv 3 0 0\nv 2 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 1 0\nvn 0 1 0\nvn 0 1 0\n";
    const std::string absolute =
        "g a\n" + records + "f 1/1/1 2/2/2 3/3/3\ng b\n" + second + "f 4/4/4 5/5/5 6/6/6\nf 6 5 4\n";
    // The second object's -3 must mean record 4, not record 1: it counts back over the whole file,
    // with six records read by then. The last face does the same for plain vertex indices in
    // reverse order.
    const std::string relative = "g a\n" + records + "f -3/-3/-3 -2/-2/-2 -1/-1/-1\ng b\n" + second +
                                 "f -3/-3/-3 -2/-2/-2 -1/-1/-1\nf -1 -2 -3\n";
    for (const char* option : {"", "-uv"}) {
        SCOPED_TRACE(*option ? option : "POV-Ray 3");
        std::string outputs[2];
        for (int k = 0; k < 2; ++k) {
            // Separate folders let both models be called m.obj, so names derived from the file
            // name cannot make the outputs differ.
            const std::filesystem::path folder = dir / (k == 0 ? "absolute" : "relative");
            std::filesystem::create_directories(folder);
            WriteWhole(folder / "m.obj", k == 0 ? absolute : relative);
            std::vector<std::string> arguments = {"m.obj"};
            if (*option) arguments.insert(arguments.begin(), option);
            const RunResult run = RunMeshferry(folder, arguments);
            ASSERT_EQ(run.exitStatus, 0) << run.out;
            outputs[k] = ReadWhole(folder / "m.inc") + ReadWhole(folder / "mu.udo");
        }
        EXPECT_EQ(outputs[1], outputs[0]);
        // Two outputs that lack the second object would also be equal; this vertex occurs only
        // there.
        EXPECT_NE(outputs[0].find("< 2.00000,  1.00000,  0.00000>"), std::string::npos) << outputs[0];
    }
}

// A second object whose faces name the first object's last texture coordinate, or its last
// normal, the records just below the object's own: those are borrowed, whether the indices are
// absolute (a run of faces the conversion could take whole, were it not for that one record) or
// relative (read line by line), with one thread and with eight.
TEST_F(EndToEnd, SecondObjectBorrowsTheFirstObjectsLastRecords)
{
    const std::string first = "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\n"
                              "vn 0 0 1\nvn 0 1 0\nf 1/1/1 2/2/1 3/3/2\n";
    const std::string second =
        "g b\nv 1 1 0\nv 2 1 0\nv 1 2 0\nvt 0.4 0.4\nvt 0.5 0.5\nvn 1 0 0\nvn 0 0 -1\n";
    const std::string ownUvs = "< 0.40000,  0.40000>, < 0.50000,  0.50000>";
    const std::string ownNormals = "< 1.00000,  0.00000,  0.00000>, < 0.00000,  0.00000, -1.00000>";
    struct Case {
        const char* borrowed;
        const char* absolute;
        const char* relative;
        std::string uvs;     // the second object's uv_vectors
        std::string normals; // and normal_vectors
    };
    const Case cases[] = {
        {"texture coordinate", "f 4/3/3 5/4/3 6/5/4\n", "f -3/-3/-2 -2/-2/-2 -1/-1/-1\n",
         "3,\n        " + ownUvs + ", < 0.30000,  0.30000>\n", "2,\n        " + ownNormals + "\n"},
        {"normal", "f 4/4/2 5/5/3 6/4/4\n", "f -3/-2/-3 -2/-1/-2 -1/-2/-1\n", "2,\n        " + ownUvs + "\n",
         "3,\n        " + ownNormals + ", < 0.00000,  1.00000,  0.00000>\n"},
    };
    for (const Case& c : cases) {
        std::string expected;
        for (const std::string threads : {"1", "8"}) {
            for (const bool relative : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "the first object's last " << c.borrowed << ", "
                             << (relative ? "relative" : "absolute") << ", -j " << threads);
                const std::filesystem::path folder = dir / (c.borrowed + threads + (relative ? "r" : "a"));
                std::filesystem::create_directories(folder);
                WriteWhole(folder / "m.obj", first + second + (relative ? c.relative : c.absolute));
                const RunResult run = RunMeshferry(folder, {"-uv", "-j", threads, "m.obj"});
                ASSERT_EQ(run.exitStatus, 0) << run.out;
                const std::string include = ReadWhole(folder / "m.inc");
                const std::string b = include.substr(include.find("#declare b ="));
                EXPECT_TRUE(Holds(b, "uv_vectors {\n        " + c.uvs)) << b;
                EXPECT_TRUE(Holds(b, "normal_vectors {\n        " + c.normals)) << b;
                const std::string outputs = include + ReadWhole(folder / "mu.udo");
                if (expected.empty()) expected = outputs;
                EXPECT_EQ(outputs, expected);
            }
        }
    }
}

// A normal of zero length (scans write "vn 0 0 0") is no direction: POV-Ray warns of each and
// turns it into <1, 0, 0>. The corner takes its face's own normal instead, in both dialects.
TEST_F(EndToEnd, ZeroNormalsGiveWayToTheFacesOwn)
{
    Write("z.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 0.000001\n"
                   "f 1//1 2//2 3//1\nf 1//2 2//2 3//2\nf 1 2 3\n");
    ASSERT_EQ(Run({"z.obj"}).exitStatus, 0);
    const std::string pov3 = Read("z.inc");
    EXPECT_TRUE(Holds(pov3, "    smooth_triangle { < 0.00000,  0.00000,  0.00000>, < 0.00000,  0.00000,  "
                            "1.00000>, < 1.00000,  0.00000,  0.00000>, < 0.00000,  0.00000,  1.00000>, "
                            "< 0.00000,  1.00000,  0.00000>, < 0.00000,  0.00000,  1.00000> }\n"))
        << pov3;
    ASSERT_EQ(Run({"-uv", "z.obj"}).exitStatus, 0);
    const std::string mesh2 = Read("z.inc");
    // own normals 0 and 1 (1 kept only for the numbering), then the faces' own: 2, 3, 4
    EXPECT_TRUE(Holds(mesh2, "< 0.00000,  0.00000,  1.00000>, < 1.00000,  0.00000,  0.00000>,")) << mesh2;
    EXPECT_TRUE(Holds(mesh2, "        <0, 2, 0>, <3, 3, 3>, <4, 4, 4>\n")) << mesh2;
    if (!CanRender()) return;
    for (const char* option : {"", "-uv"}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(Run(*option ? std::vector<std::string>{option, "z.obj"} : std::vector<std::string>{"z.obj"})
                      .exitStatus,
                  0);
        const RunResult render = RenderWithPovray(dir, "z.pov", "z.png", 32, 24);
        EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
        EXPECT_EQ(render.err.find("Warning:"), std::string::npos) << Tail(render.err);
    }
}

// Objects with nothing to write (no faces; only faces naming no vertex; in POV-Ray 3 meshes only
// degenerate triangles) are neither declared nor in the union, with one thread or eight; their
// notes stay. One object left stands as poser_object itself.
TEST_F(EndToEnd, ObjectsWithNothingToWriteAreLeftOut)
{
    Write("n.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng base\nf 1 2 3\n"
                   "g nofaces\nusemtl m\nv 0 0 1\n"
                   "g leftout\nf 70 80 90\n"
                   "g flat\nf 1 1 1\n");
    for (const char* threads : {"1", "8"}) {
        for (const char* option : {"-q", "-uv"}) {
            SCOPED_TRACE(std::string(threads) + option);
            const RunResult run = Run({"-j", threads, option, "n.obj"});
            ASSERT_EQ(run.exitStatus, 0) << run.out;
            const std::string inc = Read("n.inc");
            EXPECT_EQ(inc.find("#declare nofaces"), std::string::npos) << inc;
            EXPECT_EQ(inc.find("#declare leftout"), std::string::npos) << inc;
            EXPECT_EQ(inc.find("union {\n}"), std::string::npos) << inc;
            if (std::string(option) == "-uv") {
                // a mesh2 keeps a degenerate face, which POV-Ray passes over
                EXPECT_EQ(UnionNames(inc), (std::vector<std::string>{"base", "flat"}));
            } else {
                EXPECT_EQ(UnionNames(inc), (std::vector<std::string>{"base"}));
                EXPECT_TRUE(Holds(inc, "\n#declare poser_object =\nobject { base }\n")) << inc;
            }
            EXPECT_TRUE(Holds(run.err, "leftout")) << run.err; // its note of the faces left out
        }
    }
}

namespace {
struct Flat {
    double x, y;
};
// Sums the cross products of successive corners, the last paired with the first, and halves the
// result. The absolute value makes the winding irrelevant: (0,0), (2,0), (2,1) gives 0 + 2 + 0,
// area 1.
double Shoelace(const std::vector<Flat>& p)
{
    double twice = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k)
        twice += p[k].x * p[(k + 1) % p.size()].y - p[(k + 1) % p.size()].x * p[k].y;
    return std::fabs(twice) / 2.0;
}
// Follows a ray from q towards larger x and flips at each edge it meets; an odd count is inside.
// For (1.5, 2) in the U below it meets the edges at x = 2 and x = 3: outside. The first comparison
// is false for level edges, which keeps the division from a zero divisor. A bridge walked both
// ways flips twice and cancels out.
bool Inside(const std::vector<Flat>& p, Flat q) // crossing count
{
    bool in = false;
    for (std::size_t k = 0, j = p.size() - 1; k < p.size(); j = k++)
        if ((p[k].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[k].x) * (q.y - p[k].y) / (p[j].y - p[k].y) + p[k].x)
            in = !in;
    return in;
}
// The triangles of the mesh include, in the xy plane.
std::vector<std::array<Flat, 3>> Triangles(const std::string& include)
{
    std::vector<std::array<Flat, 3>> triangles;
    const std::regex vector("<\\s*(-?[0-9.]+),\\s*(-?[0-9.]+),\\s*(-?[0-9.]+)>");
    std::size_t at = 0;
    // This also matches "smooth_triangle {", where the second vector is a normal and not a corner,
    // so the function suits only models converted without normals.
    while ((at = include.find("triangle {", at)) != std::string::npos) {
        const std::size_t end = include.find('}', at);
        const std::string line = include.substr(at, end - at);
        // Zeroed first: corners for which no vector is found stay at (0, 0).
        std::array<Flat, 3> t{};
        int k = 0;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), vector);
             it != std::sregex_iterator() && k < 3; ++it)
            t[static_cast<std::size_t>(k++)] = Flat{std::stod((*it)[1]), std::stod((*it)[2])};
        triangles.push_back(t);
        at = end;
    }
    return triangles;
}
} // namespace

// Faces that are not convex are cut by ears: the triangles cover the polygon exactly (their areas
// add up to its area, each lies inside it); a convex face keeps its fan from the first corner.
TEST_F(EndToEnd, ConcaveFacesAreCutIntoTrianglesInsideThem)
{
    std::vector<Flat> star;
    for (int k = 0; k < 10; ++k) {
        // Ten points 36 degrees apart from the top, alternately at radius 1.0 and 0.4, so every
        // second corner is a notch.
        const double r = k % 2 ? 0.4 : 1.0, a = M_PI / 2 + k * M_PI / 5;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // The ring is a 4 by 4 square with a 2 by 2 hole, area 12, made one outline by walking the
    // bridge from (0,0) to (1,1) and back; two corners therefore occur twice.
    const std::pair<const char*, std::vector<Flat>> cases[] = {
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"ring with a bridge",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}}},
        {"star", star},
        {"convex hexagon", {{2, 0}, {1, 1.7}, {-1, 1.7}, {-2, 0}, {-1, -1.7}, {1, -1.7}}},
    };
    for (const auto& [name, polygon] : cases) {
        SCOPED_TRACE(name);
        for (const bool clockwise : {false, true}) {
            std::vector<Flat> corners = polygon;
            if (clockwise) std::reverse(corners.begin(), corners.end());
            std::string obj;
            for (const Flat& p : corners)
                obj += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " 0\n";
            obj += "f";
            for (std::size_t k = 0; k < corners.size(); ++k) obj += " " + std::to_string(k + 1);
            // the same face again, taken one line at a time (a relative index)
            obj += "\nf";
            // For the L's six corners this writes -6 to -1, the same vertices as 1 to 6. The casts
            // matter: the subtraction would wrap around in unsigned arithmetic.
            for (std::size_t k = 0; k < corners.size(); ++k)
                obj += " " + std::to_string(static_cast<long>(k) - static_cast<long>(corners.size()));
            Write("p.obj", obj + "\n");
            ASSERT_EQ(Run({"p.obj"}).exitStatus, 0);
            const auto triangles = Triangles(Read("p.inc"));
            // The polygon stands in the file twice, each giving n - 2 triangles: 8 in all for the
            // L.
            ASSERT_EQ(triangles.size(), 2 * (corners.size() - 2));
            double area = 0.0;
            for (const auto& t : triangles) {
                area += Shoelace({t[0], t[1], t[2]});
                const Flat centre{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
                // A triangle without area has its centre on its own line, possibly on the outline,
                // where the crossing count gives no dependable answer.
                if (Shoelace({t[0], t[1], t[2]}) > 1e-9) {
                    EXPECT_TRUE(Inside(corners, centre)) << centre.x << " " << centre.y;
                }
            }
            // The area is doubled for the two copies. The tolerance allows for coordinates rounded
            // to six decimals in the model and five in the include.
            EXPECT_NEAR(area, 2 * Shoelace(corners), 1e-3);
            if (std::string(name) == "convex hexagon") { // today's fan: (0, 1, 2), (0, 2, 3), ...
                EXPECT_NEAR(triangles[1][0].x, corners[0].x, 1e-4);
                EXPECT_NEAR(triangles[1][1].x, corners[2].x, 1e-4);
                EXPECT_NEAR(triangles[1][2].x, corners[3].x, 1e-4);
            }
        }
    }
}

// A face that crosses itself, or repeats corners, must not fail: where no ear is left the rest
// stays a fan, with one note for the object.
TEST_F(EndToEnd, FacesWithoutEarsStayFansWithOneNote)
{
    // The first two faces are the same eight corners, written absolute and then relative; the
    // other two repeat corners, next to each other and on the way back.
    Write("x.obj", "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 1 1 0\nv 1 3 0\nv 3 1 0\nv 3 3 0\ng knot\n"
                   "f 1 2 3 4 5 6 7 8\nf -8 -7 -6 -5 -4 -3 -2 -1\nf 1 1 2 2 3 5 4\nf 1 2 3 2 1\n");
    const RunResult run = Run({"x.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(Holds(run.err, "Object knot: 2 faces that cross themselves kept as fans\n")) << run.err;
    // Even here every face yields its corners less two: 8, 8, 7 and 5 corners give 20 triangles,
    // so none is dropped.
    EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{6 + 6 + 5 + 3}));
}
