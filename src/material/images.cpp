#include "material/images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "text/characters.h"
#include "text/console.h"
#include "text/words.h"

namespace {
struct ImageType {
    const char* ext;
    const char* keyword;
};
// POV-Ray 3.7 knows "bmp" on every platform and refuses "sys" off Windows; it reads JPEG, TIFF,
// OpenEXR and Radiance HDR itself
constexpr ImageType ImageTypes[] = {{"bmp", "bmp"},   {"gif", "gif"},  {"iff", "iff"},   {"pgm", "pgm"},
                                    {"png", "png"},   {"ppm", "ppm"},  {"tga", "tga"},   {"jpg", "jpeg"},
                                    {"jpeg", "jpeg"}, {"tif", "tiff"}, {"tiff", "tiff"}, {"exr", "exr"},
                                    {"hdr", "hdr"}};

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) c = FoldLower(c);
    return lower;
}

const ImageType* FindImageType(std::string_view ext)
{
    const std::string lower = LowerCase(ext);
    for (const ImageType& type : ImageTypes)
        if (lower == type.ext) return &type;
    return nullptr;
}
} // namespace

ImageMap SplitImageName(const std::string& mapName)
{
    ImageMap map;
    map.stem = mapName;
    SplitExtension(map.stem, map.ext);
    const ImageType* type = FindImageType(map.ext);
    map.imageType = type != nullptr;
    if (type == nullptr) {
        map.keyword = "png"; // the user is asked to convert it to a PNG of that name
        map.fileName = map.stem + ".png";
    } else {
        // the name as written: on most systems WOOD.TGA and WOOD.tga are two files
        map.keyword = type->keyword;
        map.fileName = mapName;
    }
    return map;
}

void AddImageName(ImageNameList& list, const std::string& name)
{
    if (name.empty() || !list.seen.insert(name).second) return;
    list.names.push_back(name);
}

void ReportImageFiles(const MaterialTable& table)
{
    ImageNameList list;
    for (const Material& m : table.entries) {
        AddImageName(list, m.mapKd);
        AddImageName(list, m.mapBump);
    }
    for (const std::string& name : list.names) {
        const ImageMap map = SplitImageName(name);
        if (map.imageType) {
            std::printf("Make sure %s is in your POV path!\n", ForTerminal(map.fileName).c_str());
        } else {
            std::printf("Convert %s.%s to PNG format, then put it in your POV path!\n",
                        ForTerminal(map.stem).c_str(), ForTerminal(map.ext).c_str());
        }
    }
}

std::string PovPath(const std::string& fileName)
{
    std::string path = fileName;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

namespace {
// An image POV-Ray can read: a regular file that opens for reading and holds what its size
// says (a file of the kernel's such as /proc/self/pagemap states 0 bytes and gives many).
bool IsRegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return false;
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char byte = 0;
    const bool statedSize = size > 0 || std::fread(&byte, 1, 1, file) == 0;
    std::fclose(file);
    return statedSize;
}
} // namespace

bool HasAlphaChannel(const std::string& fileName)
{
    std::FILE* const file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) return false;
    // the signature, IHDR (its colour type at byte 25), then chunks up to the image data
    unsigned char head[33] = {};
    bool alpha = false;
    if (std::fread(head, 1, sizeof head, file) == sizeof head &&
        std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
        const unsigned char type = head[25];
        alpha = type == 4 || type == 6;
        for (int chunks = 0; !alpha && chunks < 64; ++chunks) {
            unsigned char chunk[8];
            if (std::fread(chunk, 1, 8, file) != 8) break;
            const unsigned long length =
                (static_cast<unsigned long>(chunk[0]) << 24) | (chunk[1] << 16) | (chunk[2] << 8) | chunk[3];
            if (std::memcmp(chunk + 4, "tRNS", 4) == 0) alpha = true;
            if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0) break;
            if (length > (1UL << 30) || std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR) != 0) break;
        }
    }
    std::fclose(file);
    return alpha;
}

namespace {
std::string KeyOf(const std::string& libraryFolder, const std::string& fileName)
{
    std::string key = libraryFolder;
    key += '\0';
    key += fileName;
    return key;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    if (folder.empty() || (!name.empty() && name.front() == '/')) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file name after every folder of a name written on any system: "C:\\maps\\wood.png",
// "/home/other/wood.png" and "D:wood.png" all give "wood.png".
std::string FileNameAlone(const std::string& name)
{
    const std::size_t cut = name.find_last_of("/\\:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// relative (a name without a leading '/') inside folder, each part of it matched in any letter
// case; empty when no such file is there.
std::string FoldedIn(const std::string& folder, const std::string& relative)
{
    std::string at = folder.empty() ? "." : folder;
    std::string written = folder;
    std::size_t from = 0;
    while (from <= relative.size()) {
        const std::size_t slash = std::min(relative.find('/', from), relative.size());
        const std::string part = relative.substr(from, slash - from);
        from = slash + 1;
        if (part.empty() || part == ".") continue;
        std::error_code error;
        std::string match;
        if (part == "..") {
            match = part;
        } else {
            for (std::filesystem::directory_iterator entry(at, error), end; !error && entry != end;
                 entry.increment(error)) {
                const std::string name = entry->path().filename().string();
                if (name.size() == part.size() && LowerCase(name) == LowerCase(part)) {
                    match = name;
                    break;
                }
            }
        }
        if (match.empty()) return {};
        at = Joined(at, match);
        written = Joined(written, match);
    }
    return IsRegularFile(at) ? written : std::string();
}

// The name the texture include gives POV-Ray for a file found at path (relative to the working
// folder, or absolute): relative to the outputs' folder when they go elsewhere.
std::string NameFrom(const ImageFinder& finder, const std::string& path)
{
    if (finder.outputFolder.empty()) return path;
    const std::filesystem::path found = std::filesystem::path(path).lexically_normal();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(found, error);
    const std::filesystem::path folder =
        std::filesystem::absolute(finder.outputFolder, error).lexically_normal();
    if (error) return absolute.string();
    const std::filesystem::path relative = absolute.lexically_relative(folder);
    return relative.empty() ? absolute.string() : relative.string();
}
} // namespace

const FoundImage& FindImage(ImageFinder& finder, const std::string& fileName,
                            const std::string& libraryFolder)
{
    const std::string key = KeyOf(libraryFolder, fileName);
    const auto known = finder.found.find(key);
    if (known != finder.found.end()) return known->second;
    FoundImage& image = finder.found[key];
    const std::string name = PovPath(fileName);
    image.path = name;
    const bool absolute = !name.empty() && name.front() == '/';
    const auto take = [&](const std::string& path) {
        image.found = true;
        image.path = NameFrom(finder, path);
        image.file = path;
    };
    std::vector<std::string> asWritten = {Joined(libraryFolder, name)};
    if (!absolute) {
        asWritten.push_back(Joined(finder.objFolder, name));
        asWritten.push_back(name);
    }
    for (const std::string& path : asWritten)
        if (IsRegularFile(path)) {
            take(path);
            return image;
        }
    const std::string alone = FileNameAlone(fileName);
    std::vector<std::string> elsewhere;
    if (!alone.empty()) {
        elsewhere.push_back(Joined(libraryFolder, alone));
        elsewhere.push_back(Joined(finder.objFolder, alone));
    }
    std::string at;
    for (const std::string& path : elsewhere)
        if (IsRegularFile(path)) {
            at = path;
            break;
        }
    // another letter case: Tex.PNG named, tex.png on disk (or a folder so)
    const std::vector<std::string> folders = {libraryFolder, finder.objFolder};
    for (std::size_t k = 0; at.empty() && !absolute && k < folders.size(); ++k)
        at = FoldedIn(folders[k], name);
    for (std::size_t k = 0; at.empty() && !alone.empty() && k < folders.size(); ++k)
        at = FoldedIn(folders[k], alone);
    if (at.empty()) return image;
    take(at);
    WarnOfModel("image '%s' not found as named; using '%s'\n", ForTerminal(fileName).c_str(),
                ForTerminal(at).c_str());
    return image;
}

namespace {
struct MapOf {
    const std::string Material::*name;
    const MapSettings Material::*settings;
    const char* keyword;
    const char* without; // what the scene shows when the image is found nowhere
};
constexpr MapOf Maps[] = {
    {&Material::mapKd, &Material::kdMap, "map_Kd", "the material's colour"},
    {&Material::mapBump, &Material::bumpMap, "map_Bump", "no bumps"},
    {&Material::mapD, &Material::dMap, "map_d", "no cut-out"},
    {&Material::mapKs, &Material::ksMap, "map_Ks", "the highlight of Ks alone"},
    {&Material::mapKe, &Material::keMap, "map_Ke", "no glow"},
};
} // namespace

void FindMapImages(ImageFinder& finder, const MaterialTable& table)
{
    std::unordered_set<std::string> reported;
    for (const Material& m : table.entries)
        for (const MapOf& map : Maps) {
            const std::string& name = m.*(map.name);
            if (name.empty()) continue;
            // a name that is an extension alone (".tga") names no image: the texture include has none
            const ImageMap image = SplitImageName(name);
            if (image.stem.empty()) continue;
            const MapSettings& settings = m.*(map.settings);
            const FoundImage& found = FindImage(finder, image.fileName, settings.folder);
            if (found.found || !reported.insert(m.name + '\0' + map.keyword + '\0' + image.fileName).second)
                continue;
            WarnOfModel("image '%s' (%s of material '%s') not found: the scene shows %s%s\n",
                        ForTerminal(image.fileName).c_str(), map.keyword, ForTerminal(m.name).c_str(),
                        map.without,
                        map.name == &Material::mapKd || map.name == &Material::mapBump
                            ? " unless POV-Ray finds it on its library path"
                            : "");
        }
}

const FoundImage* FoundImageOf(const ImageFinder& finder, const std::string& mapName,
                               const MapSettings& settings)
{
    if (mapName.empty()) return nullptr;
    const ImageMap image = SplitImageName(mapName);
    const auto found = finder.found.find(KeyOf(settings.folder, image.fileName));
    return found == finder.found.end() ? nullptr : &found->second;
}
