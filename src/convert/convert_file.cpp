#include "convert/convert_file.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "material/images.h"
#include "obj/faces.h"
#include "obj/smooth_normals.h"
#include "obj/text_scan.h"
#include "output/mesh2.h"
#include "output/mesh_include.h"
#include "output/pov3_mesh.h"
#include "output/scene.h"
#include "output/texture_include.h"
#include "output/udo.h"

namespace {
void PrintBanner(const std::string& base, const std::string& objName, const ConversionOptions& options)
{
    const char* b = base.c_str();
    // with -o the outputs are named after the folder, the sources after the argument
    std::string source = base;
    if (!options.outputFolder.empty()) {
        source = objName;
        if (HasObjExtension(source)) source.resize(source.rfind('.'));
    }
    const std::string shownSource = ForTerminal(source);
    const char* s = shownSource.c_str();
    // the base name holds no control byte (ConvertFile refuses those), so it is printed as it is
    std::printf(options.megapov ? "\nExporting '%s' to Megapov format...\n\n"
                                : "\nExporting '%s' to POV-Ray 3 format...\n\n",
                b);
    std::printf("Source Wavefront OBJ file:   %s.obj\n", s);
    std::printf("Source material file:        %s.mtl\n", s);
    std::printf("Target POV-Ray scene:        %s.pov\n", b);
    std::printf("Target Moray UDO:            %su.udo\n", b);
    std::printf("Target POV-Ray mesh file:    %s.inc\n", b);
    std::printf("Target POV-Ray texture file: %st.inc\n\n", b);
}

void WriteObject(ConversionState& state, const std::string& name)
{
    if (state.options.smooth) ComputeSmoothNormals(state.buffers, state.options.smoothAngle, state.smooth);
    if (state.options.megapov) {
        WriteMesh2Object(state.include, name, state.buffers, state.table, state.smooth);
    } else {
        WritePov3Object(state.include, name, state.buffers, state.table, !state.options.quiet, state.smooth);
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
        if (!state.options.quiet)
            std::fprintf(stderr, "Reading %4.0f%% Complete\r", static_cast<double>(figure));
        state.progressThreshold += 1.0f;
    }
}

// Opens one output; one that cannot be created is reported and fails the conversion.
bool OpenReportedOutput(ConversionState& state, OutputFile& out, const std::string& path)
{
    if (OpenOutput(out, path)) return true;
    std::printf("Sorry... Can't write to '%s'\n", ForTerminal(path).c_str());
    state.failed = true;
    return false;
}

void WriteSceneFile(ConversionState& state)
{
    if (!OpenReportedOutput(state, state.scene, state.base + ".pov")) return;
    WriteScene(state.scene, state.base, state.bounds, state.options.zUp);
    if (!CloseOutput(state.scene)) state.failed = true;
}

void WriteTextureFile(ConversionState& state)
{
    if (!OpenReportedOutput(state, state.textures, state.base + "t.inc")) return;
    const TextureOptions options{state.options.megapov, state.options.finish, state.options.transparency};
    WriteTextureInclude(state.textures, state.table, options);
    if (!CloseOutput(state.textures)) state.failed = true;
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
        std::printf("Sorry... Can't read '%s'\n", ForTerminal(state.objName).c_str());
        state.failed = true;
    }
}

// Writes the object that a statement outside a face run has just ended, and moves to the next.
void FinishObject(ConversionState& state)
{
    if (!state.options.quiet) std::fputs("\nCurrent object finished...\n", stderr);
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
        if (state.options.smooth)
            state.buffers.flatFaces.resize(state.buffers.faces.size(), state.smoothingOff);
        state.inFaces = true;
    } else if (keyword == "s") {
        // smoothing groups: only "off" and 0 matter, for -sm; the statement still ends a face run
        const std::string_view group = TrimTrailingSpace(rest);
        state.smoothingOff = group == "off" || group == "0";
    }
}

// POV-Ray reads a file name in an #include up to a line end or a quote: a base name with a
// control byte cannot be included safely (a line feed would end the scene's comment line and
// run the rest of the name as scene code).
bool HasControlByte(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// One line of warning for a name that POV-Ray 3.7 will not open, though it can be written.
void WarnOfUnreadableName(const std::string& base)
{
    constexpr std::size_t MaxIncludePath = 255;
    for (const char c : base) {
        if (static_cast<unsigned char>(c) > 0x7F) {
            std::fprintf(
                stderr,
                "Warning: POV-Ray 3.7 cannot open the files of '%s': the name holds non-ASCII bytes\n",
                base.c_str());
            return;
        }
    }
    if (base.size() + 5 > MaxIncludePath)
        std::fprintf(stderr,
                     "Warning: POV-Ray 3.7 cannot open the files of '%s': their names are longer than %zu "
                     "characters\n",
                     base.c_str(), MaxIncludePath);
}

void ConvertOpenedFile(ConversionState& state)
{
    const std::string& base = state.base;
    state.fileSize = FileSizeOf(state.objFile);
    if (!OpenReportedOutput(state, state.include, base + ".inc")) {
        CloseLineReader(state.objFile);
        WriteTextureFile(state);
        return;
    }
    if (OpenReportedOutput(state, state.udo, base + "u.udo")) WriteUdoHeader(state.udo, base);
    WriteMeshIncludeHead(state.include, base + "t.inc");

    ReadObjFile(state);

    WriteObject(state, SettleObjectName(state.groups));
    WriteMeshIncludeTail(state.include, state.groups, state.bounds);
    if (!CloseOutput(state.include)) state.failed = true;
    CloseLineReader(state.objFile);
    if (!CloseOutput(state.udo)) state.failed = true;
    WriteSceneFile(state);
    if (state.options.megapov) {
        ReportImageFiles(state.table);
        ReportMissingImages(state.table, state.objFolder);
    }
    state.buffers = ObjectBuffers{};
    WriteTextureFile(state);
}
} // namespace

bool ConvertFile(const std::string& base, const ConversionOptions& options, const std::string& objPath)
{
    if (HasControlByte(base)) {
        std::printf("Sorry... Can't convert '%s': POV-Ray cannot include a file of that name\n",
                    ForTerminal(base).c_str());
        return false;
    }
    ConversionState state;
    state.base = base;
    state.options = options;
    state.groups.quiet = options.quiet;
    state.table.quiet = options.quiet;
    state.objName = objPath.empty() ? base + ".obj" : objPath;
    PrintBanner(base, state.objName, options);
    WarnOfUnreadableName(base);
    state.objFolder = std::filesystem::path(state.objName).parent_path().string();
    if (!OpenLineReader(state.objFile, state.objName, false)) {
        std::printf("Sorry... Can't read '%s'\n", ForTerminal(state.objName).c_str());
        return false;
    }
    try {
        ConvertOpenedFile(state);
    } catch (const std::bad_alloc&) {
        // what this conversion holds goes first, so that the report and the next argument have room
        state.buffers = ObjectBuffers{};
        state.table = MaterialTable{};
        state.groups = GroupNameTable{};
        for (OutputFile* out : {&state.include, &state.udo, &state.scene, &state.textures})
            DiscardOutput(*out);
        CloseLineReader(state.objFile);
        std::printf("Sorry... Out of memory converting '%s'\n", ForTerminal(base).c_str());
        return false;
    }
    return !state.failed;
}

std::string ObjPathOf(const std::string& argument, const std::string& base)
{
    const std::string lower = base + ".obj";
    if (argument == lower || argument == base) return lower;
    std::error_code error;
    if (std::filesystem::exists(lower, error) || !std::filesystem::is_regular_file(argument, error))
        return lower;
    return argument;
}

namespace {
constexpr const char* Roles[4] = {"mesh include", "texture include", "UDO file", "scene"};

std::string ClaimKey(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}
} // namespace

bool ConvertArgument(const std::string& argument, const ConversionOptions& options, OutputClaims& claims)
{
    std::string source = argument;
    if (HasObjExtension(source)) source.resize(source.rfind('.'));
    std::string base = source;
    if (!options.outputFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.outputFolder, error);
        if (!std::filesystem::is_directory(options.outputFolder, error)) {
            std::printf("Sorry... Can't make the folder '%s' for '%s'\n",
                        ForTerminal(options.outputFolder).c_str(), ForTerminal(argument).c_str());
            return false;
        }
        base =
            (std::filesystem::path(options.outputFolder) / std::filesystem::path(source).filename()).string();
    }
    const std::string outputs[4] = {base + ".inc", base + "t.inc", base + "u.udo", base + ".pov"};
    for (int role = 0; role < 4; ++role) {
        const auto found = claims.byPath.find(ClaimKey(outputs[role]));
        if (found == claims.byPath.end() || found->second.role == role) continue;
        std::printf("Sorry... '%s' would overwrite '%s' of '%s'\n", ForTerminal(outputs[role]).c_str(),
                    Roles[found->second.role], ForTerminal(found->second.base).c_str());
        return false;
    }
    const bool converted = ConvertFile(base, options, ObjPathOf(argument, source));
    for (int role = 0; role < 4; ++role) claims.byPath[ClaimKey(outputs[role])] = OutputClaim{role, base};
    return converted;
}
