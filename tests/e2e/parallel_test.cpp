// -j N: however many threads convert a file, every output and every console line is the same.
// Each case converts the same files in two folders, with one thread and with eight, and compares
// the folders and the console whole.
#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "e2e_fixture.h"

namespace {
// Every regular file under folder (relative name -> contents).
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadWhole(entry.path());
    return files;
}

struct Conversion {
    RunResult run;
    std::map<std::string, std::string> files;
};

Conversion ConvertIn(const std::filesystem::path& folder, const std::string& threads,
                     const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"-j", threads};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Conversion conversion;
    conversion.run = RunMeshferry(folder, all);
    conversion.files = FolderContents(folder);
    return conversion;
}

// Names the files that differ rather than printing megabytes of text.
void ExpectSame(const Conversion& one, const Conversion& eight)
{
    EXPECT_EQ(one.run.exitStatus, eight.run.exitStatus);
    EXPECT_EQ(one.run.out, eight.run.out);
    EXPECT_TRUE(one.run.err == eight.run.err) << "standard error differs:\n"
                                              << Tail(one.run.err, 1500) << "\n---\n"
                                              << Tail(eight.run.err, 1500);
    ASSERT_EQ(one.files.size(), eight.files.size());
    for (const auto& [name, text] : one.files) {
        const auto other = eight.files.find(name);
        ASSERT_NE(other, eight.files.end()) << name;
        EXPECT_TRUE(text == other->second)
            << name << " differs (" << text.size() << " against " << other->second.size() << " bytes)";
    }
}

const std::vector<std::vector<std::string>> OptionSets = {
    {}, {"-ct"}, {"-uv"}, {"-uv", "-ct"}, {"-sm", "-tr", "-zup"}, {"-uv", "-sm=45", "-tr"}};

// A generated model of several objects, about size bytes, in one of the layouts of bench/:
// usual (each object's faces use its own records), borrow (half of every later object's faces use
// the records before it), single (one object), bare (no normals, for -sm), mixed (relative
// indices, quads and longer polygons, comments, empty lines, s off, o names, materials that
// change within an object, faces that name missing records), and large (mixed, in objects large
// enough to have their faces kept compactly).
std::string GeneratedModel(const std::string& layout, std::size_t size, const std::string& lineEnd)
{
    std::string text = "# generated " + layout + lineEnd + "mtllib m.mtl" + lineEnd;
    const int side = layout == "single" ? 160 : layout == "large" ? 300 : 30;
    const bool mixed = layout == "mixed" || layout == "large";
    const bool normals = layout != "bare";
    long records = 0;
    for (int object = 0; text.size() < size; ++object) {
        const long base = records;
        for (int i = 0; i < side * side; ++i) {
            const double x = (i % side) * 0.013 + object, z = (i / side) * 0.011;
            char line[160];
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f", x, 0.07 * ((i * 7919) % 13), z);
            text += line + lineEnd;
            std::snprintf(line, sizeof line, "vt %.4f %.4f", (i % side) / double(side),
                          (i / side) / double(side));
            text += line + lineEnd;
            if (normals) text += "vn 0.1 0.99 " + std::to_string((i % 7) * 0.01) + lineEnd;
        }
        records += side * side;
        text += (object % 4 == 3 ? "o thing" : "g part") + std::to_string(object % 5) + lineEnd;
        text += "usemtl m" + std::to_string(object % 3) + lineEnd;
        for (int row = 0; row + 1 < side; ++row) {
            const bool earlier = layout == "borrow" && object > 0 && row % 2 == 1;
            const long first = (earlier ? base - side * side : base) + 1;
            for (int col = 0; col + 1 < side; ++col) {
                const long a = first + row * side + col, b = a + 1, c = a + side, d = c + 1;
                const auto corner = [&](long v) {
                    const std::string n = std::to_string(v);
                    return normals ? n + "/" + n + "/" + n : n + "/" + n;
                };
                if (mixed && col % 5 == 0) {
                    text += "f " + corner(a) + " " + corner(b) + " " + corner(d) + " " + corner(c) + lineEnd;
                } else if (mixed && col % 7 == 1) {
                    const long back = records - a + 1; // the same corners, written relative
                    text += "f -" + std::to_string(back) + " -" + std::to_string(back - 1) + " -" +
                            std::to_string(back - side - 1) + lineEnd;
                } else {
                    text += "f " + corner(a) + " " + corner(b) + " " + corner(d) + lineEnd;
                    text += "f " + corner(a) + " " + corner(d) + " " + corner(c) + lineEnd;
                }
                if (mixed && col == 13) text += "usemtl m" + std::to_string((row + object) % 4) + lineEnd;
                if (mixed && col == 17 && row % 9 == 0) text += "f 1 2 999999999" + lineEnd;
            }
        }
        if (mixed) text += "s off" + lineEnd + lineEnd + "# object " + std::to_string(object) + lineEnd;
    }
    return text;
}

const char* const Materials = "newmtl m0\nKd 1 0 0\nnewmtl m1\nKd 0 1 0\nd 0.5\nnewmtl m2\nmap_Kd wood.jpg\n";
} // namespace

class SameForAnyThreadCount : public EndToEnd {
  protected:
    // Writes files into the folders one and eight, converts there with -j 1 and -j 8, compares.
    void ConvertBoth(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& arguments)
    {
        Conversion results[2];
        for (int k = 0; k < 2; ++k) {
            const std::filesystem::path folder = dir / (k == 0 ? "one" : "eight");
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            for (const auto& [name, text] : files) WriteWhole(folder / name, text);
            results[k] = ConvertIn(folder, k == 0 ? "1" : "8", arguments);
        }
        ExpectSame(results[0], results[1]);
    }
};

TEST_F(SameForAnyThreadCount, GeneratedModelsOfEveryLayoutAndLineEnd)
{
    struct Case {
        const char* layout;
        std::size_t size;
        const char* lineEnd;
    };
    const Case cases[] = {{"usual", 3000000, "\n"}, {"borrow", 2000000, "\n"}, {"single", 2500000, "\n"},
                          {"bare", 2000000, "\n"},  {"mixed", 2500000, "\n"},  {"mixed", 1500000, "\r\n"},
                          {"usual", 1000000, "\r"}, {"large", 100, "\n"}};
    for (const Case& c : cases) {
        const std::string model = GeneratedModel(c.layout, c.size, c.lineEnd);
        for (const std::vector<std::string>& options : OptionSets) {
            SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.size) + " " +
                         (c.lineEnd[0] == '\r' ? c.lineEnd[1] ? "CRLF" : "CR" : "LF") +
                         " options:" + ::testing::PrintToString(options));
            std::vector<std::string> arguments = options;
            arguments.push_back("model.obj");
            ConvertBoth({{"model.obj", model}, {"m.mtl", Materials}}, arguments);
        }
    }
}

// Real files, as they come: the example model and the test models of other OBJ readers.
TEST_F(SameForAnyThreadCount, ExampleAndRealWorldModels)
{
    const std::pair<const char*, std::filesystem::path> sources[] = {
        {"example", ExamplesDir}, {"assimp", "/usr/share/assimp/models/OBJ"}, {"corpus", CorpusDir}};
    int converted = 0;
    for (const auto& [name, source] : sources) {
        if (!std::filesystem::is_directory(source)) continue;
        std::map<std::string, std::string> files;
        std::vector<std::string> models;
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            if (!entry.is_regular_file()) continue;
            const std::string file = entry.path().filename().string();
            files[file] = ReadWhole(entry.path());
            if (entry.path().extension() == ".obj") models.push_back(file);
        }
        std::sort(models.begin(), models.end());
        for (const std::vector<std::string>& options : OptionSets) {
            SCOPED_TRACE(std::string(name) + " options:" + ::testing::PrintToString(options));
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.end(), models.begin(), models.end());
            ConvertBoth(files, arguments);
            ++converted;
        }
    }
    EXPECT_GT(converted, 0);
}

TEST_F(EndToEnd, ThreadCountMustBeAWholeNumberFromOne)
{
    Write("x.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string range =
        "' is no number of threads: -j N takes a whole number from 1 to 1024 (see --help)\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"-j", "0", "x.obj"}, "Sorry... '0" + range},
        {{"-j", "two", "x.obj"}, "Sorry... 'two" + range},
        {{"-j", "3x", "x.obj"}, "Sorry... '3x" + range},
        {{"-j", "-2", "x.obj"}, "Sorry... '-2" + range},
        {{"-j", "1025", "x.obj"}, "Sorry... '1025" + range},
        {{"--jobs=0", "x.obj"},
         "Sorry... '0' is no number of threads: --jobs N takes a whole number from 1 to 1024 "
         "(see --help)\n"},
        {{"x.obj", "-j"}, "Sorry... '-j' needs a number of threads after it (see --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Exists("x.inc"));
    }
    const RunResult run = Run({"-j", "1024", "x.obj"});
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_TRUE(Exists("x.inc"));
}

// Statements continued over lines that end in a backslash, many of them on the boundaries of the
// blocks that threads scan side by side: the same outputs as the statements on one line each.
TEST_F(SameForAnyThreadCount, ContinuedLinesAcrossBlockBoundaries)
{
    const std::string plain = GeneratedModel("usual", 1500000, "\n");
    std::string continued;
    for (std::size_t at = 0; at < plain.size();) {
        const std::size_t end = plain.find('\n', at);
        const std::string line = plain.substr(at, end - at);
        at = end + 1;
        const std::size_t blank = line.rfind(' ');
        if (line.rfind("f ", 0) == 0 || line.rfind("v ", 0) == 0) {
            continued +=
                line.substr(0, blank) + (at % 2 ? " \\\n" : " \\  \r\n") + line.substr(blank + 1) + "\n";
        } else {
            continued += line + "\n";
        }
    }
    ConvertBoth({{"model.obj", continued}, {"m.mtl", Materials}}, {"model.obj"});
    ASSERT_EQ(RunMeshferry(dir / "one", {"-q", "model.obj"}).exitStatus, 0);
    const std::string fromContinued = ReadWhole(dir / "one" / "model.inc");
    WriteWhole(dir / "one" / "model.obj", plain);
    ASSERT_EQ(RunMeshferry(dir / "one", {"-q", "model.obj"}).exitStatus, 0);
    EXPECT_TRUE(fromContinued == ReadWhole(dir / "one" / "model.inc"));
}

// A material of its own for every object, none of them in a library until one read half way, after
// an object has ended, names some, its top lines giving the last placeholder (the ended object's)
// properties that -tr writes into a mesh: the objects handed to workers take the table as it
// stood when they ended, across many chunks of entries.
TEST_F(SameForAnyThreadCount, ObjectsEachWithANewMaterial)
{
    std::string model;
    int vertices = 0;
    for (int object = 0; object < 200; ++object) {
        model += "g part" + std::to_string(object) + "\n";
        if (object == 100) model += "mtllib late.mtl\n";
        model += "usemtl own" + std::to_string(object) + "\n";
        const int base = vertices;
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j, ++vertices)
                model += "v " + std::to_string(i * 0.5 + object) + " " + std::to_string(j * 0.25) + " 0\n";
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const std::string a = std::to_string(base + i * 11 + j + 1);
                const std::string b = std::to_string(base + i * 11 + j + 2);
                const std::string c = std::to_string(base + i * 11 + j + 12);
                const std::string d = std::to_string(base + i * 11 + j + 13);
                model += "f " + a + " " + b + " " + d + "\nf " + a + " " + d + " " + c + "\n";
            }
    }
    const std::string library = "d 0.5\nNi 1.5\nnewmtl own150\nKd 1 0 0\nnewmtl own7\nd 0.5\nNi 1.3\n";
    for (const std::vector<std::string>& options : OptionSets) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> arguments = options;
        arguments.push_back("model.obj");
        ConvertBoth({{"model.obj", model}, {"late.mtl", library}}, arguments);
    }
}

// Vertex colours on the blocks' boundaries: the generated model with a colour on two of every
// three v lines, its materials left undefined so that every face takes the colours.
TEST_F(SameForAnyThreadCount, VertexColoursAcrossBlockBoundaries)
{
    const std::string plain = GeneratedModel("usual", 1500000, "\n");
    std::string coloured;
    long vertex = 0;
    std::set<std::string> distinct;
    for (std::size_t at = 0; at < plain.size();) {
        const std::size_t end = plain.find('\n', at);
        const std::string line = plain.substr(at, end - at);
        at = end + 1;
        coloured += line;
        if (line.rfind("v ", 0) == 0 && ++vertex % 3 != 0) {
            const std::string colour =
                " " + std::to_string(vertex % 256) + " " + std::to_string(vertex / 256 % 256) + " 7";
            coloured += colour;
            distinct.insert(colour);
        }
        coloured += "\n";
    }
    for (const std::vector<std::string>& options : OptionSets) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> arguments = options;
        arguments.push_back("model.obj");
        ConvertBoth({{"model.obj", coloured}}, arguments);
    }
    const std::string textures = ReadWhole(dir / "one" / "modelt.inc");
    // each distinct colour declared once
    EXPECT_NE(textures.find("#declare vc" + std::to_string(distinct.size()) + "_texture =\n"),
              std::string::npos);
    EXPECT_EQ(textures.find("#declare vc" + std::to_string(distinct.size() + 1) + "_texture =\n"),
              std::string::npos);
}

// A comment line of 40 MB, hundreds of blocks long: every thread count gives the same outputs,
// and the threads read the line once between them. The time bound only catches reading it once
// per block (seconds to minutes); bench/long_line.sh times it.
TEST_F(EndToEnd, ALineLongerThanManyBlocksIsReadOnce)
{
    Write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n# " + std::string(40u << 20, 'x') + "\nf 3 2 1\n");
    std::string outputs[3];
    double seconds[3] = {};
    const char* const threads[3] = {"1", "2", "8"};
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        const RunResult run = Run({"-q", "-j", threads[k], "m.obj"});
        seconds[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(run.exitStatus, 0);
        outputs[k] = run.out + run.err + Read("m.inc") + Read("mu.udo") + Read("m.pov") + Read("mt.inc");
    }
    EXPECT_TRUE(outputs[1] == outputs[0]);
    EXPECT_TRUE(outputs[2] == outputs[0]);
    EXPECT_LT(seconds[1], 5 * seconds[0] + 2) << seconds[0] << " " << seconds[1];
    EXPECT_LT(seconds[2], 5 * seconds[0] + 2) << seconds[0] << " " << seconds[2];
}
