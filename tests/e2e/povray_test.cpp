// The proof that our output is right: POV-Ray 3.7 itself parses and renders every scene that we
// write for the example model and for a corpus of real-world OBJ test files.
#include <cstdlib>
#include <fstream>
#include <set>

#include "e2e_fixture.h"

namespace {
// The relative image names that a texture include refers to, with the format keyword of each.
std::set<std::pair<std::string, std::string>> ReferencedImages(const std::string& textures)
{
    std::set<std::pair<std::string, std::string>> images;
    const std::regex map("_map \\{ ([a-z]+) \"((?:[^\"\\\\]|\\\\.)*)\" \\}");
    for (auto it = std::sregex_iterator(textures.begin(), textures.end(), map); it != std::sregex_iterator();
         ++it) {
        std::string name;
        const std::string written = (*it)[2];
        for (std::size_t k = 0; k < written.size(); ++k) {
            if (written[k] == '\\' && k + 1 < written.size()) ++k;
            name += written[k];
        }
        images.emplace((*it)[1], name);
    }
    return images;
}

// The warnings of POV-Ray's log, each on its first line. A model with nothing to write keeps its
// empty union, of which POV-Ray warns; any other warning is ours to mend.
std::vector<std::string> Warnings(const std::string& log, bool nothingWritten)
{
    std::vector<std::string> warnings;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        at = end + 1;
        if (line.find("Warning:") == std::string::npos) continue;
        if (nothingWritten && line.find("Should have") != std::string::npos) continue;
        warnings.push_back(line);
    }
    return warnings;
}

std::vector<std::string> ModelsIn(const std::filesystem::path& dir)
{
    std::vector<std::string> models;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".obj") models.push_back(entry.path().filename().string());
    std::sort(models.begin(), models.end());
    return models;
}
} // namespace

namespace {
// POV-Ray takes most of a second to start, so the models are split into shards that ctest runs
// side by side.
constexpr int Shards = 8;

// Where the real-world models come from. Each source is copied whole into the test's folder.
struct ModelSource {
    const char* name;
    const char* dir;     // empty: the example model alone
    std::size_t atLeast; // models the source must give
};

const ModelSource Sources[] = {
    {"example", "", 1},
    // Debian's assimp-testmodels: the OBJ test files of the Open Asset Import Library (BSD)
    {"assimp", "/usr/share/assimp/models/OBJ", 20},
    // the shared corpus beside our checkout, where there is one (CI has it)
    {"corpus", MESHFERRY_CORPUS_DIR, 40},
};

struct RenderCase {
    std::vector<std::string> options;
    const ModelSource* source = nullptr;
    int shard = 0;
};

std::string CaseName(const RenderCase& c)
{
    bool megapov = false;
    bool finish = false;
    bool beyond = false;
    for (const std::string& option : c.options) {
        megapov = megapov || option == "-uv";
        finish = finish || option == "-ct";
        beyond = beyond || option == "-sm";
    }
    return std::string(megapov ? "mesh2" : "pov3") + (finish ? "_ct" : "") + (beyond ? "_sm_tr_zup_" : "_") +
           c.source->name + "_shard" + std::to_string(c.shard);
}

void PrintTo(const RenderCase& c, std::ostream* out)
{
    *out << CaseName(c);
}

// Copies every file of from (not its subfolders) into to, writable, so that outputs can go beside.
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const std::filesystem::path target = to / entry.path().filename();
        if (std::filesystem::exists(target)) continue;
        std::filesystem::copy_file(entry.path(), target);
        std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}
} // namespace

class PovrayRenders : public EndToEnd, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(PovrayRenders, EveryConvertedSceneParsesAndRenders)
{
    if (!CanRender()) return;
    const ModelSource& source = *GetParam().source;
    if (*source.dir == '\0') {
        for (const char* name : {"lamp.obj", "lamp.mtl", "wood.png"})
            std::filesystem::copy_file(ExamplesDir / name, dir / name);
    } else if (std::filesystem::is_directory(source.dir)) {
        CopyFolder(source.dir, dir);
    } else {
        if (PovrayRequired()) FAIL() << "model source " << source.name << " missing: " << source.dir;
        GTEST_SKIP() << "model source " << source.name << " missing: " << source.dir;
    }
    const std::vector<std::string> models = ModelsIn(dir);
    ASSERT_GE(models.size(), source.atLeast);
    for (std::size_t m = static_cast<std::size_t>(GetParam().shard); m < models.size(); m += Shards) {
        const std::string& model = models[m];
        SCOPED_TRACE(model);
        std::vector<std::string> arguments = GetParam().options;
        arguments.push_back(model);
        const RunResult run = Run(arguments);
        ASSERT_EQ(run.exitStatus, 0) << run.out;
        const std::string base = model.substr(0, model.size() - 4);
        for (const auto& [format, image] : ReferencedImages(Read(base + "t.inc"))) {
            if (image.empty() || image.front() == '/' || Exists(image)) continue;
            const RunResult made =
                RunShell(dir, "convert -size 2x2 xc:gray " + ShellQuoted(format + ":" + image));
            ASSERT_EQ(made.exitStatus, 0) << image << made.err;
        }
        // POV-Ray's command line cannot take a blank in a file name; the scene itself can
        std::filesystem::copy_file(dir / (base + ".pov"), dir / "render.pov",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dir / "render.png");
        const RunResult render = RenderWithPovray(dir, "render.pov", "render.png", 64, 48);
        EXPECT_EQ(render.exitStatus, 0) << model << ":\n" << Tail(render.err);
        EXPECT_EQ(render.err.find("Parse Error"), std::string::npos) << model;
        const std::string include = Read(base + ".inc");
        const bool nothingWritten =
            include.find("\nmesh") == std::string::npos && include.find("    mesh {") == std::string::npos;
        EXPECT_EQ(Warnings(render.out + render.err, nothingWritten), std::vector<std::string>{}) << model;
        EXPECT_TRUE(Exists("render.png")) << model;
    }
}

std::vector<RenderCase> AllRenderCases()
{
    std::vector<RenderCase> cases;
    // the four option sets of the format, and each again with every option beyond it
    const std::vector<std::vector<std::string>> dialects = {{},
                                                            {"-ct"},
                                                            {"-uv"},
                                                            {"-uv", "-ct"},
                                                            {"-sm", "-tr", "-zup"},
                                                            {"-ct", "-sm", "-tr", "-zup"},
                                                            {"-uv", "-sm", "-tr", "-zup"},
                                                            {"-uv", "-ct", "-sm", "-tr", "-zup"}};
    for (const auto& options : dialects)
        for (const ModelSource& source : Sources)
            for (int shard = 0; shard < (*source.dir == '\0' ? 1 : Shards); ++shard)
                cases.push_back(RenderCase{options, &source, shard});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialects, PovrayRenders, ::testing::ValuesIn(AllRenderCases()),
                         [](const testing::TestParamInfo<RenderCase>& param) {
                             return CaseName(param.param);
                         });
