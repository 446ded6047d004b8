// Hostile names, growth and lost outputs: every input gets a complete, safe result.
#include <sys/stat.h>

#include "e2e_fixture.h"

namespace {
// Runs the converter on hard names, clashing outputs, tight limits and very large inputs, then
// checks its exit status, both output streams and the files left behind. A test writes its inputs
// into the fixture's folder dir and starts the binary through Run or RunMeshferry, or through
// RunShell where the shell must set a redirection, a memory limit or a timeout. The generated
// files are then read back and compared as text. Two tests also render the result, after their
// text checks, so those checks count even where POV-Ray is absent. Triangle gives three vertices
// and no face; where it is repeated in one file, faces use the relative indices -3 -2 -1.
const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

} // namespace

// The literal with \x7f is split in two because a hex escape takes in every hex digit that
// follows, and the b would become part of it.
TEST_F(EndToEnd, BaseNamesWithControlBytesAreRefused)
{
    // a line feed would end the scene's "// File:" comment and run the rest of the name as code
    for (const std::string base : {"a\nb", "a\rb", "a\x1b[2Jb",
                                   "a\x7f"
                                   "b",
                                   "a\tb",
                                   // no POV-Ray string can name a backslash before a quote
                                   "q\\\"x", "q\\\"", "\\\"x"}) {
        // PrintToString escapes the control bytes, so a failing case does not send them raw to the
        // terminal of whoever runs the test.
        SCOPED_TRACE(testing::PrintToString(base));
        const std::filesystem::path sub = dir / "case";
        // The folder starts empty for each base: a file left by the case before would spoil the
        // exact listing at the end of the loop.
        std::filesystem::remove_all(sub);
        std::filesystem::create_directory(sub);
        WriteWhole(sub / (base + ".obj"), Triangle + "f 1 2 3\n");
        const RunResult run = RunMeshferry(sub, {base + ".obj"});
        EXPECT_EQ(run.exitStatus, 1);
        std::string shown = base;
        // The message shows one ? for each control byte, so a, ESC, [2Jb becomes a?[2Jb, while
        // backslashes and quotes stay. The cast matters where char is signed: bytes from 0x80 up
        // would be negative there and pass as control bytes.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        // The whole of standard output is compared, so a conversion banner before the refusal
        // would fail too. The closing Complete! still comes, even though the only argument was
        // refused.
        EXPECT_EQ(run.out, "Sorry... Can't convert '" + shown +
                               "': POV-Ray cannot include a file of that name\n\nComplete!\n");
        EXPECT_EQ(FilesIn(sub), std::vector<std::string>{base + ".obj"}); // nothing written
    }
}

// An output folder is part of the names the includes give.
TEST_F(EndToEnd, AnOutputFolderWithABackslashBeforeAQuoteIsRefused)
{
    Write("m.obj", Triangle + "f 1 2 3\n");
    // The escaped literal is the folder out\"put. The base name m has nothing wrong with it, so
    // the refusal has to come from the joined name out\"put/m, the one the message quotes.
    const RunResult run = Run({"-o", "out\\\"put", "m.obj"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Holds(run.out, "Sorry... Can't convert 'out\\\"put/m': POV-Ray cannot include a file of "
                               "that name\n"))
        << run.out;
    EXPECT_FALSE(Exists("out\\\"put/m.inc"));
}

// A backslash anywhere else is read by POV-Ray as it stands.
TEST_F(EndToEnd, OtherBackslashesInTheBaseNameRender)
{
    Write("b\\x.obj", Triangle + "f 1 2 3\n");
    const RunResult run = Run({"b\\x.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(Read("b\\x.inc").rfind("#include \"b\\xt.inc\"\n\n", 0), 0U);
    if (!CanRender()) return;
    std::filesystem::copy_file(dir / "b\\x.pov", dir / "render.pov");
    const RunResult render = RenderWithPovray(dir, "render.pov", "render.png", 32, 24);
    EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
    EXPECT_FALSE(Holds(render.out + render.err, "Warning:")) << Tail(render.err);
}

TEST_F(EndToEnd, AQuoteInTheBaseNameStaysInsideItsIncludeStrings)
{
    Write("q\"x.obj", "mtllib q.mtl\n" + Triangle + "usemtl skin\nf 1 2 3\n");
    Write("q.mtl", "newmtl skin\nKd 1 0 0\n");
    const RunResult run = Run({"q\"x.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(Read("q\"x.inc").rfind("#include \"q\\\"xt.inc\"\n\n", 0), 0U);
    EXPECT_TRUE(Holds(Read("q\"x.pov"), "\n#include \"q\\\"x.inc\"\n"));
    EXPECT_TRUE(Holds(Read("q\"x.pov"), "// File: q\"x.pov\n"));
    if (!CanRender()) return;
    std::filesystem::copy_file(dir / "q\"x.pov", dir / "render.pov");
    const RunResult render = RenderWithPovray(dir, "render.pov", "render.png", 32, 24);
    EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
}

TEST_F(EndToEnd, NamesPovRayCannotOpenConvertWithAWarning)
{
    // Each folder name has 120 characters, short enough for the file system to create. The path is
    // what grows too long: 120 + 1 + 120 + 1 + 20 = 262 characters before any extension, over the
    // 255 of the warning.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
    std::filesystem::create_directories(dir / deep);
    struct Case {
        std::string base;
        const char* warning;
    };
    const Case cases[] = {
        {"mod\xC3\xA8le",
         "Warning: POV-Ray 3.7 cannot open the files of 'mod\xC3\xA8le': the name holds non-ASCII bytes\n"},
        {deep + "/" + std::string(20, 'm'), "their names are longer than 255 characters\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.substr(0, 20));
        Write(c.base + ".obj", Triangle + "f 1 2 3\n");
        const RunResult run = Run({c.base + ".obj"});
        // Such a name is only warned about: the exit status stays 0 and the outputs are written in
        // full, unlike the refused names above.
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(Holds(run.err, c.warning)) << run.err;
        EXPECT_TRUE(Exists(c.base + ".pov") && Exists(c.base + "t.inc"));
    }
}

TEST_F(EndToEnd, ControlBytesOfNamesFromFilesNeverReachTheTerminal)
{
    // Three kinds of name carry control bytes here: a library, a colour image and a bump image.
    // They reach the user through different messages, so each is checked on its own below. ESC [2J
    // would clear a terminal, and ESC ]0; up to BEL would set its title.
    Write("t.obj", "mtllib t.mtl\nmtllib gone\x1b]0;x\x07.mtl\n" + Triangle + "usemtl skin\nf 1 2 3\n");
    Write("t.mtl", "newmtl skin\nmap_Kd \x1b[2Jwood\x08.png\nmap_Bump b\x1b.psd\n");
    const RunResult run = Run({"-uv", "t.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    // The search covers the whole of both streams, so ESC may not slip through in any other
    // message either; the checks after it fix the replacement, one ? for each byte.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_TRUE(Holds(run.out, "Make sure ?[2Jwood?.png is in your POV path!\n"))
        << run.out; // CR ends the line
    EXPECT_TRUE(Holds(run.out, "Convert b?.psd to PNG format")) << run.out;
    EXPECT_TRUE(Holds(run.err, "Material library 'gone?]0;x?.mtl' not found\n")) << run.err;
}

// car.obj's texture include is cart.obj's mesh include: whichever comes first keeps its file, in
// every order and through any spelling of the output folder.
TEST_F(EndToEnd, AnOutputOfAnEarlierConversionInAnotherRoleIsNotOverwritten)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* refusal; // the line on standard output
        const char* cartInc; // the file cart.inc that stands, and a line it holds
        const char* cartIncHolds;
        const char* notWritten; // an output of the refused argument
        int carBanners;         // conversions of car
    };
    const Case cases[] = {
        {{"car.obj", "cart.obj"},
         "Sorry... 'cart.inc' would overwrite 'texture include' of 'car'\n",
         "cart.inc",
         "#declare paint_texture",
         "cartu.udo",
         1},
        {{"cart.obj", "car.obj"},
         "Sorry... 'cart.inc' would overwrite 'mesh include' of 'cart'\n",
         "cart.inc",
         "#declare poser_object",
         "car.inc",
         0},
        // the same file twice is no conflict: the third argument converts car again
        {{"car.obj", "cart.obj", "car.obj"},
         "Sorry... 'cart.inc' would overwrite 'texture include' of 'car'\n",
         "cart.inc",
         "#declare paint_texture",
         "cartu.udo",
         2},
        {{"-o", "out", "car.obj", "-o", "./out/", "cart.obj"},
         "Sorry... './out/cart.inc' would overwrite 'texture include' of 'out/car'\n",
         "out/cart.inc",
         "#declare paint_texture",
         "out/cartu.udo",
         1},
        {{"-o", "out", "cart.obj", "-o", (dir / "out").string(), "car.obj"},
         "would overwrite 'mesh include' of 'out/cart'\n",
         "out/cart.inc",
         "#declare poser_object",
         "out/car.inc",
         0},
        // link is a second name of the folder out
        {{"-o", "out", "car.obj", "-o", "link", "cart.obj"},
         "Sorry... 'link/cart.inc' would overwrite 'texture include' of 'out/car'\n",
         "out/cart.inc",
         "#declare paint_texture",
         "out/cartu.udo",
         1},
        {{"-o", "link/", "cart.obj", "-o", "out/../out", "car.obj"},
         "Sorry... 'out/../out/cart.inc' would overwrite 'mesh include' of 'link/cart'\n",
         "out/cart.inc",
         "#declare poser_object",
         "out/car.inc",
         0},
    };
    // Every case rebuilds the folder from nothing, since a cart.inc or cartu.udo of the case
    // before would decide the checks. The absolute path among the arguments stays valid because
    // dir is made again under the same name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 2 ? c.arguments[2] + " " + c.arguments.back() : c.arguments[0]);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The two inputs leave different marks in cart.inc: paint_texture comes from the material
        // of car, poser_object from a mesh include. The text found there therefore tells which
        // conversion owns the file.
        Write("car.obj", "mtllib car.mtl\n" + Triangle + "usemtl paint\nf 1 2 3\n");
        Write("car.mtl", "newmtl paint\nKd 1 0 0\n");
        Write("cart.obj", Triangle + "f 1 2 3\n");
        std::filesystem::create_directory(dir / "out");
        // The link's target is relative and is resolved from the folder that holds the link, so
        // link/cart.inc and out/cart.inc are one file. Comparing the spelling of the paths would
        // miss that clash.
        std::filesystem::create_directory_symlink("out", dir / "link");
        const RunResult run = Run(c.arguments);
        // One refused argument makes the exit status 1, even when the others were converted.
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(Holds(run.out, c.refusal)) << run.out;
        EXPECT_TRUE(Holds(Read(c.cartInc), c.cartIncHolds));
        EXPECT_FALSE(Exists(c.notWritten));
        int banners = 0;
        // Counts the banners of car alone. The compared text has 15 or 19 characters and includes
        // the closing quote, which keeps 'cart' from counting as 'car'. With car, cart, car the
        // count is 2: the refusal in the middle does not stop the third argument.
        for (std::size_t at = run.out.find("Exporting '"); at != std::string::npos;
             at = run.out.find("Exporting '", at + 1))
            banners += run.out.compare(at, 15, "Exporting 'car'") == 0 ||
                       run.out.compare(at, 19, "Exporting 'out/car'") == 0;
        EXPECT_EQ(banners, c.carBanners);
    }
}

TEST_F(EndToEnd, ClosedPipeAndClosedStreamsCostNoOutput)
{
    // 2000 materials with an image each: more advice on standard output than a pipe holds
    std::string obj = "mtllib p.mtl\n";
    std::string mtl;
    // An advice line for one of these images has at least 78 bytes, so 2000 of them make some 156
    // 000 bytes, well over the 64 KiB that a Linux pipe usually holds. The converter must
    // therefore still be writing when the reader has gone.
    for (int k = 0; k < 2000; ++k) {
        const std::string n = std::to_string(k);
        obj += Triangle + "g part" + n + "\nusemtl skin" + n + "\nf -3 -2 -1\n";
        mtl += "newmtl skin" + n + "\nmap_Kd a_long_name_for_the_texture_image_number_" + n + ".png\n";
    }
    Write("p.obj", obj);
    Write("p.mtl", mtl);
    const std::string binary = ShellQuoted(BinaryPath.string());
    // standard output a pipe that its reader closes at once: every file is still written whole
    RunShell(dir, "{ " + binary + " -uv p.obj 2>/dev/null; echo $? > status; } | head -c1");
    // The status goes through a file because the pipeline itself would return that of head. It
    // must be 1, the program's own report of the lost output; a process killed by SIGPIPE would
    // give 141. The last material, skin1999, shows that the texture include is whole.
    EXPECT_EQ(Read("status"), "1\n");
    EXPECT_TRUE(Holds(Read("pt.inc"), "#declare skin1999_texture ="));
    EXPECT_TRUE(Holds(Read("p.pov"), "object { poser_object"));
    // standard streams closed: the mesh include must not take their place
    RunShell(dir, binary + " p.obj >&- 2>&- <&-; echo $? > status");
    // Streams that were closed from the start are no failure, unlike the pipe that broke midway.
    EXPECT_EQ(Read("status"), "0\n");
    const std::string inc = Read("p.inc");
    // A newly opened file gets the lowest free descriptor. With 0, 1 and 2 closed, an output file
    // could become standard output or error, and progress messages would then land inside it.
    EXPECT_FALSE(Holds(inc, "Complete")) << inc.substr(0, 200);
    EXPECT_FALSE(Holds(inc, "Reading"));
    EXPECT_EQ(inc.rfind("#include \"pt.inc\"\n\n\n#declare part0 =", 0), 0U);
}

#if !defined(__SANITIZE_ADDRESS__) // the sanitizer reserves more address space than the limit
TEST_F(EndToEnd, OutOfMemoryFailsOneArgumentAndTheNextGoesOn)
{
    // a face of four million corners needs more than the 150 MB the process may have
    std::string face = "f";
    for (int k = 0; k < 4000000; ++k) face += " 1";
    Write("big.obj", Triangle + face + "\n");
    Write("small.obj", Triangle + "f 1 2 3\n");
    // The limit, in KiB, is set in the child shell and so does not touch the test process. exec
    // puts the converter in the shell's place, so the exit status is its own.
    const RunResult run =
        RunShell(dir, "ulimit -v 150000 && exec " + ShellQuoted(BinaryPath.string()) + " big.obj small.obj");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Holds(run.out, "Sorry... Out of memory converting 'big'\n")) << run.out;
    EXPECT_TRUE(Holds(Read("small.inc"), "triangle {"));
    EXPECT_FALSE(Exists("big.inc")); // no half file
    // Looks for leftovers with something after .inc in their name, which the check for big.inc
    // alone would not find.
    for (const std::string& name : FilesIn(dir)) EXPECT_EQ(name.find(".inc."), std::string::npos) << name;
}

// Under a limit of the address space, threads must not take it from the conversion: a small file
// converts with any number of threads, also after one that ran out of memory, and a limit too low
// for all the threads asked for costs threads, not the run.
TEST_F(EndToEnd, ThreadsLeaveALimitedAddressSpaceToTheConversion)
{
    std::string face = "f";
    for (int k = 0; k < 4000000; ++k) face += " 1";
    Write("big.obj", Triangle + face + "\n");
    Write("small.obj", Triangle + "f 1 2 3\n");
    struct Case {
        const char* threads;
        int kilobytes;
        bool big; // big.obj comes first, and runs out of memory
    };
    const Case cases[] = {{"1", 150000, true},     {"8", 150000, true},   {"16", 262144, true},
                          {"16", 400000, true},    {"16", 40000, false},  {"16", 100000, false},
                          {"15", 16384, false},    {"128", 65536, false}, {"1024", 262144, false},
                          {"1024", 1048576, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("-j ") + c.threads + ", ulimit -v " + std::to_string(c.kilobytes));
        std::filesystem::remove(dir / "small.inc");
        const RunResult run = RunShell(dir, "ulimit -v " + std::to_string(c.kilobytes) + " && exec " +
                                                ShellQuoted(BinaryPath.string()) + " -q -j " + c.threads +
                                                (c.big ? " big.obj" : "") + " small.obj");
        EXPECT_EQ(run.exitStatus, c.big ? 1 : 0) << run.out << Tail(run.err);
        EXPECT_EQ(Holds(run.out, "Sorry... Out of memory converting 'big'\n"), c.big) << run.out;
        EXPECT_FALSE(Holds(run.out, "converting 'small'")) << run.out;
        EXPECT_TRUE(Holds(Read("small.inc"), "triangle {"));
    }
}
#endif

TEST_F(EndToEnd, GrowthStaysLinear)
{
    // each of these took seconds to minutes, or gigabytes, when some work grew with the square
    // of the input; a bound of a minute only catches that, it times nothing
    struct Case {
        const char* name;
        std::string obj;
        std::string mtl;
        std::vector<std::string> arguments;
        // Catches output that grows too fast even when it is written in time. For 3000 objects the
        // bound allows 1000 bytes each; if every object listed all 3000 materials, 9 million
        // entries would break it.
        std::size_t maxIncludeBytes;
    };
    std::string fan = "v 0 0 0\n";
    for (int k = 0; k <= 400000; ++k) fan += "v " + std::to_string(k) + " 1 0\n";
    // Vertex 1 is the hub and the rim has the numbers 2 to 400 002. The last face uses 400 001 and
    // 400 002, so all 400 000 faces stay within the vertices.
    for (int k = 2; k <= 400001; ++k) fan += "f 1 " + std::to_string(k) + " " + std::to_string(k + 1) + "\n";
    std::string libraries;
    // Reading the library again for each line would mean 30 000 times 3000 materials, 90 million
    // in all.
    for (int k = 0; k < 30000; ++k) libraries += "mtllib m.mtl\n";
    std::string manyMaterials;
    std::string objects;
    for (int k = 0; k < 3000; ++k) {
        manyMaterials += "newmtl m" + std::to_string(k) + "\n";
        objects += Triangle + "g o" + std::to_string(k) + "\nusemtl m" + std::to_string(k) + "\nf -3 -2 -1\n";
    }
    std::string moreMaterials;
    std::string moreObjects;
    for (int k = 0; k < 200000; ++k) {
        moreMaterials += "newmtl m" + std::to_string(k) + "\n";
        moreObjects +=
            Triangle + "g o" + std::to_string(k) + "\nusemtl m" + std::to_string(k) + "\nf -3 -2 -1\n";
    }
    const Case cases[] = {
        {"fan of 400 000 faces around one vertex", fan, "", {"g.obj"}, 100000000},
        {"30 000 mtllib lines of one library",
         libraries + Triangle + "usemtl m1\nf 1 2 3\n",
         manyMaterials,
         {"g.obj"},
         100000},
        {"3000 objects of 3000 materials under -uv",
         "mtllib m.mtl\n" + objects,
         manyMaterials,
         {"-uv", "g.obj"},
         3000000},
        {"200 000 objects of 200 000 materials",
         "mtllib m.mtl\n" + moreObjects,
         moreMaterials,
         {"-q", "g.obj"},
         100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("g.obj", c.obj);
        Write("m.mtl", c.mtl);
        // timeout ends a slow run with status 124, which the assertion on the exit status then
        // reports. The arguments are appended unquoted, so they must stay free of blanks and shell
        // characters.
        std::string command = "timeout 60 " + ShellQuoted(BinaryPath.string());
        for (const std::string& argument : c.arguments) command += " " + argument;
        const RunResult run = RunShell(dir, command);
        ASSERT_EQ(run.exitStatus, 0);
        EXPECT_LE(std::filesystem::file_size(dir / "g.inc"), c.maxIncludeBytes);
        if (!c.mtl.empty()) {
            EXPECT_FALSE(Holds(run.err, "Dummy texture")) << Tail(run.err, 500);
        }
    }
    // a fan's edges: each spoke once, and the rim
    Write("g.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\nf 1 4 2\n");
    ASSERT_EQ(Run({"g.obj"}).exitStatus, 0);
    // Three faces have nine sides, and the three spokes are each shared by two faces, which leaves
    // six edges, counted from vertex 0. The first face adds 0 1, 1 2 and 0 2, the second 2 3 and 0
    // 3, the third only 3 1.
    EXPECT_TRUE(Holds(Read("gu.udo"), "[object_1:Edges]\n6\n0 1\n1 2\n0 2\n2 3\n0 3\n3 1\n"))
        << Read("gu.udo");
}

TEST_F(EndToEnd, NamesStayDistinctAndModelsFarAwayKeepTheirBox)
{
    Write("n.obj", "v 5000000 2000000 -3000000\nv 5000010 2000000 -3000000\nv 5000000 2000010 -3000000\n"
                   "g aa\nf 1 2 3\ng a\nf 1 2 3\ng a\nf 1 2 3\n");
    ASSERT_EQ(Run({"n.obj"}).exitStatus, 0);
    const std::string inc = Read("n.inc");
    // The second group a needs a new name, and aa is already taken by the first group, so it must
    // become aaa.
    EXPECT_EQ(UnionNames(inc), (std::vector<std::string>{"aa", "a", "aaa"}));
    // The model lies far from the origin on every axis, so a box that began at zero would show
    // here, with 0 as its smallest x or its largest z.
    EXPECT_TRUE(Holds(inc, "// max = <5000010.000, 2000010.000, -3000000.000>, "
                           "min = <5000000.000, 2000000.000, -3000000.000>\n"));
    // The scene looks at the middle of the box, with x negated: (5000000 + 5000010) / 2 = 5000005
    // becomes -5000005, while y and z keep their sign.
    EXPECT_TRUE(Holds(Read("n.pov"), "look_at  <-5000005.000, 2000005.000, -3000000.000>"));
}

TEST_F(EndToEnd, Utf16FilesAreReadAsText)
{
    // Puts the byte order mark first and widens each character with a zero byte, before it in big
    // endian and after it in little endian: A becomes 00 41 or 41 00. This is right for ASCII text
    // only.
    const auto utf16 = [](const std::string& text, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : text) {
            out += bigEndian ? '\0' : c;
            out += bigEndian ? c : '\0';
        }
        return out;
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        // The OBJ and the MTL are both encoded, so the group name and the face count prove the
        // reading of the first, and the colour in the texture include that of the second. Most
        // lines end in CR LF, but those of Triangle in LF alone, so both endings occur in one
        // file.
        Write("u.obj",
              utf16("mtllib u.mtl\r\n" + Triangle + "g wide\r\nusemtl skin\r\nf 1 2 3\r\n", bigEndian));
        Write("u.mtl", utf16("newmtl skin\r\nKd 0.25 0.5 1\r\n", bigEndian));
        const RunResult run = Run({"u.obj"});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_FALSE(Holds(run.err, "Dummy texture")) << run.err;
        EXPECT_EQ(PrintedFaceCounts(run.err), (std::vector<long>{1}));
        EXPECT_TRUE(Holds(Read("u.inc"), "#declare wide =\nmesh {"));
        EXPECT_TRUE(Holds(Read("ut.inc"), "color rgb < 0.25000,  0.50000,  1.00000>"));
    }
}
