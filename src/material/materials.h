#pragma once
// The material table of one conversion, the MTL reader and the usemtl lookup.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mesh/points.h"

// The options of an image map statement that the texture include uses, and where its library
// lies (the image is named relative to it). Other options are read and skipped.
struct MapSettings {
    std::string folder;            // the library's folder; empty: the working folder
    double scale[2] = {1.0, 1.0};  // -s u v: the image repeats this many times across UV 0..1
    double offset[2] = {0.0, 0.0}; // -o u v: the image moves by this much in UV
    bool clamp = false;            // -clamp on: the image once, not repeated
    double bumpStrength = 1.0;     // -bm
    bool hasBumpStrength = false;
    bool alpha = false; // -imfchan m: the image's matte (alpha) channel
};

struct Material {
    std::string name; // sanitised; the texture include declares name + "_texture"
    double ns = 0.0;
    Point3 ka{};
    Point3 kd{1.0, 1.0, 1.0};
    Point3 ks{};
    std::string mapKd; // as the library writes it (options and quotes left out); empty: no map
    std::string mapBump;
    std::string mapD;  // map_d: the cut-out (dark: clear)
    std::string mapKs; // map_Ks: the highlight's strength
    std::string mapKe; // map_Ke: where the surface glows
    MapSettings kdMap, bumpMap, dMap, ksMap, keMap;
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
    // the physically based extension: Pr roughness (in place of Ns), Pm metallic, Pc clear coat
    // with Pcr its roughness; each 0 to 1, -1 when not given
    double pr = -1.0, pm = -1.0, pc = -1.0, pcr = -1.0;
    // made for a usemtl name that no library defines, or for the faces before any usemtl: the
    // faces of such a material take the colours of their vertices, when the file gives them
    bool placeholder = false;
    // it was a placeholder once: objects written while it was one may name the textures of
    // vertex colours, which must then be declared even after a library gave it properties
    bool wasPlaceholder = false;
};

// The table's entries: those before the last MaterialChunkSize or fewer in shared chunks that never
// change, the rest in a tail of the list's own. A copy shares the chunks and copies the tail, so
// the copy that a worker takes of a table that grows by a material per object costs a few dozen
// entries, not the whole table (with 4 000 objects and materials, copying every entry made the
// conversion 4x slower with every core than with one). Only the last entry is changed in place
// (its properties as the library gives them), and it is always in the tail.
constexpr std::size_t MaterialChunkSize = 64;
class MaterialList {
  public:
    std::size_t size() const { return chunks_.size() * MaterialChunkSize + tail_.size(); }
    bool empty() const { return tail_.empty(); } // the tail is only empty when the list is
    const Material& operator[](std::size_t index) const
    {
        const std::size_t chunk = index / MaterialChunkSize;
        return chunk < chunks_.size() ? (*chunks_[chunk])[index % MaterialChunkSize]
                                      : tail_[index - chunks_.size() * MaterialChunkSize];
    }
    const Material& back() const { return tail_.back(); }
    Material& back() { return tail_.back(); }
    void push_back(Material material)
    {
        if (tail_.size() == MaterialChunkSize) {
            chunks_.push_back(std::make_shared<const std::vector<Material>>(std::move(tail_)));
            tail_.clear();
            tail_.reserve(MaterialChunkSize);
        }
        tail_.push_back(std::move(material));
    }

    struct const_iterator {
        const MaterialList* list = nullptr;
        std::size_t index = 0;
        using iterator_category = std::forward_iterator_tag;
        using value_type = Material;
        using difference_type = std::ptrdiff_t;
        using pointer = const Material*;
        using reference = const Material&;
        const Material& operator*() const { return (*list)[index]; }
        const Material* operator->() const { return &(*list)[index]; }
        const_iterator& operator++()
        {
            ++index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index == other.index; }
    };
    const_iterator begin() const { return const_iterator{this, 0}; }
    const_iterator end() const { return const_iterator{this, size()}; }

  private:
    std::vector<std::shared_ptr<const std::vector<Material>>> chunks_;
    std::vector<Material> tail_;
};

struct MaterialTable {
    MaterialList entries;                                      // only grows; an index handed out stays valid
    std::unordered_map<std::string, std::int32_t> firstByName; // lowest index of each name
    std::set<std::pair<std::uint64_t, std::uint64_t>> librariesRead; // device and inode of each
    std::vector<std::string> libraryNames;                           // as opened, in the order read
    // the material of a library ("default") that the faces before any usemtl took, or -1: those
    // faces take the colours of their vertices as the faces of a placeholder do
    std::int32_t paintedFallback = -1;
};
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
// The file name of a map statement's rest, its options read into settings: blanks escaped with
// a backslash unescaped, and a name in double quotes ("my wood.png") without them.
std::string ReadMapStatement(std::string_view rest, MapSettings& settings);
// text without the double quotes round it, when it has them
std::string_view Unquoted(std::string_view text);
// Index of the first entry called name (already made a material name); a new name gets a
// placeholder entry, announced on standard error.
std::int32_t FindOrAddMaterial(const std::string& name, MaterialTable& table, bool quiet = false);
// POV-Ray's transmit for a material: 1 - d when the library gave d (dissolve), else Tr, within
// 0..1.
double Transmission(const Material& material);
// Whether objects of the material get an interior with its index of refraction (under -tr): it
// lets light through and has an Ni.
bool Refracts(const Material& material);
// Prints one line on standard error for each material whose Tr 1 was read as opaque.
void ReportOpaqueTr(const MaterialTable& table);
// Appends an entry called name (already made a material name) and returns its index.
std::int32_t AppendMaterial(MaterialTable& table, const std::string& name);
