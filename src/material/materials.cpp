#include "material/materials.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "naming/identifiers.h"
#include "naming/pov_reserved_words.h"
#include "text/characters.h"
#include "text/console.h"
#include "text/line_reader.h"
#include "text/numbers.h"
#include "text/words.h"

namespace {
// Reads the decimal number that text starts with (as ReadNumber reads it) into value; false,
// value untouched, when there is none or it is not finite.
bool ReadFiniteNumber(std::string_view text, double& value)
{
    std::string_view digits = TrimLeadingSpace(text);
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !(IsAsciiDigit(digits.front()) || digits.front() == '.')) return false;
    if (digits.front() == '.' && (digits.size() < 2 || !IsAsciiDigit(digits[1]))) return false;
    double magnitude = 0.0;
    // a number past the double range (1e999) is no finite number either
    if (std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec != std::errc{})
        return false;
    value = ReadNumber(text);
    return true;
}

// "1", "1.", "1.0", "1.000000": the text of exactly one.
bool IsWrittenOne(std::string_view text)
{
    if (text.empty() || text.front() != '1') return false;
    text.remove_prefix(1);
    if (text.empty()) return true;
    if (text.front() != '.') return false;
    for (const char c : text.substr(1))
        if (c != '0') return false;
    return true;
}

// A material that no one could see is never what an exporter meant: Tr 1 without a d is an
// opacity (MeshLab writes it so), and the material is opaque.
void SettleTransparency(Material& material)
{
    if (material.hasTransparency && material.trWrittenOne && !material.hasDissolve) {
        material.hasTransparency = false;
        material.transparency = 0.0;
        material.trReadAsOpaque = true;
    }
}

void ApplyProperty(std::string_view keyword, std::string_view rest, const std::string& folder,
                   Material& material)
{
    const auto map = [&](std::string& name, MapSettings& settings) {
        settings = MapSettings{};
        settings.folder = folder;
        name = ReadMapStatement(CutComment(rest), settings);
    };
    if (keyword == "map_Kd") {
        map(material.mapKd, material.kdMap);
    } else if (keyword == "map_Bump" || keyword == "map_bump" || keyword == "bump") {
        map(material.mapBump, material.bumpMap);
    } else if (keyword == "map_d") {
        map(material.mapD, material.dMap);
    } else if (keyword == "map_Ks") {
        map(material.mapKs, material.ksMap);
    } else if (keyword == "map_Ke") {
        map(material.mapKe, material.keMap);
    } else if (keyword == "Ns") {
        material.ns = ReadNumber(rest);
    } else if (keyword == "Ka") {
        ParseVector3(rest, material.ka);
    } else if (keyword == "Kd") {
        ParseVector3(rest, material.kd);
    } else if (keyword == "Ks") {
        ParseVector3(rest, material.ks);
    } else if (keyword == "d") {
        // a d that is no finite number (empty, nan, inf) says nothing: reading it as 0 would make
        // the material clear
        if (ReadFiniteNumber(rest, material.dissolve)) material.hasDissolve = true;
    } else if (keyword == "Tr") {
        if (ReadFiniteNumber(rest, material.transparency)) {
            material.hasTransparency = true;
            material.trWrittenOne = IsWrittenOne(TrimTrailingSpace(TrimLeadingSpace(rest)));
        }
    } else if (keyword == "illum") {
        double illum = 0.0;
        if (ReadFiniteNumber(rest, illum)) {
            // a number beyond int is no model the finish knows, and no int to convert to
            constexpr int Most = std::numeric_limits<int>::max();
            constexpr int Least = std::numeric_limits<int>::min();
            material.illum = illum >= Most ? Most : illum <= Least ? Least : static_cast<int>(illum);
        }
    } else if (keyword == "Ke") {
        ParseVector3(rest, material.ke);
    } else if (keyword == "Ni") {
        if (ReadFiniteNumber(rest, material.ni)) material.hasNi = true;
    } else if (keyword == "Pr" || keyword == "Pm" || keyword == "Pc" || keyword == "Pcr") {
        double value = 0.0;
        if (!ReadFiniteNumber(rest, value)) return;
        value = std::clamp(value, 0.0, 1.0);
        (keyword == "Pr"   ? material.pr
         : keyword == "Pm" ? material.pm
         : keyword == "Pc" ? material.pc
                           : material.pcr) = value;
    }
}
} // namespace

std::int32_t AppendMaterial(MaterialTable& table, const std::string& name)
{
    const auto index = static_cast<std::int32_t>(table.entries.size());
    table.entries.push_back(Material{});
    table.entries.back().name = name;
    table.firstByName.emplace(name, index); // keeps an earlier entry of the same name
    return index;
}

namespace {
// One statement of a library: newmtl starts an entry, the properties apply to the last one.
void HandleLibraryLine(std::string_view line, const std::string& folder, std::string& name,
                       MaterialTable& table)
{
    std::string_view keyword;
    std::string_view rest;
    // 3ds Max indents the property lines of its libraries
    SplitStatement(TrimLeadingSpace(line), keyword, rest);
    if (keyword == "newmtl") {
        if (!table.entries.empty()) SettleTransparency(table.entries.back());
        name = UnescapeBlanks(TrimTrailingSpace(rest));
        MakeMaterialName(name);
        AppendMaterial(table, name);
    } else if (!table.entries.empty()) {
        // the top of a library read after a usemtl made a placeholder gives that placeholder
        // properties: it is a material of the library's then
        if (!keyword.empty() && keyword.front() != '#') table.entries.back().placeholder = false;
        ApplyProperty(keyword, rest, folder, table.entries.back());
    }
}
} // namespace

bool ReadMaterialLibrary(const std::string& fileName, MaterialTable& table)
{
    LineReader reader;
    // only a regular file: a device or a FIFO named here would read or wait forever
    if (!OpenLineReader(reader, fileName, true)) return false;
    // a library named again (30 000 mtllib lines of one name) would append its entries again
    if (!table.librariesRead.emplace(reader.device, reader.inode).second) {
        CloseLineReader(reader);
        return true;
    }
    table.libraryNames.push_back(fileName);
    // the library's maps are named relative to it
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    std::string name;
    std::string joined; // a statement continued over lines ending in a backslash
    std::string_view line;
    while (ReadLine(reader, line)) {
        StripLineEnd(line);
        if (ContinuesOnNextLine(line.data(), line.data() + line.size())) {
            const std::string_view head = TrimTrailingSpace(line);
            joined.append(head.substr(0, head.size() - 1));
            joined += ' ';
            continue;
        }
        if (!joined.empty()) {
            joined.append(line);
            line = joined;
        }
        HandleLibraryLine(line, folder, name, table);
        joined.clear();
    }
    if (!joined.empty()) HandleLibraryLine(joined, folder, name, table); // the file ended in a backslash
    if (!table.entries.empty()) SettleTransparency(table.entries.back());
    CloseLineReader(reader);
    return true;
}

double Transmission(const Material& m)
{
    double t = 0.0;
    if (m.hasDissolve) {
        t = 1.0 - m.dissolve;
    } else if (m.hasTransparency) {
        t = m.transparency;
    }
    return t > 0.0 ? (t < 1.0 ? t : 1.0) : 0.0; // a nan also ends at 0
}

bool Refracts(const Material& material)
{
    return material.hasNi && Transmission(material) > 0.0;
}

void ReportOpaqueTr(const MaterialTable& table)
{
    for (const Material& m : table.entries)
        if (m.trReadAsOpaque)
            Warn("Material '%s': Tr 1 without d read as opaque\n", ForTerminal(m.name).c_str());
}

namespace {
bool ReadLibraryNamed(const std::string& name, const std::string& objFolder, MaterialTable& table)
{
    if (ReadMaterialLibrary(name, table)) return true;
    // the OBJ format's own rule: a library is named relative to the OBJ file
    if (objFolder.empty() || name.empty() || name.front() == '/') return false;
    return ReadMaterialLibrary(objFolder + "/" + name, table);
}

// A library named with a folder (scenes/box.mtl) that is not there, whose file lies beside the
// OBJ file: the model was moved out of its project's folder.
bool ReadLibraryBesideObj(const std::string& name, const std::string& objFolder, MaterialTable& table)
{
    const std::string file = std::filesystem::path(name).filename().string();
    if (file.empty() || file == name) return false;
    const std::string beside = objFolder.empty() ? file : objFolder + "/" + file;
    if (!ReadMaterialLibrary(beside, table)) return false;
    Warn("Material library '%s' not found; read '%s' beside the OBJ file\n", ForTerminal(name).c_str(),
         ForTerminal(beside).c_str());
    return true;
}

void ReportMissingLibrary(const std::string& name)
{
    Warn("Material library '%s' not found\n", ForTerminal(name).c_str());
}
} // namespace

void ReadMaterialLibraries(std::string_view rest, const std::string& objFolder, MaterialTable& table)
{
    const std::string_view written = TrimTrailingSpace(CutComment(rest));
    // some tools write a name with blanks in double quotes
    const std::string whole = UnescapeBlanks(Unquoted(written));
    // a file name may hold blanks; only when the whole rest names nothing is it a list of names
    if (ReadLibraryNamed(whole, objFolder, table)) return;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < written.size();) {
        while (at < written.size() && IsAsciiSpace(written[at])) ++at;
        const std::size_t start = at;
        if (at < written.size() && written[at] == '"') { // a quoted name, up to its closing quote
            const std::size_t close = written.find('"', at + 1);
            if (close != std::string_view::npos) {
                names.push_back(std::string(written.substr(at + 1, close - at - 1)));
                at = close + 1;
                continue;
            }
        }
        // a blank after a backslash is part of the name
        while (at < written.size() && !(IsAsciiSpace(written[at]) && !(at > 0 && written[at - 1] == '\\')))
            ++at;
        if (at > start) names.push_back(UnescapeBlanks(written.substr(start, at - start)));
    }
    if (names.size() <= 1) {
        if (!ReadLibraryBesideObj(whole, objFolder, table)) ReportMissingLibrary(whole);
        return;
    }
    for (const std::string& name : names)
        if (!ReadLibraryNamed(name, objFolder, table) && !ReadLibraryBesideObj(name, objFolder, table))
            ReportMissingLibrary(name);
}

namespace {
bool IsNumberWord(std::string_view word)
{
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    if (word.empty()) return false;
    bool digit = false;
    for (const char c : word) {
        if (IsAsciiDigit(c)) {
            digit = true;
        } else if (c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') {
            return false;
        }
    }
    return digit;
}

// How many words follow a map option; -1 for the options taking one to three numbers, 0 for a
// word that is no option (the file name starts there).
int OptionArguments(std::string_view option)
{
    for (const char* one :
         {"-blendu", "-blendv", "-cc", "-clamp", "-bm", "-boost", "-texres", "-imfchan", "-type"})
        if (option == one) return 1;
    if (option == "-mm") return 2;
    if (option == "-o" || option == "-s" || option == "-t") return -1;
    return 0;
}
} // namespace

namespace {
// The options of a map statement and the rest after them (the file name); settings take the
// values of those the texture include uses.
std::string_view ReadMapOptions(std::string_view rest, MapSettings* settings)
{
    rest = TrimTrailingSpace(TrimLeadingSpace(rest));
    for (;;) {
        std::string_view option;
        std::string_view after;
        SplitStatement(rest, option, after);
        const int arguments = OptionArguments(option);
        if (arguments == 0) return rest;
        rest = after;
        double values[3] = {};
        int count = 0;
        std::string_view first;
        for (int k = 0; arguments < 0 ? k < 3 : k < arguments; ++k) {
            std::string_view word;
            SplitStatement(rest, word, after);
            if (arguments < 0 && !IsNumberWord(word)) break;
            if (k == 0) first = word;
            if (arguments < 0) {
                double value = 0.0;
                if (ReadFiniteNumber(word, value)) values[count] = value;
                ++count;
            }
            rest = after;
        }
        if (settings == nullptr) continue;
        if (option == "-s" && count > 0) {
            // one number scales both ways, as a uniform scale of the pattern
            settings->scale[0] = values[0];
            settings->scale[1] = count > 1 ? values[1] : values[0];
        } else if (option == "-o" && count > 0) {
            settings->offset[0] = values[0];
            settings->offset[1] = count > 1 ? values[1] : 0.0;
        } else if (option == "-clamp") {
            settings->clamp = first == "on";
        } else if (option == "-bm") {
            double value = 0.0;
            if (ReadFiniteNumber(first, value))
                settings->bumpStrength = value, settings->hasBumpStrength = true;
        } else if (option == "-imfchan") {
            settings->alpha = first == "m";
        }
    }
}
} // namespace

std::string_view MapFileName(std::string_view rest)
{
    return ReadMapOptions(rest, nullptr);
}

std::string_view Unquoted(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

std::string ReadMapStatement(std::string_view rest, MapSettings& settings)
{
    return UnescapeBlanks(Unquoted(ReadMapOptions(rest, &settings)));
}

std::int32_t FindOrAddMaterial(const std::string& name, MaterialTable& table, bool quiet)
{
    const auto found = table.firstByName.find(name);
    if (found != table.firstByName.end()) return found->second;
    if (!quiet)
        std::fprintf(stderr, "Dummy texture '%s' (%d)\n", ForTerminal(name).c_str(),
                     static_cast<int>(table.entries.size()));
    const std::int32_t index = AppendMaterial(table, name);
    table.entries.back().placeholder = true;
    table.entries.back().wasPlaceholder = true;
    return index;
}
