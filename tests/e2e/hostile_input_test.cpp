// Inputs and limits that earlier builds mishandled: each gets what a user expects, and the rest
// of the run goes on.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_fixture.h"

namespace {
const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
const std::string ColouredTriangle = "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\n";
} // namespace

// A continued statement on the file's last line goes on in no line: the backslash is a blank,
// with or without a line end after it, in every block layout.
TEST_F(EndToEnd, ABackslashOnTheLastLineContinuesIntoNothing)
{
    for (const std::string last : {"f 1 2 3 \\", "f 1 2 3 \\\n", "f 1 2 \\\n3 \\\n", "f 1 2 \\\r\n3\\"}) {
        for (const char* threads : {"1", "8"}) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(last) << " -j " << threads);
            Write("m.obj", Triangle + last);
            const RunResult run = Run({"-j", threads, "m.obj"});
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_FALSE(Holds(run.err, "Left out")) << run.err;
            EXPECT_EQ(PrintedFaceCounts(run.err), std::vector<long>{1});
        }
    }
}

// "\ " stands for a blank in a usemtl name as in a newmtl or library name: the face takes the
// library's material of that name.
TEST_F(EndToEnd, EscapedBlanksInMaterialNamesNameTheLibrarysMaterial)
{
    Write("m.mtl", "newmtl my mat\nKd 0 1 0\nnewmtl their\\ mat\nKd 0 0 1\n");
    Write("m.obj",
          "mtllib m.mtl\n" + Triangle + "usemtl my\\ mat\nf 1 2 3\ng b\nusemtl their mat\nf 1 2 3\n");
    const RunResult run = Run({"m.obj"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(Holds(run.err, "Dummy texture")) << run.err;
    const std::string include = Read("m.inc");
    EXPECT_TRUE(Holds(include, "texture { my_mat_texture }")) << include;
    EXPECT_TRUE(Holds(include, "texture { their_mat_texture }")) << include;
}

// The faces before any usemtl take their vertices' colours, whether or not a library defines the
// "default" material they fall back on; a library whose first line gives a placeholder of an
// object already written its properties leaves that object's colour textures declared. Both
// scenes render.
TEST_F(EndToEnd, VertexColoursSurviveTheMaterialsOfLibraries)
{
    Write("d.mtl", "newmtl default\nKd 0.5 0.5 0.5\n");
    Write("late.mtl", "Kd 1 0 0\nnewmtl other\nKd 0 0 1\n");
    Write("d.obj", "mtllib d.mtl\n" + ColouredTriangle + "f 1 2 3\n");
    Write("late.obj",
          ColouredTriangle + "g a\nusemtl skin\nf 1 2 3\ng b\nmtllib late.mtl\nusemtl skin\nf 3 2 1\n");
    for (const char* stem : {"d", "late"}) {
        SCOPED_TRACE(stem);
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-uv"}}) {
            std::vector<std::string> arguments = options;
            arguments.push_back(std::string(stem) + ".obj");
            ASSERT_EQ(Run(arguments).exitStatus, 0);
            const std::string include = Read(std::string(stem) + ".inc");
            const std::string textures = Read(std::string(stem) + "t.inc");
            EXPECT_TRUE(Holds(include, "vc1_texture")) << include;
            EXPECT_TRUE(Holds(textures, "#declare vc1_texture =")) << textures;
            if (!CanRender()) return;
            const RunResult render = RenderWithPovray(dir, std::string(stem) + ".pov", "r.png", 32, 24);
            EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
        }
    }
}

// A model far from the origin, or one point, gets a camera that stands apart from where it
// looks, as POV-Ray reads the numbers: every scene parses.
TEST_F(EndToEnd, EveryScenePartsTheCameraFromWhereItLooks)
{
    for (const char* z : {"0", "1e17", "-1e17", "3e60", "1.7e308", "-1.7e308"}) {
        SCOPED_TRACE(z);
        const std::string v = std::string("v 0 0 ") + z + "\n";
        Write("m.obj", v + v + v + "f 1 2 3\n");
        ASSERT_EQ(Run({"-q", "m.obj"}).exitStatus, 0);
        const std::string scene = Read("m.pov");
        const auto location = scene.find("location ");
        const auto lookAt = scene.find("look_at  ");
        ASSERT_NE(lookAt, std::string::npos);
        EXPECT_NE(scene.substr(location + 9, scene.find('\n', location) - location - 9),
                  scene.substr(lookAt + 9, scene.find('\n', lookAt) - lookAt - 9));
        if (!CanRender()) return;
        const RunResult render = RenderWithPovray(dir, "m.pov", "m.png", 16, 12);
        EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
        EXPECT_FALSE(Holds(render.err, "Parse Error")) << Tail(render.err);
    }
}

// A library that states no size yet gives text without end (a file of the kernel's) is no
// library: the run does not read it until memory runs out.
TEST_F(EndToEnd, ALibraryOfNoStatedSizeIsUnreadable)
{
    Write("m.obj", "mtllib /proc/self/pagemap\n" + Triangle + "f 1 2 3\n");
    const RunResult run = Run({"-q", "m.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(Holds(run.err, "Material library '/proc/self/pagemap' not found\n")) << run.err;
    EXPECT_TRUE(Exists("m.inc"));
}

// A write past the file-size limit (ulimit -f) is a write error of that file: "Can't write", its
// temporary files gone, and the next file converted.
TEST_F(EndToEnd, AFileSizeLimitFailsOneFileAndTheNextGoesOn)
{
    std::string big = "g a\n";
    for (int k = 0; k < 60000; ++k) big += "v " + std::to_string(k) + " 0.5 0.25\n";
    for (int k = 1; k + 2 <= 60000; k += 3)
        big += "f " + std::to_string(k) + " " + std::to_string(k + 1) + " " + std::to_string(k + 2) + "\n";
    Write("big.obj", big);
    Write("small.obj", Triangle + "f 1 2 3\n");
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        for (const char* name : {"big.inc", "bigu.udo", "small.inc"}) std::filesystem::remove(dir / name);
        const RunResult run =
            RunShell(dir, std::string("ulimit -f 1024; exec ") + ShellQuoted(BinaryPath.string()) +
                              " -q -j " + threads + " big.obj small.obj");
        EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
        EXPECT_TRUE(Holds(run.out, "big.obj: Sorry... Can't write to 'big")) << run.out;
        EXPECT_TRUE(Exists("small.inc"));
        EXPECT_TRUE(Holds(run.err, "1 of 2 files failed: big.obj\n")) << run.err;
        for (const std::string& name : FilesIn(dir))
            EXPECT_TRUE(name.find(".inc.") == std::string::npos && name.find(".udo.") == std::string::npos &&
                        name.find(".pov.") == std::string::npos)
                << name;
    }
}

// The UDO file lists a face's outline whatever its triangles: for an L cut by ears, the edges
// between its consecutive corners, as for a fan, and never a diagonal.
TEST_F(EndToEnd, TheOutlineOfAPolygonCutByEarsIsItsUdoEdges)
{
    const std::string l = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\n";
    for (const std::string face : {"f 1 2 3 4 5 6\n", "f -6 -5 -4 -3 -2 -1\n", "f 3 4 5 6 1 2\nf 1 2 3\n"}) {
        for (const char* threads : {"1", "8"}) {
            SCOPED_TRACE(testing::Message() << face << " -j " << threads);
            Write("m.obj", l + face);
            ASSERT_EQ(Run({"-q", "-j", threads, "m.obj"}).exitStatus, 0);
            const std::string udo = Read("mu.udo");
            const std::string edges = udo.substr(udo.find(":Edges]\n") + 8);
            EXPECT_EQ(edges,
                      face[2] == '3' ? "6\n2 3\n3 4\n4 5\n5 0\n0 1\n1 2\n" : "5\n0 1\n1 2\n2 3\n3 4\n4 5\n");
        }
    }
}

namespace {
// A small ext4 file system of the test's own, mounted in folder; it is gone with the guard.
struct MountedFileSystem {
    std::filesystem::path folder;
    bool mounted = false;
    ~MountedFileSystem()
    {
        if (mounted) RunShell(folder.parent_path(), "umount " + ShellQuoted(folder.string()));
    }
};
} // namespace

// Room reserved ahead of an output's text and not yet written is room the other outputs cannot
// have: outputs that fit the disk, with 2 MiB to spare, are written whole with any threads.
TEST_F(EndToEnd, OutputsThatFitTheDiskAreWrittenWhole)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system of the test's own needs root";
    std::string obj;
    constexpr int Side = 300;
    for (int k = 0; k < Side * Side; ++k)
        obj += "v " + std::to_string(k % Side) + ".125 " + std::to_string(k * 7 % 13) + ".5 " +
               std::to_string(k / Side) + ".25\nvn 0 1 0\n";
    for (int r = 0; r + 1 < Side; ++r)
        for (int c = 0; c + 1 < Side; ++c) {
            const std::string a = std::to_string(r * Side + c + 1), b = std::to_string(r * Side + c + 2),
                              d = std::to_string((r + 1) * Side + c + 1);
            obj += "f " + a + "//" + a + " " + b + "//" + b + " " + d + "//" + d + "\n";
        }
    Write("m.obj", obj);
    // the same command line in a folder of the disk and in one beside it
    std::filesystem::create_directory(dir / "probe");
    ASSERT_EQ(RunMeshferry(dir / "probe", {"-q", "-o", "o", "../m.obj"}).exitStatus, 0);
    const std::filesystem::path probe = dir / "probe" / "o";
    std::uintmax_t total = 0;
    for (const std::string& name : FilesIn(probe)) total += std::filesystem::file_size(probe / name);
    MountedFileSystem disk{dir / "mnt"};
    std::filesystem::create_directory(disk.folder);
    const RunResult made =
        RunShell(dir, "truncate -s " + std::to_string(total / 1000000 + 40) +
                          "M fs.img && mkfs.ext4 -q -m 0 -F fs.img && mount -o loop fs.img mnt");
    if (made.exitStatus != 0) GTEST_SKIP() << "no loop mount here: " << made.err;
    disk.mounted = true;
    const std::uintmax_t free = std::filesystem::space(disk.folder).available;
    ASSERT_GT(free, total + (2u << 20));
    ASSERT_EQ(
        RunShell(dir, "fallocate -l " + std::to_string(free - total - (2u << 20)) + " mnt/filler").exitStatus,
        0);
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        std::filesystem::remove_all(disk.folder / "o");
        const RunResult run = RunMeshferry(disk.folder, {"-q", "-j", threads, "-o", "o", "../m.obj"});
        EXPECT_EQ(run.exitStatus, 0) << run.out;
        for (const std::string& name : FilesIn(probe))
            EXPECT_TRUE(ReadWhole(disk.folder / "o" / name) == ReadWhole(probe / name)) << name;
    }
}
