#pragma once
// One conversion: an OBJ file to the mesh include, texture include, UDO file and scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/conversion_options.h"
#include "geometry/vertex_colours.h"
#include "material/materials.h"
#include "mesh/object_buffers.h"
#include "obj/object_names.h"
#include "parallel/output_file.h"
#include "text/line_reader.h"

// The workers and what passes between them and the converting thread (conversion_threads.h).
struct ConversionThreads;

struct ConversionState {
    std::string base;
    std::string objFolder; // the OBJ file's folder, where libraries and images are also looked for
    ConversionOptions options;
    LineReader objFile;
    std::string objName; // the OBJ file read
    OutputFile include;
    OutputFile udo; // file stays null when it could not be created
    OutputFile scene;
    OutputFile textures;
    std::int64_t fileSize = 0;
    float progressThreshold = 0.0f;
    std::int64_t progressOffset = 0; // the first offset whose figure reaches the threshold
    Bounds bounds;
    std::int32_t currentMaterial = -1; // none until a usemtl, or the first face, sets it
    bool inFaces = false;
    GroupNameTable groups;
    ObjectBuffers buffers;
    MaterialTable table;
    VertexColours colours;      // the file's distinct vertex colours
    std::string name;           // a usemtl, g or o name being made
    bool smoothingOff = false;  // an "s off" or "s 0" is in force
    std::string comment;        // a comment copy being made
    std::vector<Face> runFaces; // the faces of a run taken whole, when a polygon among them is cut
    bool anyFaces = false;      // an object before the current one had faces
    bool failed = false;
    std::unique_ptr<ConversionThreads> threads;
};

// Runs one conversion of base + ".obj" (of objPath, when given) into the files named after base;
// false when the OBJ file could not be read, the mesh include could not be created, or an
// output could not be written completely.
bool ConvertFile(const std::string& base, const ConversionOptions& options, const std::string& objPath = {});
