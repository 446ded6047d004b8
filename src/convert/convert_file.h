#pragma once
// One conversion: an OBJ file to the mesh include, texture include, UDO file and scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/conversion_options.h"
#include "geometry/vertex_colours.h"
#include "material/images.h"
#include "material/materials.h"
#include "mesh/object_buffers.h"
#include "obj/object_names.h"
#include "parallel/output_file.h"
#include "text/line_reader.h"

// The workers and what passes between them and the converting thread (conversion_threads.h).
struct ConversionThreads;

// The OBJ file read and the four outputs written.
struct ConversionFiles {
    std::string base;      // the outputs' names: base + ".inc", "t.inc", "u.udo", ".pov"
    std::string objName;   // the OBJ file read
    std::string objFolder; // its folder, where libraries and images are also looked for
    ImageFinder images;    // where the maps' image files were found (-uv)
    LineReader objFile;
    OutputFile include;
    OutputFile udo; // file stays null when it could not be created
    OutputFile scene;
    OutputFile textures;
};

// The progress figure on standard error.
struct ReadProgress {
    bool shown = false; // standard error is a terminal (and no -q): a log gets no carriage returns
    std::int64_t fileSize = 0;
    float threshold = 0.0f;      // the next figure to print
    std::int64_t nextOffset = 0; // the first offset whose figure reaches the threshold
};

// What the statements read so far leave for the next one.
struct ObjectReading {
    std::int32_t currentMaterial = -1; // none until a usemtl, or the first face, sets it
    bool inFaces = false;              // the object being read has a face (or a usemtl) already
    bool smoothingOff = false;         // an "s off" or "s 0" is in force
    bool anyEarlierFaces = false;      // an object before the current one had faces (or lines)
    // l and p elements: skipped without -lines (line statements, points), and their corners that
    // name no vertex read
    std::int64_t skippedLines = 0, skippedPoints = 0, lineCornersLeftOut = 0;
};

// Text and faces of single statements, reused from one statement to the next of its kind.
struct StatementScratch {
    std::string groupName;      // a g statement's name, made an identifier in place
    std::string materialName;   // a usemtl statement's
    std::string comment;        // a comment copy being made
    std::vector<Face> runFaces; // the faces of a run taken whole, when a polygon among them is cut
};

struct ConversionState {
    ConversionOptions options;
    ConversionFiles files;
    ReadProgress progress;
    ObjectReading reading;
    // the model read so far
    Bounds bounds;
    ObjectBuffers buffers;
    MaterialTable table;
    VertexColours colours; // the file's distinct vertex colours
    GroupNameTable groups;
    StatementScratch scratch;
    bool failed = false;
    std::unique_ptr<ConversionThreads> threads;
};

// Runs one conversion of base + ".obj" (of objPath, when given) into the files named after base;
// false when the OBJ file could not be read, the mesh include could not be created, or an
// output could not be written completely.
bool ConvertFile(const std::string& base, const ConversionOptions& options, const std::string& objPath = {});
