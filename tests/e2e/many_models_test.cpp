// The README's recipes for converting many models at once, run as written (the binary of this
// build in place of the installed one) over a folder of models, one of which cannot be converted.
#include <cstdlib>
#include <fstream>

#include "e2e_fixture.h"

namespace {
// The README line that starts with start (after its indent), as written.
std::string RecipeLine(const std::string& start)
{
    std::ifstream readme(MESHFERRY_README);
    for (std::string line; std::getline(readme, line);)
        if (line.rfind("    " + start, 0) == 0) return line.substr(4);
    return "";
}

// line with its command "meshferry " as the binary of this build.
std::string WithThisBuild(std::string line)
{
    const std::size_t at = line.find("meshferry -q");
    if (at != std::string::npos) line.replace(at, 9, ShellQuoted(BinaryPath.string()));
    return line;
}
} // namespace

class ManyModels : public EndToEnd {
  protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        std::filesystem::create_directories(dir / "models" / "sub");
        Write("models/one.obj", triangle + "f 1 2 3\n");
        Write("models/two.obj", "mtllib two.mtl\n" + triangle + "usemtl red\nf 1 2 3\n");
        Write("models/two.mtl", "newmtl red\nKd 1 0 0\n");
        Write("models/sub/three.obj", triangle + "f 3 2 1\n");
        // a folder where bad's mesh include should go: its conversion fails
        Write("models/bad.obj", triangle + "f 1 2 3\n");
        std::filesystem::create_directory(dir / "models" / "bad.inc");
    }
    void ExpectConverted(const std::vector<std::string>& bases)
    {
        for (const std::string& base : bases) {
            SCOPED_TRACE(base);
            EXPECT_TRUE(Holds(Read(base + ".inc"), "#declare poser_object"));
            EXPECT_TRUE(Exists(base + "t.inc"));
            EXPECT_TRUE(Holds(Read(base + "u.udo"), "[object_1:Vertices]"));
            EXPECT_TRUE(Holds(Read(base + ".pov"), "object { poser_object"));
        }
        EXPECT_TRUE(Holds(Read("models/twot.inc"), "#declare red_texture"));
        EXPECT_FALSE(Exists("models/badu.udo"));
    }
};

TEST_F(ManyModels, EveryModelUnderAFolderOnEveryCore)
{
    const std::string recipe = RecipeLine("find models -name '*.obj'");
    ASSERT_NE(recipe, "") << "the README lost its find recipe";
    const RunResult run = RunShell(dir, WithThisBuild(recipe));
    EXPECT_EQ(run.exitStatus, 123) << run.out << run.err; // xargs: a conversion failed
    EXPECT_TRUE(Holds(run.out, "models/bad.obj: Sorry... Can't write to 'models/bad.inc'")) << run.out;
    ExpectConverted({"models/one", "models/two", "models/sub/three"});
}

TEST_F(ManyModels, GnuParallel)
{
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) {
        if (PovrayRequired()) FAIL() << "GNU parallel must be on PATH";
        GTEST_SKIP() << "GNU parallel not on PATH";
    }
    const std::string recipe = RecipeLine("parallel meshferry");
    ASSERT_NE(recipe, "") << "the README lost its parallel recipe";
    const RunResult run = RunShell(dir, WithThisBuild(recipe) + " </dev/null");
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err; // one conversion failed
    EXPECT_TRUE(Holds(run.out, "models/bad.obj: Sorry... Can't write to 'models/bad.inc'")) << run.out;
    ExpectConverted({"models/one", "models/two"});
    EXPECT_FALSE(Exists("models/sub/three.inc")); // models/*.obj: the folder itself
}

// The log of a batch of twenty models with -q, by both recipes: exactly the warning and Sorry
// lines, each naming its model, and the statuses the README gives.
TEST_F(EndToEnd, ABatchLogNamesTheModelOfEachLine)
{
    std::filesystem::create_directory(dir / "models");
    for (int k = 0; k < 18; ++k)
        Write("models/m" + std::to_string(k) + ".obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Write("models/lost.obj", "mtllib lost.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::filesystem::create_symlink("nowhere.obj", dir / "models" / "broken.obj");
    const std::string expected = "models/broken.obj: Sorry... Can't read 'models/broken.obj'\n"
                                 "models/lost.obj: Material library 'lost.mtl' not found\n";
    struct Recipe {
        const char* start;
        int status;
    };
    for (const Recipe& recipe : {Recipe{"find models -name '*.obj'", 123}, Recipe{"parallel meshferry", 1}}) {
        SCOPED_TRACE(recipe.start);
        if (std::string(recipe.start).rfind("parallel", 0) == 0 &&
            std::system("command -v parallel >/dev/null 2>&1") != 0) {
            if (PovrayRequired()) FAIL() << "GNU parallel must be on PATH";
            continue;
        }
        const std::string line = RecipeLine(recipe.start);
        ASSERT_NE(line, "");
        const RunResult run = RunShell(dir, "(" + WithThisBuild(line) + ") >log 2>&1 </dev/null; echo $?");
        EXPECT_EQ(run.out, std::to_string(recipe.status) + "\n");
        EXPECT_EQ(RunShell(dir, "LC_ALL=C sort log").out, expected);
        EXPECT_TRUE(Exists("models/m17.pov"));
    }
}
