// The proof that our output is right: POV-Ray 3.7 itself parses and renders every scene that we
// write for the example model and for a corpus of real-world OBJ test files.
#include <cstdlib>
#include <fstream>
#include <set>

#include "e2e_fixture.h"

namespace {
bool PovrayRequired()
{
    const char* required = std::getenv("MESHFERRY_REQUIRE_POVRAY");
    return required != nullptr && *required != '\0' && std::string(required) != "0";
}

bool HaveTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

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

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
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

// POV-Ray takes most of a second to start, so the models are split into shards that ctest runs
// side by side.
constexpr int Shards = 8;

struct RenderCase {
    std::vector<std::string> options;
    int shard = 0;
};

class PovrayRenders : public EndToEnd, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(PovrayRenders, EveryConvertedSceneParsesAndRenders)
{
    if (!HaveTool("povray") || !HaveTool("convert")) {
        if (PovrayRequired()) FAIL() << "povray and ImageMagick's convert must be on PATH";
        GTEST_SKIP() << "povray or convert not on PATH";
    }
    for (const char* name : {"lamp.obj", "lamp.mtl"})
        std::filesystem::copy_file(ExamplesDir / name, dir / name);
    ASSERT_TRUE(std::filesystem::is_directory(CorpusDir)) << CorpusDir;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusDir)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".obj" || ext == ".mtl") {
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
            std::filesystem::permissions(dir / entry.path().filename(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
    }
    const std::vector<std::string> models = ModelsIn(dir);
    ASSERT_GT(models.size(), 40U);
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
            const RunResult made = RunShell(dir, "convert -size 2x2 xc:gray " + Quoted(format + ":" + image));
            ASSERT_EQ(made.exitStatus, 0) << image << made.err;
        }
        // POV-Ray's command line cannot take a blank in a file name; the scene itself can
        std::filesystem::copy_file(dir / (base + ".pov"), dir / "render.pov",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dir / "render.png");
        const RunResult render = RunShell(dir, "povray +Irender.pov +Orender.png +W64 +H48 -D +FN");
        const std::size_t tail = render.err.size() > 3000 ? render.err.size() - 3000 : 0;
        EXPECT_EQ(render.exitStatus, 0) << model << ":\n" << render.err.substr(tail);
        EXPECT_EQ(render.err.find("Parse Error"), std::string::npos) << model;
        EXPECT_TRUE(Exists("render.png")) << model;
    }
}

std::vector<RenderCase> AllRenderCases()
{
    std::vector<RenderCase> cases;
    const std::vector<std::vector<std::string>> dialects = {{}, {"-ct"}, {"-uv"}, {"-uv", "-ct"}};
    for (const auto& options : dialects)
        for (int shard = 0; shard < Shards; ++shard) cases.push_back(RenderCase{options, shard});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialects, PovrayRenders, ::testing::ValuesIn(AllRenderCases()),
                         [](const testing::TestParamInfo<RenderCase>& param) {
                             bool megapov = false;
                             bool finish = false;
                             for (const std::string& option : param.param.options) {
                                 megapov = megapov || option == "-uv";
                                 finish = finish || option == "-ct";
                             }
                             return std::string(megapov ? "mesh2" : "pov3") + (finish ? "_ct" : "") +
                                    "_shard" + std::to_string(param.param.shard);
                         });
