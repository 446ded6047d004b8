#include "material/materials.h"

#include <cstdio>

#include "obj/line_reader.h"
#include "obj/pov_reserved_words.h"
#include "obj/text_scan.h"

namespace {
// POV-Ray refuses identifiers longer than 255 characters; "_texture" takes eight of them.
constexpr std::size_t MaxMaterialNameLength = 247;

void ApplyProperty(std::string_view keyword, std::string_view rest, Material& material)
{
    if (keyword == "map_Kd") {
        material.mapKd.assign(rest);
    } else if (keyword == "map_Bump") {
        material.mapBump.assign(rest);
    } else if (keyword == "Ns") {
        material.ns = ReadNumber(rest);
    } else if (keyword == "Ka") {
        ParseVector3(rest, material.ka);
    } else if (keyword == "Kd") {
        ParseVector3(rest, material.kd);
    } else if (keyword == "Ks") {
        ParseVector3(rest, material.ks);
    }
}
} // namespace

void MakeMaterialName(std::string& name)
{
    SanitizeName(name);
    if (name.size() > MaxMaterialNameLength) name.resize(MaxMaterialNameLength);
    const std::string identifier = name + "_texture";
    if (IsAsciiDigit(identifier.front()) || IsPovReservedWord(identifier)) {
        name.insert(name.begin(), '_');
        if (name.size() > MaxMaterialNameLength) name.resize(MaxMaterialNameLength);
    }
}

std::int32_t AppendMaterial(MaterialTable& table, const std::string& name)
{
    const auto index = static_cast<std::int32_t>(table.entries.size());
    table.entries.push_back(Material{});
    table.entries.back().name = name;
    table.firstByName.emplace(name, index); // keeps an earlier entry of the same name
    return index;
}

void ReadMaterialLibrary(const std::string& fileName, MaterialTable& table)
{
    LineReader reader;
    // only a regular file: a device or a FIFO named here would read or wait forever
    if (!OpenLineReader(reader, fileName, true)) return;
    std::string name;
    std::string_view line;
    while (ReadLine(reader, line)) {
        std::string_view keyword;
        std::string_view rest;
        StripLineEnd(line);
        SplitStatement(line, keyword, rest);
        if (keyword == "newmtl") {
            name.assign(rest);
            MakeMaterialName(name);
            AppendMaterial(table, name);
        } else if (!table.entries.empty()) {
            ApplyProperty(keyword, rest, table.entries.back());
        }
    }
    CloseLineReader(reader);
}

std::int32_t FindOrAddMaterial(const std::string& name, MaterialTable& table)
{
    const auto found = table.firstByName.find(name);
    if (found != table.firstByName.end()) return found->second;
    std::fprintf(stderr, "Dummy texture '%s' (%d)\n", name.c_str(), static_cast<int>(table.entries.size()));
    return AppendMaterial(table, name);
}
