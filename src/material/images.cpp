#include "material/images.h"

#include <cstdio>

#include "obj/text_scan.h"

bool IsPovImageType(std::string_view ext)
{
    // POV-Ray 3.7 knows "bmp" on every platform and refuses "sys" off Windows
    const std::string folded = PovImageKeyword(ext);
    for (const char* type : {"bmp", "gif", "iff", "pgm", "png", "ppm", "tga"})
        if (folded == type) return true;
    return false;
}

std::string PovImageKeyword(std::string_view ext)
{
    // POV-Ray's keywords are lower case, so "TGA" must become "tga"
    std::string keyword(ext);
    for (char& c : keyword) c = FoldLower(c);
    return keyword;
}

ImageMap SplitImageName(const std::string& mapName)
{
    ImageMap map;
    map.stem = mapName;
    std::string ext;
    SplitExtension(map.stem, ext);
    map.keyword = PovImageKeyword(ext);
    map.ext = map.keyword;
    map.imageType = IsPovImageType(ext);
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
            std::printf("Make sure %s.%s is in your POV path!\n", map.stem.c_str(), map.ext.c_str());
        } else {
            std::printf("Convert %s.%s to PNG format, then put it in your POV path!\n", map.stem.c_str(),
                        map.ext.c_str());
        }
    }
}
