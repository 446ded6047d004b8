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
// Appends name unless it is empty or listed already.
void AddImageName(ImageNameList& list, const std::string& name);
// Prints one line of advice on standard output for every distinct map name of the table.
void ReportImageFiles(const MaterialTable& table);
// Prints one line on standard error for every distinct image file that the texture include names
// and that exists neither relative to the working folder nor to objFolder.
void ReportMissingImages(const MaterialTable& table, const std::string& objFolder);
