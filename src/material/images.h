#pragma once
// Image maps of the materials: the image types and keywords of POV-Ray, and the advice on the
// image files the user must put on the POV-Ray path.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "material/materials.h"

// A map name as the texture include writes it.
struct ImageMap {
    std::string stem;       // the name up to its last dot (all of it without a dot)
    std::string ext;        // the text after the last dot, as written; empty without a dot
    std::string keyword;    // POV-Ray's image keyword for the file
    std::string fileName;   // the file POV-Ray is told to read: a PNG of the stem for other types
    bool imageType = false; // POV-Ray reads the file as it is
};

struct ImageNameList {
    std::vector<std::string> names; // distinct, in order of first use
    std::unordered_set<std::string> seen;
};

// Splits a map name at its last dot and tells whether POV-Ray reads it as it is.
ImageMap SplitImageName(const std::string& mapName);
// fileName as the texture include gives it to POV-Ray: a backslash, which POV-Ray takes literally
// (a trailing one would swallow the closing quote), as '/', the separator that works everywhere.
std::string PovPath(const std::string& fileName);
// Whether fileName is a PNG image with an alpha channel (grey or colour with alpha, or a
// transparency chunk), which POV-Ray's use_alpha reads.
bool HasAlphaChannel(const std::string& fileName);
// Appends name unless it is empty or listed already.
void AddImageName(ImageNameList& list, const std::string& name);
// Prints one line of advice on standard output for every distinct map name of the table.
void ReportImageFiles(const MaterialTable& table);

// Where the image files of a conversion's maps were found, and the names the texture include
// gives POV-Ray for them.
struct FoundImage {
    bool found = false;
    std::string path; // as the texture include names it; the name as written when not found
    std::string file; // where it was found, from the working folder
};
struct ImageFinder {
    std::string objFolder;    // its folder; empty: the working folder
    std::string outputFolder; // the outputs' folder (-o), which the names are relative to; empty:
                              // the working folder
    std::unordered_map<std::string, FoundImage> found; // by library folder, '\0', file name
};
// Looks up the file that POV-Ray reads for a map (ImageMap::fileName) as a modelling program
// would: the name as written relative to the library's folder, to the OBJ file's folder and to
// the working folder; the file name alone (after any folder, '/' or '\\', a drive letter) beside
// the library and beside the OBJ file; then each of those in another letter case. A file found
// elsewhere than at the name as written is reported once on standard error.
const FoundImage& FindImage(ImageFinder& finder, const std::string& fileName,
                            const std::string& libraryFolder);
// Looks up every map of the table, reporting each found elsewhere and each found nowhere (with
// its material, and what the scene shows instead) on standard error.
void FindMapImages(ImageFinder& finder, const MaterialTable& table);
// The lookup of a map of material m, made by FindMapImages (null when it made none).
const FoundImage* FoundImageOf(const ImageFinder& finder, const std::string& mapName,
                               const MapSettings& settings);
