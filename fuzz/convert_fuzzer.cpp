// libFuzzer target: one whole conversion of an OBJ text and an MTL text taken from the input.
// Input: one byte of flags (bit 0: -uv, bit 1: -ct, bits 2-4: one of eight base names, hostile
// ones among them: control bytes, quotes, a backslash before a quote, non-ASCII, blanks; bit 5:
// -sm, bit 6: -tr, bit 7: -zup), then the OBJ text, then optionally
// the marker line "#%MTL%" and the MTL text. Everything happens in a private temporary folder:
// every mtllib statement is made to name the fixed library m.mtl there, so no other path is opened.
// With MESHFERRY_FUZZ_RENDER=N set, every N-th complete scene without image maps is rendered by
// POV-Ray, and one that POV-Ray refuses is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "convert/convert_file.h"

namespace {
constexpr std::string_view MtlMarker = "\n#%MTL%\n";

// Rewrites the OBJ text so that every mtllib line names m.mtl. Lines end where the reader ends
// them: at a line feed or a carriage return.
std::string FixLibraryNames(std::string_view obj)
{
    std::string fixed;
    fixed.reserve(obj.size() + 16);
    std::size_t start = 0;
    while (start <= obj.size()) {
        std::size_t end = obj.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = obj.size();
        std::string_view line = obj.substr(start, end - start);
        if (line.substr(0, 6) == "mtllib") line = "mtllib m.mtl";
        fixed += line;
        if (end < obj.size()) fixed += obj[end];
        start = end + 1;
    }
    return fixed;
}

void WriteFile(const char* name, std::string_view text)
{
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}
constexpr const char* BaseNames[8] = {"f",   "f\"q",  "f\nx",  "f\x1b]0;t\x07", "mod\xC3\xA8le",
                                      "f x", "f'q\\", "f\\\"q"};

bool HasImageMaps(const std::string& textureInclude)
{
    std::FILE* file = std::fopen(textureInclude.c_str(), "rb");
    if (file == nullptr) return false;
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    return text.find("_map {") != std::string::npos;
}

// POV-Ray must parse and render the scene; its command line takes no odd name, so the scene is
// copied under a plain one (its includes keep the odd names).
void RenderSample(const std::string& base)
{
    const char* every = std::getenv("MESHFERRY_FUZZ_RENDER");
    if (every == nullptr || std::atoi(every) <= 0) return;
    static long count = 0; // the fuzzer's own bookkeeping, not the program's
    if (++count % std::atoi(every) != 0) return;
    // a name beyond ASCII is one POV-Ray 3.7 cannot open: the conversion warns of it
    for (const char c : base)
        if (static_cast<unsigned char>(c) > 0x7F) return;
    std::error_code error;
    if (!std::filesystem::exists(base + ".pov", error) || HasImageMaps(base + "t.inc")) return;
    std::filesystem::copy_file(base + ".pov", "render.pov", std::filesystem::copy_options::overwrite_existing,
                               error);
    const int status = std::system("timeout -k 5 60 povray +Irender.pov +Orender.png +W16 +H12 -D +FN "
                                   ">render.log 2>&1");
    if (status != 0) {
        std::fprintf(stderr, "POV-Ray refused the scene of this input (render.log in the fuzz folder)\n");
        std::abort();
    }
}

void RemoveOutputs(const std::string& base)
{
    for (const char* tail : {".obj", ".inc", "t.inc", "u.udo", ".pov"}) std::remove((base + tail).c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/meshferry_fuzz_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    ConversionOptions options;
    options.dialect = (data[0] & 1) != 0 ? Dialect::Mesh2 : Dialect::Pov3Mesh;
    options.materialFinish = (data[0] & 2) != 0;
    options.smooth = (data[0] & 32) != 0;
    options.transparency = (data[0] & 64) != 0;
    options.zUp = (data[0] & 128) != 0;
    // the input's length, which the fuzzer sets too, chooses -lines and -view
    options.lines = (size & 1) != 0;
    options.lineRadius = (size & 4) != 0 ? 0.05 : 0.0;
    options.view = (size & 2) != 0;
    options.azimuth = static_cast<double>(data[size - 1]) * 2.0 - 255.0;
    options.elevation = static_cast<double>(data[size / 2] % 179) - 89.0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t marker = input.find(MtlMarker);
    const std::string_view obj = input.substr(0, marker);
    const std::string_view mtl =
        marker == std::string_view::npos ? std::string_view() : input.substr(marker + MtlMarker.size());
    const std::string base = BaseNames[(data[0] >> 2) & 7];
    WriteFile((base + ".obj").c_str(), FixLibraryNames(obj));
    WriteFile("m.mtl", mtl);
    if (ConvertFile(base, options)) RenderSample(base);
    RemoveOutputs(base);
    return 0;
}
