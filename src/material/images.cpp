#include "material/images.h"

#include <cstdio>
#include <filesystem>

#include "text/characters.h"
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

void ReportMissingImages(const MaterialTable& table, const std::string& objFolder)
{
    ImageNameList files;
    for (const Material& m : table.entries)
        for (const std::string* map : {&m.mapKd, &m.mapBump}) {
            if (map->empty()) continue;
            // a name that is an extension alone (".tga") names no image: the texture include has none
            const ImageMap image = SplitImageName(*map);
            if (!image.stem.empty()) AddImageName(files, PovPath(image.fileName));
        }
    for (const std::string& file : files.names) {
        if (IsRegularFile(file)) continue;
        if (!objFolder.empty() && file.front() != '/' &&
            IsRegularFile(std::filesystem::path(objFolder) / file))
            continue;
        std::fprintf(stderr, "Image file '%s' not found: POV-Ray will stop on it\n",
                     ForTerminal(file).c_str());
    }
}
