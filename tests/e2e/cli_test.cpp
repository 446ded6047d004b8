/*
 * Runs the converter as a separate process on small Wavefront OBJ inputs and compares its exit
 * status, both output streams and the files it writes with exact expected text. A test first puts
 * its inputs into the fixture's directory, or into a subfolder for each case, then starts the
 * program and reads the results back. Expected standard output is put together from Banner, once
 * for each file argument in command line order, followed by the text of that conversion's failure
 * and one closing line. Nothing here calls the converter's own code, so a change to its messages,
 * number formats or file names has to be repeated in these strings.
 */
#include <algorithm>
#include <sys/stat.h>

#include "e2e_fixture.h"

namespace {
std::string Banner(const std::string& base, bool megapov)
{
    return "\nExporting '" + base +
           (megapov ? "' to Megapov format...\n\n" : "' to POV-Ray 3 format...\n\n") +
           "Source Wavefront OBJ file:   " + base + ".obj\n" + "Source material file:        " + base +
           ".mtl\n" + "Target POV-Ray scene:        " + base + ".pov\n" +
           "Target Moray UDO:            " + base + "u.udo\n" + "Target POV-Ray mesh file:    " + base +
           ".inc\n" + "Target POV-Ray texture file: " + base + "t.inc\n\n";
}

// The end of the mesh include for a model without vertices. Its max lies below its min because no
// vertex has moved either bound, so the inverted pair is the expected text here.
const char* const EmptyFileTail = "\n#declare object_1 =\nunion {\n}\n\n"
                                  "\n#declare poser_object =\nunion {\n    object { object_1 }\n}\n"
                                  "\n// max = <-1000000.000, -1000000.000, -1000000.000>, "
                                  "min = <1000000.000, 1000000.000, 1000000.000>\n";
} // namespace

// Both cases run in the same directory, and the second writes its outputs over those of the first.
// The golden files therefore have to be compared inside the loop, before the next run.
TEST_F(EndToEnd, ExampleModelMatchesGoldenFilesInBothDialects)
{
    struct Case {
        const char* folder;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {{"pov3", {"lamp.obj"}}, {"megapov_ct", {"-uv", "-ct", "lamp.obj"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // In the second round the inputs are already there, and copy_file without
        // overwrite_existing would throw on them.
        for (const char* name : {"lamp.obj", "lamp.mtl", "wood.png"})
            std::filesystem::copy_file(ExamplesDir / name, dir / name,
                                       std::filesystem::copy_options::overwrite_existing);
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, 0);
        const std::filesystem::path golden = DataDir / "lamp" / c.folder;
        EXPECT_EQ(run.out, ReadWhole(golden / "stdout.txt"));
        EXPECT_EQ(run.err, ReadWhole(golden / "stderr.txt"));
        for (const char* name : {"lamp.inc", "lampt.inc", "lampu.udo", "lamp.pov"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Read(name), ReadWhole(golden / name));
        }
    }
}

TEST_F(EndToEnd, EmptyFileGivesUnionBoundsAndNoProgress)
{
    Write("empty.obj", "");
    const RunResult run = Run({"empty.OBJ"}); // the extension is cut in any letter case
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, Banner("empty", false) + "\nComplete!\n");
    EXPECT_EQ(run.err, "\nPrinting object object_1: 0 faces, 0 groupverts, 0 groupnorms, 0 texcoords\n"
                       "Textures used: 0\n");
    EXPECT_EQ(Read("empty.inc"), std::string("#include \"emptyt.inc\"\n\n") + EmptyFileTail);
    EXPECT_EQ(Read("emptyt.inc"), "");
    EXPECT_EQ(Read("emptyu.udo"), "IncludeFile 'empty.inc'\nName 'poser_object'\n\n"
                                  "\n[object_1:Vertices]\n0\n\n[object_1:Edges]\n0\n");
    // The distance equals 2000000 times the square root of 3, the diagonal of a cube with sides
    // from -1000000 to 1000000, the same figures as in the bounds above.
    EXPECT_NE(Read("empty.pov").find("location < 0.000,  0.000, 3464101.615>"), std::string::npos);
}

TEST_F(EndToEnd, MissingObjFileIsReportedAndFailsTheRun)
{
    Write("good.obj", "v 0 0 0\n");
    const RunResult run = Run({"missing.obj", "good"});
    EXPECT_EQ(run.exitStatus, 1);
    // The failure message goes to standard output after the banner of its own file, and the
    // closing line still appears once at the end. Only the exit status tells a caller that one of
    // the arguments failed.
    EXPECT_EQ(run.out, Banner("missing", false) + "Sorry... Can't read 'missing.obj'\n" +
                           Banner("good", false) + "\nComplete!\n");
    EXPECT_FALSE(Exists("missing.inc"));
    EXPECT_FALSE(Exists("missingt.inc"));
    EXPECT_TRUE(Exists("good.pov")); // the next argument goes on as usual
}

TEST_F(EndToEnd, UncreatableMeshIncludeLeavesOnlyAnEmptyTextureInclude)
{
    Write("m.obj", "mtllib m.mtl\nv 0 0 0\n");
    Write("m.mtl", "newmtl skin\n");
    // A directory under the output's name makes it impossible to create the file for any user,
    // whereas permission bits would not stop root.
    std::filesystem::create_directory(dir / "m.inc");
    const RunResult run = Run({"-uv", "m.obj"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, Banner("m", true) + "Sorry... Can't write to 'm.inc'\n\nComplete!\n");
    // No object summary appears either, so the run gave up on this model before printing its
    // objects.
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Exists("mt.inc"));
    EXPECT_EQ(Read("mt.inc"), "");
    EXPECT_FALSE(Exists("mu.udo"));
    EXPECT_FALSE(Exists("m.pov"));
}

TEST_F(EndToEnd, WriteErrorOnAFullDiskIsReportedAndLeavesNoHalfFile)
{
    // A file size limit plays the full disk: each model makes one output far larger than the
    // limit and the others far smaller. The failed output is gone, an older file of its name too.
    struct Case {
        const char* output;
        std::string obj;
        std::string mtl;
    };
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // In the first case each face becomes a triangle line of about 116 bytes, so 8000 of them need
    // some 928000 bytes. The limit set below is 256 blocks of 512 or 1024 bytes, depending on the
    // shell, thus at most 262144 bytes. The second case has vertices but no faces, which leaves
    // its mesh include small.
    const Case cases[] = {
        {"full.inc", triangle + "usemtl skin\n" + Repeated("f 1 2 3\n", 8000), ""},
        {"fullu.udo", Repeated("v 1 2 3\n", 30000), ""},
        {"fullt.inc", "mtllib full.mtl\n" + triangle + "usemtl m1\nf 1 2 3\n",
         [] {
             // The lambda is called on the spot to fill the field. Counting starts at 1 so that
             // m1, the one material the model uses, is defined; the other 7999 serve only to swell
             // the texture include.
             std::string mtl;
             for (int k = 1; k <= 8000; ++k) mtl += "newmtl m" + std::to_string(k) + "\n";
             return mtl;
         }()},
    };
    for (const Case& c : cases) {
        const std::string output = c.output;
        SCOPED_TRACE(output);
        // A folder for each case is needed because the whole listing is compared below, and files
        // of another case would spoil it.
        const std::filesystem::path sub = dir / ("case_" + output);
        std::filesystem::create_directory(sub);
        WriteWhole(sub / "full.obj", c.obj);
        if (!c.mtl.empty()) WriteWhole(sub / "full.mtl", c.mtl);
        WriteWhole(sub / output, "stale output of an earlier run\n");
        // Writing past the limit raises SIGXFSZ, which ends a process by default. An ignored
        // signal stays ignored across exec, so the write fails with an error that the program can
        // report instead. The limit holds only in this shell and what it starts; the inputs were
        // written before, outside it.
        const RunResult run =
            RunShell(sub, "ulimit -f 256 && trap '' XFSZ && exec '" + BinaryPath.string() + "' full.obj");
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, Banner("full", false) + "Sorry... Can't write to '" + output + "'\n\nComplete!\n");
        EXPECT_FALSE(std::filesystem::exists(sub / output));
        std::vector<std::string> expected = {"full.inc", "full.obj", "full.pov", "fullt.inc", "fullu.udo"};
        if (!c.mtl.empty()) expected.push_back("full.mtl");
        // The output must be in the list, as erase on the end iterator is undefined. A new case
        // with another output name needs that name added above.
        expected.erase(std::find(expected.begin(), expected.end(), output));
        // Vectors compare in order, and full.mtl was appended at the end.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(sub), expected); // no temporary file left behind
    }
}

TEST_F(EndToEnd, OutputsThatCannotBeCreatedAreReported)
{
    // With the base name "dir" the texture include is dirt.inc and the Moray file diru.udo. The
    // loop variable is a std::string, not a pointer, so that it can be joined with + below.
    for (const std::string output : {"dirt.inc", "diru.udo", "dir.pov"}) {
        SCOPED_TRACE(output);
        const std::filesystem::path sub = dir / ("case_" + output);
        std::filesystem::create_directory(sub);
        WriteWhole(sub / "dir.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        std::filesystem::create_directory(sub / output);
        const RunResult run = RunMeshferry(sub, {"dir.obj"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, Banner("dir", false) + "Sorry... Can't write to '" + output + "'\n\nComplete!\n");
        // Clearing away a failed output must not take the folder that stood in its place.
        EXPECT_TRUE(std::filesystem::is_directory(sub / output));
    }
}

TEST_F(EndToEnd, AnOutputThatIsALinkIsReplacedNotFollowed)
{
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    Write("m.obj", obj);
    // A relative link target is resolved from the link's own folder, so both links lead to the
    // input. Opening one of them for writing would truncate the model, which the comparison of
    // m.obj below would show.
    std::filesystem::create_symlink("m.obj", dir / "mu.udo");
    std::filesystem::create_symlink("m.obj", dir / "m.pov");
    ASSERT_EQ(Run({"m.obj"}).exitStatus, 0);
    EXPECT_EQ(Read("m.obj"), obj);
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "mu.udo"));
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest.
    EXPECT_EQ(Read("mu.udo").rfind("IncludeFile 'm.inc'", 0), 0U);
    EXPECT_EQ(Read("m.pov").rfind("// Persistence of Vision", 0), 0U);
}

TEST_F(EndToEnd, CommentsAndObjectBoundaries)
{
    // A comment and an empty line inside face runs, an unknown statement, usemtl between faces,
    // keywords in the wrong case, an indented statement, and a comment outside any face run.
    Write("b.obj", "# head comment\n#abc def\n#\nv 0 0 0\nv 1 0 0\nv 0 1 0\ng one\nusemtl a\nf 1 2 3\n"
                   "usemtl b\nf 1 2 3\n# after one\nV 9 9 9\n  v 9 9 9\nf 1 3 2\n\nf 2 3 1\ns 1\nf 3 2 1\n");
    const RunResult run = Run({"b.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    const std::string inc = Read("b.inc");
    // The text joined to the # is dropped up to the first space, so "#abc def" leaves "// def",
    // and a lone # leaves an empty comment.
    EXPECT_EQ(inc.substr(0, inc.find("\n#declare one")),
              "#include \"bt.inc\"\n\n// head comment\n// def\n// \n");
    EXPECT_NE(inc.find("    }\n}\n\n// after one\n\n#declare object_2 ="), std::string::npos);
    // The usemtl between the first two faces does not split object one, but the comment, the empty
    // line and the s statement each end an object. Unnamed objects are numbered by their place
    // among all objects, so the one after "one" is object_2.
    EXPECT_EQ(UnionNames(inc), (std::vector<std::string>{"one", "object_2", "object_3", "object_4"}));
    EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{2, 1, 1, 1}));
    std::size_t finished = 0;
    // The pattern begins and ends with a line feed, and two messages in a row may share one. Going
    // on from at + 1 instead of from the end of the match counts both.
    for (std::size_t at = run.err.find("\nCurrent object finished...\n"); at != std::string::npos;
         at = run.err.find("\nCurrent object finished...\n", at + 1))
        ++finished;
    EXPECT_EQ(finished, 3U);
    EXPECT_NE(run.err.find("Dummy texture 'a' (0)\n"), std::string::npos);
    EXPECT_NE(run.err.find("Dummy texture 'b' (1)\n"), std::string::npos);
}

TEST_F(EndToEnd, ProgressFigureEndsInCarriageReturns)
{
    // four lines of 10 bytes: 25, 50, 75 and 100 percent, each at or above the next threshold
    Write("p.obj", "#23456789\n#23456789\n#23456789\n#23456789\n");
    // only where standard error is a terminal: a log gets no carriage returns
    EXPECT_EQ(Run({"p.obj"}).err.find('\r'), std::string::npos);
    const RunResult run = RunOnTerminal({"p.obj"});
    // The figures end in carriage returns, so everything before the first line feed is the whole
    // progress display.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "Reading   25% Complete\rReading   50% Complete\r"
                                                     "Reading   75% Complete\rReading  100% Complete\r");
    // one line that jumps to 100 percent: the threshold rises by one per message
    Write("j.obj", "#\n");
    const RunResult jump = RunOnTerminal({"j.obj"});
    EXPECT_EQ(jump.err.substr(0, jump.err.find('\n')), "Reading  100% Complete\r");
}

TEST_F(EndToEnd, NotesComeBetweenTheProgressFiguresOfTheirLines)
{
    // five lines of 10 bytes; the first face, before any usemtl, makes the default material: its
    // note follows that line's figure and comes before the next line's, whether the lines are
    // handled one by one or as a run of faces
    Write("d.obj", "v 0 0 00\nv 1 0 00\nv 0 1 00\nf 1 2 03\nf 1 2 03\n");
    // Each line is a fifth of the file, and the fourth holds the first face. The note must
    // therefore stand between 80 and 100 percent with one thread as with eight.
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        const RunResult run = RunOnTerminal({"-j", threads, "d.obj"});
        EXPECT_EQ(run.err.substr(0, run.err.find("\nPrinting object")),
                  "Reading   20% Complete\rReading   40% Complete\rReading   60% Complete\r"
                  "Reading   80% Complete\rDummy texture 'default' (0)\nReading  100% Complete\r");
    }
}

TEST_F(EndToEnd, LastLineWithoutLineEndAndLongLinesAreHandledWhole)
{
    std::string obj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\ng long\nf";
    long corners = 0;
    // The text has 40 bytes before the loop and each round adds 8, so it stops at 5000 bytes after
    // 620 rounds with corners at 2480. A polygon of n corners gives n - 2 triangles: 2478 here,
    // and 2479 with the last line's.
    for (; obj.size() < 5000; corners += 4) obj += " 1 2 3 4";
    obj += "\nf 1 2 3"; // no line end
    Write("l.obj", obj);
    const RunResult run = Run({"l.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    // one face of all the corners, in one piece, and the last line's triangle
    EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{corners - 2 + 1}));
    EXPECT_EQ(UnionNames(Read("l.inc")), (std::vector<std::string>{"long"}));
    Write("n.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3");
    EXPECT_EQ(PrintedFaceCounts(Run({"n.obj"}).err), (std::vector<long>{1}));
}

TEST_F(EndToEnd, LineEndsAndByteOrderMark)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // The escape \xBF may stand directly before the v because v is no hexadecimal digit. A text
    // starting with f would have that letter drawn into the escape.
    const Case cases[] = {{"crlf", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\ng tri\r\nf 1 2 3\r\n"},
                          {"cr", "v 0 0 0\rv 1 0 0\rv 0 1 0\rg tri\rf 1 2 3\r"},
                          {"bom", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\ng tri\nf 1 2 3\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string(c.name) + ".obj", c.text);
        const RunResult run = Run({c.name});
        EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{1}));
        EXPECT_EQ(UnionNames(Read(std::string(c.name) + ".inc")), (std::vector<std::string>{"tri"}));
        // All three vertices must arrive: a byte order mark left on the first line would hide its
        // v statement.
        EXPECT_NE(Read(std::string(c.name) + "u.udo").find("[tri:Vertices]\n3\n"), std::string::npos);
    }
}

TEST_F(EndToEnd, BaseNameKeepsItsDirectoryPart)
{
    // The dot in the folder name shows that only the extension of the file itself is cut.
    std::filesystem::create_directory(dir / "sub.d");
    Write("sub.d/model.obj", "v 1 2 3\n");
    const RunResult run = Run({"sub.d/model.obj"});
    EXPECT_EQ(run.out, Banner("sub.d/model", false) + "\nComplete!\n");
    // The 32 characters cover the quoted name, the line ends and the first two characters of the
    // next statement.
    EXPECT_EQ(Read("sub.d/model.inc").substr(0, 32), "#include \"sub.d/modelt.inc\"\n\n\n#d");
    EXPECT_EQ(Read("sub.d/modelu.udo").substr(0, 32), "IncludeFile 'sub.d/model.inc'\nNa");
    EXPECT_NE(Read("sub.d/model.pov").find("// File: sub.d/model.pov\n"), std::string::npos);
    EXPECT_NE(Read("sub.d/model.pov").find("#include \"sub.d/model.inc\"\n"), std::string::npos);
    EXPECT_TRUE(Exists("sub.d/modelt.inc"));
}

TEST_F(EndToEnd, OptionsActForwardAndConversionsStartAfresh)
{
    Write("one.obj", "mtllib one.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nusemtl skin\nf 1 2 3\n");
    Write("one.mtl", "newmtl skin\nKd 0.5 0.5 0.5\nKs 0.3 0.4 0\n");
    Write("two.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nusemtl skin\nf 1 2 3\n");
    // An option stays in force for all later arguments, so the third conversion has both -uv and
    // -ct. It also writes over the outputs of the first, and the checks of one.inc and onet.inc
    // below see only its files.
    const RunResult run = Run({"one.obj", "-uv", "two.obj", "-ct", "one"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, Banner("one", false) + Banner("two", true) + Banner("one", true) + "\nComplete!\n");
    EXPECT_EQ(UnionNames(Read("two.inc")), (std::vector<std::string>{"a"})); // not "aa": fresh names
    EXPECT_NE(Read("two.inc").find("mesh2 {"), std::string::npos);
    EXPECT_NE(run.err.find("Dummy texture 'skin' (0)\n"), std::string::npos); // fresh, empty table
    EXPECT_NE(Read("onet.inc").find("        diffuse  1.00000\n"), std::string::npos);
    EXPECT_NE(Read("one.inc").find("mesh2 {"), std::string::npos);
}
