#pragma once
// The texture include ("%st.inc") in both dialects, and the advice on image files to provide.
#include <string>
#include <unordered_set>
#include <vector>

#include "material/materials.h"

struct ConversionOptions;

struct ImageNameList {
    std::vector<std::string> names; // distinct, in order of first use
    std::unordered_set<std::string> seen;
};

// Creates fileName and declares one texture per table entry; false after a write error (which it
// reports). A file that cannot be created is passed over silently (true).
bool WriteTextureInclude(const std::string& fileName, const MaterialTable& table,
                         const ConversionOptions& options);
// Appends name unless it is empty or listed already.
void AddImageName(ImageNameList& list, const std::string& name);
// Prints one line of advice on standard output for every distinct map name of the table.
void ReportImageFiles(const MaterialTable& table);
// One material's declaration in the dialect the options choose.
void AppendTextureDeclaration(std::string& out, const Material& material, const ConversionOptions& options);
