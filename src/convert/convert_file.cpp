#include "convert/convert_file.h"

#include <cstdio>
#include <filesystem>

#include "material/images.h"
#include "obj/faces.h"
#include "obj/text_scan.h"
#include "output/mesh2.h"
#include "output/mesh_include.h"
#include "output/pov3_mesh.h"
#include "output/scene.h"
#include "output/texture_include.h"
#include "output/udo.h"

namespace {
void PrintBanner(const std::string& base, const ConversionOptions& options)
{
    const char* b = base.c_str();
    std::printf(options.megapov ? "\nExporting '%s' to Megapov format...\n\n"
                                : "\nExporting '%s' to POV-Ray 3 format...\n\n",
                b);
    std::printf("Source Wavefront OBJ file:   %s.obj\n", b);
    std::printf("Source material file:        %s.mtl\n", b);
    std::printf("Target POV-Ray scene:        %s.pov\n", b);
    std::printf("Target Moray UDO:            %su.udo\n", b);
    std::printf("Target POV-Ray mesh file:    %s.inc\n", b);
    std::printf("Target POV-Ray texture file: %st.inc\n\n", b);
}

void WriteObject(ConversionState& state, const std::string& name)
{
    if (state.options.megapov) {
        WriteMesh2Object(state.include, name, state.buffers, state.table);
    } else {
        WritePov3Object(state.include, name, state.buffers, state.table);
    }
    if (state.udo.file != nullptr) WriteUdoObject(state.udo, name, state.buffers);
}

void ReportProgress(ConversionState& state)
{
    const double position = static_cast<double>(state.objFile.offset);
    // a pipe has no size: count it as read through
    const auto figure = static_cast<float>(
        state.fileSize > 0 ? position * 100.0 / static_cast<double>(state.fileSize) : 100.0);
    if (figure >= state.progressThreshold) {
        std::fprintf(stderr, "Reading %4.0f%% Complete\r", static_cast<double>(figure));
        state.progressThreshold += 1.0f;
    }
}

void WriteSceneFile(ConversionState& state)
{
    OutputFile scene;
    if (!OpenOutput(scene, state.base + ".pov")) return;
    WriteScene(scene, state.base, state.bounds);
    if (!CloseOutput(scene)) state.failed = true;
}

void HandleObjLine(ConversionState& state, std::string_view line);

void ReadObjFile(ConversionState& state)
{
    std::string_view line;
    while (ReadLine(state.objFile, line)) {
        StripLineEnd(line);
        HandleObjLine(state, line);
    }
    if (state.objFile.readFailed) {
        std::printf("Sorry... Can't read '%s.obj'\n", state.base.c_str());
        state.failed = true;
    }
}

// Writes the object that a statement outside a face run has just ended, and moves to the next.
void FinishObject(ConversionState& state)
{
    std::fputs("\nCurrent object finished...\n", stderr);
    const std::string& name = SettleObjectName(state.groups);
    WriteObject(state, name);
    AdvanceGroupSlot(state.groups, !state.buffers.faces.empty());
    ResetForNextObject(state.buffers);
    state.inFaces = false;
}

// Handles one line of the OBJ file (line end already cut): object boundary, then the statement.
void HandleObjLine(ConversionState& state, std::string_view line)
{
    std::string_view keyword;
    std::string_view rest;
    // an indented line is the same statement; a line of white space only has the empty keyword
    SplitStatement(TrimLeadingSpace(line), keyword, rest);
    ReportProgress(state);
    if (state.inFaces && keyword != "f" && keyword != "usemtl") FinishObject(state);
    if (!keyword.empty() && keyword.front() == '#') {
        WriteCommentCopy(state.include, rest);
    } else if (keyword == "mtllib") {
        ReadMaterialLibraries(rest, state.objFolder, state.table);
    } else if (keyword == "v") {
        AddVertex(state.buffers, rest, state.bounds);
    } else if (keyword == "vt") {
        AddTexCoord(state.buffers, rest);
    } else if (keyword == "vn") {
        AddNormal(state.buffers, rest);
    } else if (keyword == "g") {
        // exporters leave blanks and tabs behind names; "usemtl skin " must meet "newmtl skin"
        state.name.assign(TrimTrailingSpace(rest));
        SetGroupName(state.groups, state.name);
    } else if (keyword == "o") {
        SetObjectStatementName(state.groups, TrimTrailingSpace(rest));
    } else if (keyword == "usemtl") {
        state.name.assign(TrimTrailingSpace(rest));
        MakeMaterialName(state.name);
        state.currentMaterial = FindOrAddMaterial(state.name, state.table);
        state.inFaces = true;
    } else if (keyword == "f") {
        // faces before any usemtl still need a texture that the texture include declares
        if (state.currentMaterial < 0) state.currentMaterial = FindOrAddMaterial("default", state.table);
        ParseFaceStatement(rest, state.buffers, state.currentMaterial);
        state.inFaces = true;
    }
}

TextureOptions TextureOptionsOf(const ConversionOptions& options)
{
    return TextureOptions{options.megapov, options.finish};
}
} // namespace

bool ConvertFile(const std::string& base, const ConversionOptions& options, const std::string& objPath)
{
    ConversionState state;
    state.base = base;
    state.options = options;
    PrintBanner(base, options);
    const std::string objName = objPath.empty() ? base + ".obj" : objPath;
    state.objFolder = std::filesystem::path(objName).parent_path().string();
    if (!OpenLineReader(state.objFile, objName, false)) {
        std::printf("Sorry... Can't read '%s'\n", objName.c_str());
        return false;
    }
    state.fileSize = FileSizeOf(state.objFile);
    if (!OpenOutput(state.include, base + ".inc")) {
        std::printf("Sorry... Can't write to '%s'\n", (base + ".inc").c_str());
        CloseLineReader(state.objFile);
        WriteTextureInclude(base + "t.inc", state.table, TextureOptionsOf(options));
        return false;
    }
    if (OpenOutput(state.udo, base + "u.udo")) WriteUdoHeader(state.udo, base);
    WriteMeshIncludeHead(state.include, base + "t.inc");

    ReadObjFile(state);

    WriteObject(state, SettleObjectName(state.groups));
    WriteMeshIncludeTail(state.include, state.groups, state.bounds);
    if (!CloseOutput(state.include)) state.failed = true;
    CloseLineReader(state.objFile);
    if (!CloseOutput(state.udo)) state.failed = true;
    WriteSceneFile(state);
    if (options.megapov) {
        ReportImageFiles(state.table);
        ReportMissingImages(state.table, state.objFolder);
    }
    state.buffers = ObjectBuffers{};
    if (!WriteTextureInclude(base + "t.inc", state.table, TextureOptionsOf(options))) state.failed = true;
    return !state.failed;
}

std::string ObjPathOf(const std::string& argument, const std::string& base)
{
    const std::string lower = base + ".obj";
    if (argument == lower || argument == base) return lower;
    std::error_code error;
    if (std::filesystem::exists(lower, error) || !std::filesystem::is_regular_file(argument, error)) return lower;
    return argument;
}
