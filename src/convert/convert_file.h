#pragma once
// One conversion: an OBJ file to the mesh include, texture include, UDO file and scene.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "material/materials.h"
#include "obj/line_reader.h"
#include "obj/object_buffers.h"
#include "obj/object_names.h"
#include "obj/smooth_normals.h"
#include "obj/statement_scan.h"
#include "output/text_out.h"
#include "output/workers.h"

struct ConversionOptions {
    bool megapov = false;      // -uv: mesh2 objects and image-mapped textures
    bool finish = false;       // -ct: finish blocks in the texture include
    bool quiet = false;        // -q: no progress figure and no per-object notes on standard error
    std::string outputFolder;  // -o DIR: where the outputs go; empty: next to the input
    bool transparency = false; // -tr: transmit from the MTL's d and Tr
    bool zUp = false;          // -zup: the model was made with z up; the scene turns it
    bool smooth = false;       // -sm: smooth normals for faces that have none
    double smoothAngle = 60.0; // -sm=DEGREES: faces further apart than this stay sharp
    int threads = 1;           // -j N: threads one conversion may use
};

// A block of the OBJ file on its way through the scan, which a worker may be running.
struct BlockJob {
    ScannedBlock block;
    bool readFailed = false; // read by position, by the worker that scans it
    std::atomic<bool> scanned{false};
};

// Storage of finished objects, kept for the objects still to be read (any thread gives some back).
struct SpareBuffers {
    std::mutex mutex;
    std::vector<std::unique_ptr<ObjectBuffers>> buffers;
    std::size_t most = 4; // kept at most: a few more than the objects on their way at once
};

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
    std::string name;          // a usemtl, g or o name being made
    bool smoothingOff = false; // an "s off" or "s 0" is in force
    bool failed = false;
    std::deque<std::unique_ptr<BlockJob>> blocksAhead;  // read and handed to the scan, in file order
    std::vector<std::unique_ptr<BlockJob>> spareBlocks; // handled, their storage kept
    std::optional<OrderedText> includeText;             // the mesh include's text, made in pieces
    std::optional<OrderedText> udoText;
    std::string comment;                        // a comment copy being made
    std::shared_ptr<SpareBuffers> spareBuffers; // storage of finished objects, for the next ones
    // the material table as the tasks that write whole objects read it, copied again once it grew
    std::shared_ptr<const MaterialTable> tableCopy;
    std::unique_ptr<WorkerPool> pool; // last: its threads end before anything they work on
};

// Runs one conversion of base + ".obj" (of objPath, when given) into the files named after base;
// false when the OBJ file could not be read, the mesh include could not be created, or an
// output could not be written completely.
bool ConvertFile(const std::string& base, const ConversionOptions& options, const std::string& objPath = {});
// The outputs that earlier conversions of one run wrote: path (absolute) -> role and base name.
struct OutputClaim {
    int role = 0; // 0 mesh include, 1 texture include, 2 UDO file, 3 scene
    std::string base;
};
struct OutputClaims {
    std::unordered_map<std::string, OutputClaim> byPath;
};

// Converts one file argument: cuts its .obj extension, and refuses it when one of its outputs is
// a file that an earlier conversion of the run wrote in another role (car.obj's texture include
// is cart.obj's mesh include). False when it was refused or its conversion failed.
bool ConvertArgument(const std::string& argument, const ConversionOptions& options, OutputClaims& claims);
// The OBJ file that a file argument names: base + ".obj", or the argument itself when its .obj
// extension was in another letter case ("MODEL.OBJ") and only the argument exists.
std::string ObjPathOf(const std::string& argument, const std::string& base);
