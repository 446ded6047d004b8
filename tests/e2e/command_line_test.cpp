// The command line people expect: help, version, quiet runs, an output folder, installing.
#include <fstream>
#include <set>
#include <thread>

#include "e2e_fixture.h"

namespace {
// Vertices only, so callers add the faces. It has to come before any other vertex of a model,
// because the faces that follow name its corners as 1, 2 and 3.
const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// The options that --help lists: the words of its option lines that start with "-".
std::set<std::string> ListedOptions(const std::string& usage)
{
    std::set<std::string> options;
    // An option line is indented by exactly two spaces. Group 1 takes the first spelling and group
    // 3 a second one after a comma, so "-o, --output" gives both. The class has no "=", which cuts
    // "-sm=DEGREES" to "-sm". The expression needs a name of its own because the iterator keeps a
    // pointer to it.
    const std::regex line("\n  (-[-a-z]+)(, (-[-a-z]+))?");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), line); it != std::sregex_iterator();
         ++it) {
        options.insert((*it)[1]);
        // An unmatched group converts to an empty string, which would otherwise land in the set as
        // an option.
        if ((*it)[3].matched) options.insert((*it)[3]);
    }
    return options;
}
} // namespace

TEST_F(EndToEnd, HelpAndVersionPrintAndConvertNothing)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* out; // what standard output must start with
    };
    // The version macro must be a string literal, as it is joined with its neighbours at compile
    // time. The cases with x.obj show that help and version win over a file argument standing
    // before them.
    const Case cases[] = {{{"--help"}, "Usage: meshferry [OPTION]... FILE[.obj]...\n"},
                          {{"-h"}, "Usage: meshferry"},
                          {{"-uv", "x.obj", "--help"}, "Usage: meshferry"},
                          {{"--version"}, "meshferry " MESHFERRY_VERSION "\n"},
                          {{"x.obj", "--version"}, "meshferry " MESHFERRY_VERSION "\n"}};
    // The file has to exist and be convertible, or the missing x.inc below would prove nothing.
    Write("x.obj", Triangle + "f 1 2 3\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out.rfind(c.out, 0), 0U) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(Exists("x.inc"));
    }
    // The loop compares only the start of the output; this checks that nothing follows the version
    // line.
    EXPECT_EQ(Run({"--version"}).out, "meshferry " MESHFERRY_VERSION "\n");
    const std::string usage = Run({"--help"}).out;
    for (const char* part : {"FILE.inc", "FILEt.inc", "FILEu.udo", "FILE.pov", "Example: meshferry"})
        EXPECT_TRUE(Holds(usage, part)) << part;
}

TEST_F(EndToEnd, WithoutAFileArgumentTheUsageGoesToStandardError)
{
    // The first element spells out its type because the element type of the list is deduced from
    // it; the bare braces after it cannot supply one.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-uv", "-ct"}, {"-q"}, {"-o", "out"}, {"--output=out"}}) {
        SCOPED_TRACE(arguments.size());
        const RunResult run = Run(arguments);
        // Status 2 stands for a command line that was refused, while a conversion that fails gives
        // 1.
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("Usage: meshferry", 0), 0U) << run.err;
        // The folder named by -o must not be made when there is nothing to put into it.
        EXPECT_FALSE(Exists("out"));
    }
}

// A mistyped option is refused before anything is converted, wherever it stands; a word like an
// option that names a file is a file argument.
TEST_F(EndToEnd, MistypedOptionsAreRefusedBeforeAnyConversion)
{
    // The text begins with the quote that closes the refused word, so each case adds only the word
    // itself.
    const std::string angle = "' is no smoothing angle: -sm=DEGREES takes DEGREES above 0 and up to 180 "
                              "(see --help)\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Options are matched in exact letter case, unlike the .obj extension, so "-UV" is refused. In
    // the last case two words are wrong, and only the first of them is reported.
    const Case cases[] = {
        {{"-zz", "x.obj"}, "Sorry... '-zz' is neither an option nor a file (see --help)\n"},
        {{"x.obj", "-uvv"}, "Sorry... '-uvv' is neither an option nor a file (see --help)\n"},
        {{"x.obj", "-UV"}, "Sorry... '-UV' is neither an option nor a file (see --help)\n"},
        {{"-", "x.obj"}, "Sorry... '-' is neither an option nor a file (see --help)\n"},
        {{"-sm=0", "x.obj"}, "Sorry... '-sm=0" + angle},
        {{"-sm=abc", "x.obj"}, "Sorry... '-sm=abc" + angle},
        {{"-sm=360", "x.obj"}, "Sorry... '-sm=360" + angle},
        {{"-sm=", "x.obj"}, "Sorry... '-sm=" + angle},
        {{"-sm=-5", "x.obj"}, "Sorry... '-sm=-5" + angle},
        {{"-zz", "-sm=0", "x.obj"}, "Sorry... '-zz' is neither an option nor a file (see --help)\n"}};
    Write("x.obj", Triangle + "f 1 2 3\n");
    std::filesystem::create_directory(dir / "-zz.obj"); // a folder of that name is no file argument
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(Exists("x.inc"));
    }
    for (const char* name : {"-x.obj", "-sm=0.obj"}) {
        SCOPED_TRACE(name);
        Write(name, Triangle + "f 1 2 3\n");
        // Cuts the four characters of ".obj", so "-sm=0.obj" gives "-sm=0". That word was refused
        // above as an angle; now that a file of that name exists, it must be taken as a file
        // argument.
        const std::string word = std::string(name).substr(0, std::string(name).size() - 4);
        const RunResult run = Run({"-q", word});
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        EXPECT_TRUE(Exists(word + ".inc"));
    }
}

TEST_F(EndToEnd, QuietLeavesOnlyWarningsOnStandardError)
{
    // The model has four vertices in the end, so corner 9 is missing from the whole file and its
    // face is left out. The missing library gives the second warning.
    Write("q.obj",
          "mtllib gone.mtl\n" + Triangle + "g one\nusemtl skin\nf 1 2 3\nf 1 2 9\nv 1 1 1\ng two\nf 1 2 3\n");
    const RunResult loud = Run({"q.obj"});
    // Shows that this model brings out each of these notes, without which their absence in the
    // quiet run would mean nothing.
    for (const char* note :
         {"Current group", "Current object finished", "Printing object", "Textures used", "Dummy texture"})
        EXPECT_TRUE(Holds(loud.err, note)) << note;
    // a batch's log: no banner, no Complete!, each warning naming its model
    const RunResult quiet = Run({"-q", "q.obj"});
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.out, "");
    // The whole text is compared, so a note that slips through -q fails the test as surely as a
    // lost warning.
    EXPECT_EQ(quiet.err,
              "q.obj: Material library 'gone.mtl' not found\n"
              "q.obj: Left out 1 faces of object one: a corner names a vertex that the file does not have\n");
    EXPECT_EQ(Run({"--quiet", "q.obj"}).err, quiet.err);
    // the progress figure only on a terminal: standard error is a pipe here
    EXPECT_FALSE(Holds(loud.err, "Reading")) << loud.err;
    EXPECT_FALSE(Holds(loud.err, "\r"));
    EXPECT_TRUE(Holds(RunOnTerminal({"q.obj"}).err, "Reading  100% Complete\r"));
    const RunResult quietUv = Run({"-q", "-uv", "q.obj"}); // sticky, and in both dialects
    EXPECT_FALSE(Holds(quietUv.err, "Reading") || Holds(quietUv.err, "Current") ||
                 Holds(quietUv.err, "Dummy"));
}

TEST_F(EndToEnd, OutputFolderTakesTheOutputsOfTheLaterArguments)
{
    // Only the folder of the inputs is made here; scenes/new, with both its levels, and other are
    // left for the program to create.
    std::filesystem::create_directory(dir / "models");
    Write("models/chair.obj", "mtllib chair.mtl\n" + Triangle + "usemtl oak\nf 1 2 3\n");
    Write("models/chair.mtl", "newmtl oak\nKd 0.6 0.4 0.2\n");
    Write("table.obj", Triangle + "f 1 2 3\n");
    Write("lamp.obj", Triangle + "f 1 2 3\n");
    // A second -o replaces the first for the arguments after it, so lamp.obj goes to other while
    // the two before it go to scenes/new.
    const RunResult run =
        Run({"-uv", "-o", "scenes/new", "models/chair.obj", "table.obj", "-o", "other", "lamp.obj"});
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    for (const char* name : {"chair", "table"})
        for (const char* tail : {".inc", "t.inc", "u.udo", ".pov"})
            EXPECT_TRUE(Exists(std::string("scenes/new/") + name + tail)) << name << tail;
    EXPECT_TRUE(Exists("other/lamp.pov"));
    EXPECT_FALSE(Exists("models/chair.inc") || Exists("table.inc") || Exists("scenes/new/lamp.inc"));
    EXPECT_TRUE(Holds(Read("scenes/new/chairt.inc"), "#declare oak_texture")); // library beside the OBJ
    // the outputs name each other from their own folder, where the scene renders
    EXPECT_TRUE(Holds(Read("scenes/new/chair.inc"), "#include \"chairt.inc\""));
    EXPECT_TRUE(Holds(Read("scenes/new/chair.pov"), "#include \"chair.inc\""));
    EXPECT_TRUE(Holds(run.out, "Source Wavefront OBJ file:   models/chair.obj\n"));
    EXPECT_TRUE(Holds(run.out, "Target POV-Ray scene:        scenes/new/chair.pov\n"));
    // a folder that cannot be made: one line for each file argument
    Write("blocked", "a file where the folder should be\n");
    // "blocked" is a plain file, so no folder can be made beneath it. This is a failure of the
    // run, not of the command line: the status is 1, and the second file is still tried after the
    // first has failed.
    const RunResult blocked = Run({"-o", "blocked/sub", "table.obj", "lamp.obj"});
    EXPECT_EQ(blocked.exitStatus, 1);
    EXPECT_TRUE(Holds(blocked.out,
                      "Sorry... Can't make the folder 'blocked/sub' for 'table.obj': Not a directory\n"
                      "Sorry... Can't make the folder 'blocked/sub' for 'lamp.obj': Not a directory\n"))
        << blocked.out;
    // Only the rendering needs POV-Ray; the checks above have already run without it.
    if (!CanRender()) return;
    // POV-Ray resolves the includes from the folder it runs in: the scene's
    const RunResult render = RenderWithPovray(dir / "scenes" / "new", "chair.pov", "chair.png", 32, 24);
    EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
    EXPECT_TRUE(Exists("scenes/new/chair.png"));
}

TEST_F(EndToEnd, EveryOptionIsDocumentedAndInstalled)
{
    const std::set<std::string> options = ListedOptions(Run({"--help"}).out);
    // The set is compared as a whole, so adding or removing an option has to be repeated here. The
    // loop below then demands it in the manual page and the README as well.
    EXPECT_EQ(options,
              (std::set<std::string>{"-uv", "-ct", "-q", "--quiet", "-sm", "-tr", "-zup", "-view", "-lines",
                                     "-o", "--output", "-j", "--jobs", "-h", "--help", "--version"}));
    const std::string man = ReadWhole(MESHFERRY_MAN_PAGE);
    const std::string readme = ReadWhole(MESHFERRY_README);
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        std::string troff; // the man page writes a dash as \-
        // "--quiet" becomes "\-\-quiet". Both branches build a std::string, as the conditional
        // needs one common type.
        for (const char c : option) troff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(Holds(man, troff));
        // The closing backtick is left out of the search so that a value may follow the option, as
        // in "-sm=".
        EXPECT_TRUE(Holds(readme, "`" + option));
    }
    // Installs from the finished build tree. The relative prefix is resolved from the folder the
    // command runs in, so the files land in the test's own directory.
    const RunResult install =
        RunShell(dir, "cmake --install '" + std::string(MESHFERRY_BUILD_DIR) + "' --prefix prefix");
    // Everything below reads the installed tree, so there is no point in going on without it.
    ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;
    EXPECT_TRUE(Exists("prefix/bin/meshferry"));
    EXPECT_TRUE(Exists("prefix/share/man/man1/meshferry.1.gz")); // compressed, as Debian keeps them
    EXPECT_TRUE(Exists("prefix/share/doc/meshferry/copyright"));
    EXPECT_TRUE(Exists("prefix/share/doc/meshferry/changelog.Debian.gz"));
    EXPECT_TRUE(Exists("prefix/share/bash-completion/completions/meshferry"));
    EXPECT_EQ(RunShell(dir, "prefix/bin/meshferry --version").out, "meshferry " MESHFERRY_VERSION "\n");
    // The command is found only where man is installed; elsewhere the rendering check is left out.
    if (std::system("command -v man >/dev/null 2>&1") == 0) {
        // With -l, man formats the given file instead of looking up an installed page by name,
        // which could be a different copy.
        const RunResult rendered = RunShell(dir, "man -l prefix/share/man/man1/meshferry.1.gz | cat");
        EXPECT_EQ(rendered.exitStatus, 0);
        EXPECT_TRUE(Holds(rendered.out, "meshferry - convert Wavefront OBJ models")) << rendered.out;
    }
}

// The bash completion: options from their first letters, and for file arguments OBJ files and
// folders, in any letter case of the extension.
TEST_F(EndToEnd, BashCompletesOptionsAndObjFiles)
{
    Write("chair.obj", "");
    Write("TABLE.OBJ", "");
    Write("notes.txt", "");
    std::filesystem::create_directory(dir / "models");
    // Plays the part of the shell's completion: words is the command line as bash array elements,
    // and current is the index of the word under the cursor, counting the command as 0. The
    // function leaves its proposals in COMPREPLY. The closing complete -p prints how the function
    // is registered, so that line ends each result.
    const auto complete = [&](const std::string& words, int current) {
        const std::string script = "source " + ShellQuoted(MESHFERRY_COMPLETION) + "; COMP_WORDS=(" + words +
                                   "); COMP_CWORD=" + std::to_string(current) +
                                   "; _meshferry; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort; "
                                   "complete -p meshferry";
        // Arrays and completion belong to bash, so it is started by name. The script is quoted
        // once more to pass through the outer shell as one word.
        const RunResult run = RunShell(dir, "bash -c " + ShellQuoted(script));
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return run.out;
    };
    EXPECT_EQ(complete("meshferry -u", 1), "-uv\ncomplete -F _meshferry meshferry\n");
    EXPECT_TRUE(Holds(complete("meshferry --q", 1), "--quiet\n"));
    // The empty quotes are a word not yet begun. In the C locale capitals sort before small
    // letters, which puts TABLE.OBJ first; notes.txt must not be offered.
    EXPECT_EQ(complete("meshferry -uv ''", 2),
              "TABLE.OBJ\nchair.obj\nmodels\ncomplete -F _meshferry meshferry\n");
    // After -o only folders fit, so the OBJ files are left out.
    EXPECT_EQ(complete("meshferry -o ''", 2), "models\ncomplete -F _meshferry meshferry\n");
}

// Refused before any conversion, nothing written: an option after the last file, and -o
// without a folder; long forms act as the short ones.
TEST_F(EndToEnd, OptionsAfterTheLastFileAndLongFormsAreRead)
{
    Write("x.obj", Triangle + "f 1 2 3\n");
    const std::string follows =
        "' follows the last file and acts on no file (options act on the files after them) "
        "(see --help)\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Each trailing option gets a line of its own, but the folder after -o belongs to its option
    // and gets none. A trailing -o without a folder is reported for the missing value, not for its
    // place.
    const Case cases[] = {
        {{"x.obj", "-uv"}, "Sorry... '-uv" + follows},
        {{"x.obj", "-o", "elsewhere"}, "Sorry... '-o" + follows},
        {{"x.obj", "--quiet", "-ct"}, "Sorry... '--quiet" + follows + "Sorry... '-ct" + follows},
        {{"x.obj", "-o"}, "Sorry... '-o' needs a folder after it (see --help)\n"},
        {{"-j", "2", "x.obj", "--output"}, "Sorry... '--output' needs a folder after it (see --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(Exists("x.inc") || Exists("elsewhere"));
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--output", "out", "--jobs", "2", "--quiet", "x.obj"},
          {"--output=out", "--jobs=2", "--quiet", "x.obj"}}) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        // The second spelling writes to the same folder, so the first round's output has to go, or
        // the check for out/x.inc could pass on the old file.
        std::filesystem::remove_all(dir / "out");
        const RunResult run = Run(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, ""); // --quiet
        EXPECT_TRUE(Exists("out/x.inc"));
    }
}

// The default -j is the CPUs the process may run on: under taskset with two CPUs it uses as many
// threads as -j 2 (the most seen in /proc while it converts).
TEST_F(EndToEnd, DefaultThreadsFollowTheCpuAffinity)
{
    // hardware_concurrency returns 0 where the number is not known, and the test is then skipped
    // too.
    if (std::thread::hardware_concurrency() < 4) GTEST_SKIP() << "needs 4 CPUs to tell 2 from all";
    // 400 objects of 1 682 triangles: long enough a conversion to be seen in /proc
    std::string big;
    for (int object = 0; object < 400; ++object) {
        big += "g part" + std::to_string(object) + "\n";
        for (int i = 0; i < 900; ++i)
            big += "v " + std::to_string(i % 30) + " " + std::to_string(i / 30) + " " +
                   std::to_string(object) + "\n";
        for (int i = 0; i < 29 * 29; ++i) {
            // Negative numbers count back from the latest vertex, so -900 is the first of this
            // object's 30 by 30 grid, and the faces must follow their own 900 vertices directly.
            // The first square has a = -900. The last, i = 840, has 28 + 28 * 30 - 900 = -32, and
            // its far corner a + 31 is -1, the last vertex.
            const int a = i % 29 + (i / 29) * 30 - 900;
            big +=
                "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 31) + "\n";
            big +=
                "f " + std::to_string(a) + " " + std::to_string(a + 31) + " " + std::to_string(a + 30) + "\n";
        }
    }
    Write("big.obj", big);
    // Starts the command in the background and polls its thread count until kill -0 finds the
    // process gone. The count may come back empty if the process ends between the two steps, hence
    // the default of 0. With -q the program prints nothing on standard output, so the echoed
    // number is all that stoi gets.
    const auto mostThreads = [&](const std::string& command) {
        const RunResult run =
            RunShell(dir, command + " -q big.obj & pid=$!; most=0; while kill -0 $pid 2>/dev/null; do "
                                    "n=$(awk '/^Threads:/ {print $2}' /proc/$pid/status 2>/dev/null); "
                                    "[ \"${n:-0}\" -gt \"$most\" ] && most=$n; done; wait $pid; echo $most");
        return std::stoi(run.out);
    };
    const std::string binary = ShellQuoted(BinaryPath.string());
    // taskset replaces itself with the program, so the process watched is the converter. This run
    // is the yardstick, which keeps the test independent of whether the main thread counts among
    // the two.
    const int two = mostThreads("taskset -c 0,1 " + binary + " -j 2");
    const int byAffinity = mostThreads("taskset -c 0,1 " + binary);
    const int all = mostThreads(binary);
    EXPECT_EQ(byAffinity, two);
    // Without this, a program that used two threads whatever the CPUs would pass as well.
    EXPECT_GT(all, two);
}
