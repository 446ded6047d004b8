#pragma once
// One conversion: an OBJ file to the mesh include, texture include, UDO file and scene.
#include <cstdint>
#include <string>

#include "material/materials.h"
#include "obj/line_reader.h"
#include "obj/object_buffers.h"
#include "obj/object_names.h"
#include "output/text_out.h"

struct ConversionOptions {
    bool megapov = false; // -uv: mesh2 objects and image-mapped textures
    bool finish = false;  // -ct: finish blocks in the texture include
};

struct ConversionState {
    std::string base;
    std::string objFolder; // the OBJ file's folder, where libraries and images are also looked for
    ConversionOptions options;
    LineReader objFile;
    OutputFile include;
    OutputFile udo; // file stays null when it could not be created
    std::int64_t fileSize = 0;
    float progressThreshold = 0.0f;
    Bounds bounds;
    std::int32_t currentMaterial = -1; // none until a usemtl, or the first face, sets it
    bool inFaces = false;
    GroupNameTable groups;
    ObjectBuffers buffers;
    MaterialTable table;
    std::string name; // a usemtl, g or o name being made
    bool failed = false;
};

// Runs one conversion of base + ".obj" (of objPath, when given) into the files named after base;
// false when the OBJ file could not be read, the mesh include could not be created, or an
// output could not be written completely.
bool ConvertFile(const std::string& base, const ConversionOptions& options, const std::string& objPath = {});
// The OBJ file that a file argument names: base + ".obj", or the argument itself when its .obj
// extension was in another letter case ("MODEL.OBJ") and only the argument exists.
std::string ObjPathOf(const std::string& argument, const std::string& base);
