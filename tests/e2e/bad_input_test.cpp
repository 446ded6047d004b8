// Damaged and hostile input, end to end: each case gets the reaction it should, the exit status it
// should, and leaves every output complete.
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e_fixture.h"

namespace {
// One row of the Cases table, used by both parameterised tests. setUp must write into the folder
// it is given and not into the fixture's own, because the thread test calls it for two folders.
// The two expected texts are searched for as parts of the stream, so they may stop before the end
// of a line. The members with defaults stand last so that a row can leave them out.
struct BadInput {
    const char* name;
    std::function<void(EndToEnd&, const std::filesystem::path&)> setUp; // writes x.obj and friends
    int exitStatus;
    const char* expectedOut; // a line standard output must hold ("" for none)
    const char* expectedErr; // a line standard error must hold ("" for none)
    bool outputsComplete;    // all four outputs written whole
    std::vector<std::string> arguments = {"x.obj"};
    bool render = true; // POV-Ray must also parse and render the scene
};

// Three vertices and no face, ending in a line feed so that a case can append statements. Where it
// is repeated, "f -3 -2 -1" means the copy just before the face, while "f 1 2 3" means the first
// copy.
const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadInput; without it a failure would show the struct as raw bytes.
void PrintTo(const BadInput& c, std::ostream* out)
{
    *out << c.name;
}

// The effective user is the one that the kernel's permission checks go by.
bool IsRoot()
{
    return ::geteuid() == 0;
}

// As root every file is readable and every folder writable: such cases run as nobody.
std::string AsUnprivileged()
{
    // The space at the end lets the result stand directly before a command. Clearing the groups
    // matters because root's supplementary groups could still grant access after the user has
    // changed.
    return IsRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}
} // namespace

class BadInputs : public EndToEnd, public ::testing::WithParamInterface<BadInput> {
  protected:
    // Looks at how the files begin and, for the mesh include and the scene, at how they end, since
    // a file cut short still begins correctly. A failed ASSERT leaves only this function; the
    // calling test goes on.
    void ExpectComplete(const std::string& base)
    {
        const std::string inc = Read(base + ".inc");
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(inc.rfind("#include \"" + base + "t.inc\"\n\n", 0), 0U);
        EXPECT_TRUE(inc.find("\n#declare poser_object =\nunion {\n") != std::string::npos ||
                    inc.find("\n#declare poser_object =\nobject { ") != std::string::npos);
        const std::size_t bounds = inc.rfind("\n// max = <");
        ASSERT_NE(bounds, std::string::npos);
        // The match at bounds begins with a line feed, so the search starts one further on; the
        // next line feed must be the file's last character.
        EXPECT_EQ(inc.find('\n', bounds + 1), inc.size() - 1); // the bounds comment is the last line
        // A plain substring search over the whole text: a case that names a group or material
        // "info" would fail here although its numbers are fine.
        EXPECT_EQ(inc.find("nan"), std::string::npos);
        EXPECT_EQ(inc.find("inf"), std::string::npos);
        std::string udo = Read(base + "u.udo");
        EXPECT_EQ(udo.rfind("IncludeFile '" + base + ".inc'\nName 'poser_object'\n\n", 0), 0U);
        const std::string pov = Read(base + ".pov");
        const std::string last = "object { poser_object scale <-1, 1, 1> }\n";
        // Has to come before the subtraction below, which would wrap around for a shorter file and
        // make substr throw.
        ASSERT_GE(pov.size(), last.size());
        EXPECT_EQ(pov.substr(pov.size() - last.size()), last);
        EXPECT_TRUE(Exists(base + "t.inc"));
        for (const std::string& text : {pov, Read(base + "t.inc"), udo}) {
            EXPECT_EQ(text.find("nan"), std::string::npos);
            EXPECT_EQ(text.find("inf"), std::string::npos);
        }
    }
};

TEST_P(BadInputs, GetsItsReactionAndCompletesTheOutputs)
{
    const BadInput& c = GetParam();
    c.setUp(*this, dir);
    const RunResult run = Run(c.arguments);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out;
    // An empty text is recognised by its first character, so a row has to use "" and not a null
    // pointer.
    if (*c.expectedOut) {
        EXPECT_NE(run.out.find(c.expectedOut), std::string::npos) << run.out;
    }
    if (*c.expectedErr) {
        EXPECT_NE(run.err.find(c.expectedErr), std::string::npos) << run.err.substr(0, 2000);
    }
    // Expected of the rows with exit status 1 too: a failed conversion still ends with this line.
    EXPECT_NE(run.out.find("\nComplete!\n"), std::string::npos);
    if (c.outputsComplete) ExpectComplete("x");
    if (!c.outputsComplete || !c.render) return;
    if (!CanRender()) return;
    // The picture is tiny because only POV-Ray's exit status counts, not what the picture shows.
    const RunResult render = RenderWithPovray(dir, "x.pov", "x.png", 32, 24);
    EXPECT_EQ(render.exitStatus, 0) << Tail(render.err, 2000);
}

// A case's OBJ file repeated until it spans many of the blocks that threads scan side by side
// (a block holds 16 KiB at least): its damage then falls on block boundaries too.
void GrowToManyBlocks(const std::filesystem::path& obj)
{
    std::error_code error;
    // Cases may make x.obj a directory or a link to /dev/zero, whose reading would never end. The
    // check follows links, and with an error code it returns false for a missing file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(obj, error)) return;
    const std::string text = ReadWhole(obj);
    // Appending an empty text would keep the loop below running for ever.
    if (text.empty()) return;
    std::string grown = text;
    while (grown.size() < 40 * 16 * 1024) grown += text;
    std::FILE* file = std::fopen(obj.c_str(), "ab"); // keeps the case's mode
    if (file == nullptr) return;
    // Only the part beyond the original is appended. A text of 60 bytes grows to 10923 copies,
    // 655380 bytes, the first size not below 655360, of which 655320 are written here. A file
    // already that large gets nothing.
    std::fwrite(grown.data() + text.size(), 1, grown.size() - text.size(), file);
    std::fclose(file);
}

// Threads change nothing that a user sees, on damaged input either: the case set up in two
// folders, its OBJ file grown to many blocks, converted with -j 1 and with -j 8, gives the same
// console lines and the same files.
TEST_P(BadInputs, SameWithOneThreadAndWithEight)
{
    const BadInput& c = GetParam();
    RunResult runs[2];
    std::vector<std::pair<std::string, std::string>> files[2];
    for (int k = 0; k < 2; ++k) {
        const std::filesystem::path folder = dir / (k == 0 ? "one" : "eight");
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0777);
        // Both folders must receive the same bytes, so a setUp that uses random data needs a fixed
        // seed.
        c.setUp(*this, folder);
        GrowToManyBlocks(folder / "x.obj");
        std::vector<std::string> arguments = {"-j", k == 0 ? "1" : "8"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        runs[k] = RunMeshferry(folder, arguments);
        for (const std::string& name : FilesIn(folder)) {
            const std::filesystem::path path = folder / name;
            std::error_code error;
            // Directories, pipes and unreadable files are listed with empty contents: opening a
            // pipe without a writer would block. Their names still count in the comparison.
            files[k].emplace_back(name, std::filesystem::is_regular_file(path, error) &&
                                                ::access(path.c_str(), R_OK) == 0
                                            ? ReadWhole(path)
                                            : std::string());
        }
    }
    // The runs are compared with each other and not with the row's expectations, because the grown
    // file holds more statements than the row describes.
    EXPECT_EQ(runs[0].exitStatus, runs[1].exitStatus);
    // The runs work in different folders, so a console line that showed the folder's path would
    // fail here.
    EXPECT_EQ(runs[0].out, runs[1].out);
    // Compared as a bool so that a failure prints only the tails of what can be very long output.
    EXPECT_TRUE(runs[0].err == runs[1].err) << Tail(runs[0].err, 1000) << "\n---\n"
                                            << Tail(runs[1].err, 1000);
    EXPECT_TRUE(files[0] == files[1]);
}

const BadInput Cases[] = {
    {"BinaryGarbageAndNulBytes",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // The standard fixes the sequence of mt19937 for a given seed, so the garbage is the same
         // in each run.
         std::mt19937 random(1);
         std::string garbage;
         // About one draw in seven picks from the seven listed characters, the NUL among them, so
         // that line ends and pieces of statements turn up often; the others give an arbitrary
         // byte.
         for (int i = 0; i < 200000; ++i)
             garbage += static_cast<char>(random() % 7 == 0 ? "\n\0vf/ -"[random() % 7] : random());
         // The line feed after the garbage ends its last line, so that the first vertex begins a
         // line of its own.
         WriteWhole(dir / "x.obj", garbage + "\n" + Triangle + "f 1 2 3\n");
         WriteWhole(dir / "x.mtl", garbage);
     },
     0, "", "", true},
    {"NumbersOutOfRangeAndOtherNotations",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // 1e999 is above the range of a double and 1e-400 below it; 0x1p3 is hexadecimal notation
         // for 8. The face must still be counted, and ExpectComplete checks that no nan or inf
         // reaches the outputs.
         WriteWhole(dir / "x.obj", "v 1e999 -1e999 nan\nv inf 0x1p3 -inf\nv 1e-400 NaN 1\nvn nan inf 1e999\n"
                                   "vt inf nan\ng g\nf 1//1 2//1 3//1\n");
     },
     0, "", "Printing object g: 1 faces", true},
    {"HugeFiniteNumbers",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // Each number fits a double, whose largest value is about 1.8e308, but a square does not:
         // 1e160 squared is 1e320. Lengths and products can therefore overflow although the input
         // is finite.
         WriteWhole(dir / "x.obj", "mtllib x.mtl\nv 1e160 0 0\nv 0 1e300 0\nv 0 0 -1.7e308\nv 1.7e308 1 1\n"
                                   "g huge\nusemtl m\nf 1 2 3\nf 4 2 3\n");
         WriteWhole(dir / "x.mtl", "newmtl m\nKd 1e300 0.5 1e160\nKs 1e300 1e300 1e300\nNs 1e200\n");
     },
     0,
     "",
     "Printing object huge: 2 faces",
     true,
     {"-ct", "x.obj"}},
    {"TenMillionCharacterLines",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // The long runs fall in a comment, in a fourth value after a vertex's three coordinates,
         // and in a group name. The expected text stops after "long" to avoid the rest of the
         // name.
         WriteWhole(dir / "x.obj", Triangle + "# " + std::string(10000000, 'c') + "\nv 1 1 1 " +
                                       std::string(10000000, '9') + "\ng long" + std::string(10000000, 'n') +
                                       "\nf 1 2 3\n");
     },
     0, "", "Printing object long", true},
    {"FaceOfHundredThousandCorners",
     [](EndToEnd&, const std::filesystem::path& dir) {
         std::string obj;
         std::string face = "g big\nf";
         for (int i = 1; i <= 100000; ++i) {
             // Lays the vertices out in rows of 100, so that no two coincide: vertex 250 is at
             // (50, 2).
             obj += "v " + std::to_string(i % 100) + " " + std::to_string(i / 100) + " 0\n";
             face += " " + std::to_string(i);
         }
         // A polygon of n corners makes n - 2 triangles, hence 99998 faces from 100000 corners.
         WriteWhole(dir / "x.obj", obj + face + "\n");
     },
     0, "", "Printing object big: 99998 faces, 100000 groupverts", true},
    {"HundredThousandObjects",
     [](EndToEnd&, const std::filesystem::path& dir) {
         std::string obj;
         // Indices count back from the last vertex read, so each object's face uses the triangle
         // written just before it.
         for (int i = 0; i < 100000; ++i) obj += Triangle + "o part" + std::to_string(i) + "\nf -3 -2 -1\n";
         WriteWhole(dir / "x.obj", obj);
     },
     0,
     "",
     "Printing object part99999: 1 faces",
     true,
     {"x.obj"},
     false}, // POV-Ray takes long over 100 000 objects
    {"TenThousandMaterials",
     [](EndToEnd&, const std::filesystem::path& dir) {
         std::string mtl;
         std::string obj = "mtllib x.mtl\n" + Triangle + "g many\n";
         for (int i = 0; i < 10000; ++i) {
             mtl +=
                 "newmtl m" + std::to_string(i) + "\nKd 0.5 0.5 0.5\nmap_Kd t" + std::to_string(i) + ".png\n";
             // The material changes before each face, so all 10000 are in use; they are numbered
             // from 0, which makes t9999.png the last image.
             obj += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
         }
         WriteWhole(dir / "x.mtl", mtl);
         WriteWhole(dir / "x.obj", obj);
     },
     0,
     "Make sure t9999.png is in your POV path!",
     "",
     true,
     {"-uv", "x.obj"},
     false}, // its scene needs 10 000 image files
    {"CornerTokensOfSlashesAndSigns",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // The first two faces hold no digit at all and so name no vertex; in the last one each
         // corner begins with a usable vertex index, and only what follows its slashes is
         // malformed.
         WriteWhole(dir / "x.obj",
                    Triangle + "g s\nf / // ///\nf - + -/-/-\nf --1 +2 3\nf 1/-/+ 2/+/- 3//--\n");
     },
     0, "", "Left out 2 faces of object s", true},
    {"IndicesOfZeroAndBeyondInt32",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // With three vertices, 0 is no index, since OBJ counts from 1, and -4 points one before
         // the first. 4294967296 is 2^32, which would wrap to 0 in 32 bits. The third face has its
         // oversized numbers only in the texture and normal places, so it stays and three are left
         // out.
         WriteWhole(dir / "x.obj", Triangle +
                                       "g i\nf 0 1 2\nf 1 2 4294967296\nf 1/99999999999/2147483648 2 3\n"
                                       "f -4 1 2\n");
     },
     0, "", "Left out 3 faces of object i", true},
    {"LibraryThatIsADirectory",
     [](EndToEnd&, const std::filesystem::path& dir) {
         std::filesystem::create_directory(dir / "lib");
         WriteWhole(dir / "x.obj", "mtllib lib\n" + Triangle + "usemtl a\nf 1 2 3\n");
     },
     0, "", "Dummy texture 'a' (0)", true},
    {"LibraryThatIsDevZero",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // This device never reaches an end of file, so a reader that waits for one would hang.
         WriteWhole(dir / "x.obj", "mtllib /dev/zero\n" + Triangle + "usemtl a\nf 1 2 3\n");
     },
     0, "", "Dummy texture 'a' (0)", true},
    {"LibraryThatIsAFifo",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // Opening a pipe for reading normally blocks until a writer opens it, and none does here.
         // A failed ASSERT leaves only this lambda, not the test.
         ASSERT_EQ(::mkfifo((dir / "pipe.mtl").c_str(), 0600), 0);
         WriteWhole(dir / "x.obj", "mtllib pipe.mtl\n" + Triangle + "usemtl a\nf 1 2 3\n");
     },
     0, "", "Dummy texture 'a' (0)", true},
    {"LibraryThatIsMissingOrTheObjFileItself",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // The second library exists and is readable, but its lines are OBJ statements and define
         // no material "a".
         WriteWhole(dir / "x.obj", "mtllib missing.mtl\nmtllib x.obj\n" + Triangle + "usemtl a\nf 1 2 3\n");
     },
     0, "", "Dummy texture 'a' (0)", true},
    {"ThreeHundredGroupsOfOneName",
     [](EndToEnd&, const std::filesystem::path& dir) {
         WriteWhole(dir / "x.obj", Repeated(Triangle + "g p\nf -3 -2 -1\n", 300));
     },
     0, "", "Printing object p" /* the first */, true},
    {"ObjPathThatIsADirectory",
     [](EndToEnd&, const std::filesystem::path& dir) { std::filesystem::create_directory(dir / "x.obj"); }, 1,
     "Sorry... Can't read 'x.obj'", "", false},
    {"ObjPathThatIsADevice",
     [](EndToEnd&, const std::filesystem::path& dir) {
         std::filesystem::create_symlink("/dev/zero", dir / "x.obj");
     },
     1, "Sorry... Can't read 'x.obj'", "", false},
    {"MeshIncludeThatIsADirectory",
     [](EndToEnd&, const std::filesystem::path& dir) {
         WriteWhole(dir / "x.obj", Triangle + "f 1 2 3\n");
         // The name of the output is taken by a directory, so it cannot be opened for writing.
         std::filesystem::create_directory(dir / "x.inc");
     },
     1, "Sorry... Can't write to 'x.inc'\n", "", false},
    {"CrOnlyLineEndsAndByteOrderMark",
     [](EndToEnd&, const std::filesystem::path& dir) {
         // Without a carriage return counting as a line end, the whole file would be one line. A
         // hex escape swallows the hex digits that follow it, so the letter after \xBF must not be
         // one of a to f.
         WriteWhole(dir / "x.obj",
                    "\xEF\xBB\xBFmtllib x.mtl\rv 0 0 0\rv 1 0 0\rv 0 1 0\rg cr\rusemtl a\rf 1 2 3\r");
         WriteWhole(dir / "x.mtl", "\xEF\xBB\xBFnewmtl a\r\nKd 1 0 0");
     },
     0, "", "Printing object cr: 1 faces", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, ::testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<BadInput>& param) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits and underscores.
                             return std::string(param.param.name);
                         });

TEST_F(EndToEnd, ManyEqualGroupNamesStayValidAndUnique)
{
    Write("x.obj", Repeated(Triangle + "g p\nf -3 -2 -1\n", 300));
    Run({"x.obj"});
    const std::vector<std::string> names = UnionNames(Read("x.inc"));
    ASSERT_EQ(names.size(), 300U);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 300U);
    // Names made unique by one more character per repeat would fail here: the 300th would have 300
    // characters.
    for (const std::string& name : names) EXPECT_LE(name.size(), 255U);
}

TEST_F(EndToEnd, UnreadableInputAndReadOnlyFolder)
{
    // Permission bits do not stop root, so as root the test depends on setpriv to give up its
    // rights.
    if (IsRoot() && std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "root without setpriv";
    Write("x.obj", Triangle + "f 1 2 3\n");
    // The folder is opened to everyone first, so that the mode of x.obj is the only obstacle in
    // this run.
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    std::filesystem::permissions(dir / "x.obj", std::filesystem::perms::none);
    const RunResult unreadable = RunShell(dir, AsUnprivileged() + BinaryPath.string() + " x.obj");
    EXPECT_EQ(unreadable.exitStatus, 1);
    EXPECT_NE(unreadable.out.find("Sorry... Can't read 'x.obj'\n"), std::string::npos) << unreadable.out;
    EXPECT_FALSE(Exists("xt.inc"));

    std::filesystem::permissions(dir / "x.obj",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all |
                                          std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
    const RunResult readOnly = RunShell(dir, AsUnprivileged() + BinaryPath.string() + " x.obj");
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    EXPECT_EQ(readOnly.exitStatus, 1);
    // One text for all the lines, so that both failures must be reported, in this order and with
    // nothing in between, before the closing line.
    EXPECT_NE(
        readOnly.out.find("Sorry... Can't write to 'x.inc'\nSorry... Can't write to 'xt.inc'\n\nComplete!\n"),
        std::string::npos)
        << readOnly.out;
    EXPECT_FALSE(Exists("x.inc"));
}
