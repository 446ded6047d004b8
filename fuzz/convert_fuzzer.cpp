// libFuzzer target: one whole conversion of an OBJ text and an MTL text taken from the input.
// Input: one byte of flags (bit 0: -uv, bit 1: -ct), then the OBJ text, then optionally the
// marker line "#%MTL%" and the MTL text. Everything happens in a private temporary folder: every
// mtllib statement is made to name the fixed library m.mtl there, so no other path is opened.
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
    options.megapov = (data[0] & 1) != 0;
    options.finish = (data[0] & 2) != 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t marker = input.find(MtlMarker);
    const std::string_view obj = input.substr(0, marker);
    const std::string_view mtl =
        marker == std::string_view::npos ? std::string_view() : input.substr(marker + MtlMarker.size());
    WriteFile("f.obj", FixLibraryNames(obj));
    WriteFile("m.mtl", mtl);
    ConvertFile("f", options);
    return 0;
}
