#pragma once
// The material table of one conversion, the MTL reader and the usemtl lookup.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "obj/geometry.h"

struct Material {
    std::string name; // sanitised; the texture include declares name + "_texture"
    double ns = 0.0;
    Point3 ka{};
    Point3 kd{1.0, 1.0, 1.0};
    Point3 ks{};
    std::string mapKd; // as the library writes it; empty: no map
    std::string mapBump;
    double dissolve = 1.0; // d: 1 opaque, 0 clear
    bool hasDissolve = false;
    double transparency = 0.0; // Tr: 0 opaque, 1 clear
    bool hasTransparency = false;
    bool trWrittenOne = false;   // Tr written as exactly 1 (1, 1.0, 1.000000)
    bool trReadAsOpaque = false; // such a Tr with no d: an opacity, as some exporters write it
    int illum = -1;              // the illumination model; -1: none given
    Point3 ke{};                 // Ke: the light the surface gives off itself
    double ni = 0.0;             // Ni: index of refraction
    bool hasNi = false;
    // made for a usemtl name that no library defines, or for the faces before any usemtl: the
    // faces of such a material take the colours of their vertices, when the file gives them
    bool placeholder = false;
};

struct MaterialTable {
    std::vector<Material> entries;                             // only grows; an index handed out stays valid
    std::unordered_map<std::string, std::int32_t> firstByName; // lowest index of each name
    std::set<std::pair<std::uint64_t, std::uint64_t>> librariesRead; // device and inode of each
    bool quiet = false;        // no "Dummy texture" notes on standard error
    bool transparency = false; // -tr: materials let light through, glass refracts it
};

// Sanitises name in place and makes name + "_texture" an identifier that POV-Ray accepts and that
// no vertex colour's texture ("vc" and a number) is declared as.
void MakeMaterialName(std::string& name);
// Reads the MTL library fileName (a regular file, opened as named) into table; property lines
// apply to the last entry. A library read before, under any name, is not read again. False, with
// nothing reported, when it cannot be opened.
bool ReadMaterialLibrary(const std::string& fileName, MaterialTable& table);
// Handler of mtllib: the whole rest names one library, or, when no such file can be read, each
// word of it names one. A name is looked up relative to the working folder, then to objFolder
// (the OBJ file's folder; empty for the working folder). Each library found by neither is
// reported on standard error.
void ReadMaterialLibraries(std::string_view rest, const std::string& objFolder, MaterialTable& table);
// The file name of a map statement's rest: its leading option words (-s 2 2 1, -clamp on, ...)
// and trailing white space left out.
std::string_view MapFileName(std::string_view rest);
// Index of the first entry called name (already made a material name); a new name gets a
// placeholder entry, announced on standard error.
std::int32_t FindOrAddMaterial(const std::string& name, MaterialTable& table);
// POV-Ray's transmit for a material: 1 - d when the library gave d (dissolve), else Tr, within
// 0..1.
double Transmission(const Material& material);
// Whether objects of the material get an interior with its index of refraction: under -tr, for a
// material that lets light through and has an Ni.
bool Refracts(const MaterialTable& table, const Material& material);
// Prints one line on standard error for each material whose Tr 1 was read as opaque.
void ReportOpaqueTr(const MaterialTable& table);
// Appends an entry called name (already made a material name) and returns its index.
std::int32_t AppendMaterial(MaterialTable& table, const std::string& name);
