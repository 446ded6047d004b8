#include "convert/convert_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <unistd.h>

#include "convert/conversion_threads.h"
#include "convert/object_jobs.h"
#include "convert/read_blocks.h"
#include "material/images.h"
#include "obj/faces.h"
#include "output/finish.h"
#include "output/lines.h"
#include "output/mesh_include.h"
#include "output/scene.h"
#include "output/texture_include.h"
#include "output/udo.h"
#include "text/console.h"
#include "text/words.h"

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
    std::printf("\nExporting '%s' to %s format...\n\n", b, WritersOf(options.dialect).formatName);
    std::printf("Source Wavefront OBJ file:   %s.obj\n", s);
    std::printf("Source material file:        %s.mtl\n", s);
    std::printf("Target POV-Ray scene:        %s.pov\n", b);
    std::printf("Target Moray UDO:            %su.udo\n", b);
    std::printf("Target POV-Ray mesh file:    %s.inc\n", b);
    std::printf("Target POV-Ray texture file: %st.inc\n\n", b);
}

// Opens one output; one that cannot be created is reported and fails the conversion.
bool OpenReportedOutput(ConversionState& state, OutputFile& out, const std::string& path)
{
    if (OpenOutput(out, path)) return true;
    Sorry("Can't write to '%s'\n", ForTerminal(path).c_str());
    state.failed = true;
    return false;
}

// The base name the scene and the mesh include name the other outputs by. With -o every output
// lies in that folder, and the scene renders from there: the file name alone. Without it, the
// name as given, from the working folder.
std::string IncludeBase(const ConversionState& state)
{
    if (state.options.outputFolder.empty()) return state.files.base;
    return std::filesystem::path(state.files.base).filename().string();
}

void WriteSceneFile(ConversionState& state)
{
    if (!OpenReportedOutput(state, state.files.scene, state.files.base + ".pov")) return;
    SceneOptions options;
    options.zUp = state.options.zUp;
    options.gammaFirst = DeclaresColourTextures(state.colours, state.table);
    const bool mapsImages = WritersOf(state.options.dialect).mapsImages;
    options.radiosity =
        state.options.materialFinish &&
        std::any_of(state.table.entries.begin(), state.table.entries.end(),
                    [&](const Material& m) { return Emits(m) || (mapsImages && !m.mapKe.empty()); });
    options.includeBase = IncludeBase(state);
    options.source = state.files.objName;
    options.libraries = state.table.libraryNames;
    options.view = state.options.view;
    options.azimuth = state.options.azimuth;
    options.elevation = state.options.elevation;
    WriteScene(state.files.scene, state.files.base, state.bounds, options);
    if (!CloseOutput(state.files.scene)) state.failed = true;
}

void WriteTextureFile(ConversionState& state)
{
    if (!OpenReportedOutput(state, state.files.textures, state.files.base + "t.inc")) return;
    const TextureOptions options{state.options.dialect, state.options.materialFinish,
                                 state.options.transparency, &state.files.images};
    WriteTextureInclude(state.files.textures, state.table, options);
    if (state.options.lines)
        AppendLineRadius(state.files.textures.pending, state.options.lineRadius, state.bounds);
    WriteColourTextures(state.files.textures, state.colours, state.table, options);
    if (!CloseOutput(state.files.textures)) state.failed = true;
}

// POV-Ray reads a file name in an #include up to a line end or a quote: a base name with a
// control byte cannot be included safely (a line feed would end the scene's comment line and
// run the rest of the name as scene code). Nor can any string of POV-Ray 3.7 name a file with a
// backslash right before a quote: it reads a backslash and a quote as the quote, and keeps two
// backslashes as two, so no escaping spells it; any other backslash is read as it stands.
bool CannotBeIncluded(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
        if (c == '\\' && at + 1 < text.size() && text[at + 1] == '"') return true;
    }
    return false;
}

// One line of warning for a name that POV-Ray 3.7 will not open, though it can be written.
void WarnOfUnreadableName(const std::string& base)
{
    constexpr std::size_t MaxIncludePath = 255;
    for (const char c : base) {
        if (static_cast<unsigned char>(c) > 0x7F) {
            Warn("Warning: POV-Ray 3.7 cannot open the files of '%s': the name holds non-ASCII bytes\n",
                 base.c_str());
            return;
        }
    }
    if (base.size() + 5 > MaxIncludePath)
        Warn("Warning: POV-Ray 3.7 cannot open the files of '%s': their names are longer than %zu "
             "characters\n",
             base.c_str(), MaxIncludePath);
}

void ConvertOpenedFile(ConversionState& state)
{
    const std::string& base = state.files.base;
    state.progress.fileSize = FileSizeOf(state.files.objFile);
    state.progress.shown = !state.options.quiet && ::isatty(STDERR_FILENO) == 1;
    state.threads = std::make_unique<ConversionThreads>();
    ConversionThreads& threads = *state.threads;
    threads.pool = std::make_unique<WorkerPool>(state.options.threads);
    threads.spareBuffers = std::make_shared<SpareBuffers>();
    threads.spareBuffers->most = static_cast<std::size_t>(state.options.threads) + 4;
    if (!OpenReportedOutput(state, state.files.include, base + ".inc")) {
        CloseLineReader(state.files.objFile);
        WriteTextureFile(state);
        return;
    }
    if (OpenReportedOutput(state, state.files.udo, base + "u.udo")) WriteUdoHeader(state.files.udo, base);
    WriteMeshIncludeHead(state.files.include, IncludeBase(state) + "t.inc");
    threads.includeText.emplace(state.files.include, threads.pool->workers);
    threads.udoText.emplace(state.files.udo, threads.pool->workers);

    ReadObjFile(state);
    // the record storage made ahead of records that never came is not kept while the last object
    // is written
    DropBlocksAhead(state.buffers.vertices);
    DropBlocksAhead(state.buffers.normals);
    DropBlocksAhead(state.buffers.texCoords);

    // objects with nothing to write are not declared, but for the last when no other had faces:
    // a file with nothing to write keeps its empty object and a union of it
    const bool lastHasFaces = FaceCount(state.buffers.faces) > 0 || HasLineElements(state.buffers.lines);
    WriteObject(state, SettleObjectName(state.groups), ObjectPlace::EndOfFile,
                !state.reading.anyEarlierFaces);
    FinishText(*threads.includeText);
    FinishText(*threads.udoText);
    std::vector<std::uint8_t> declared;
    for (const std::atomic<std::uint8_t>& slot : threads.slotDeclared) declared.push_back(slot.load());
    WriteMeshIncludeTail(state.files.include, state.groups, declared, state.bounds,
                         state.reading.anyEarlierFaces || lastHasFaces);
    if (!CloseOutput(state.files.include)) state.failed = true;
    CloseLineReader(state.files.objFile);
    if (!CloseOutput(state.files.udo)) state.failed = true;
    WriteSceneFile(state);
    if (WritersOf(state.options.dialect).mapsImages) {
        if (!state.options.quiet) ReportImageFiles(state.table); // -q: a batch's log holds warnings alone
        ImageFinder& images = state.files.images;
        images.objFolder = state.files.objFolder;
        images.outputFolder = state.options.outputFolder;
        FindMapImages(images, state.table);
    }
    if (state.reading.skippedLines > 0 || state.reading.skippedPoints > 0)
        Warn("%lld line and %lld point elements skipped; -lines draws them\n",
             static_cast<long long>(state.reading.skippedLines),
             static_cast<long long>(state.reading.skippedPoints));
    if (state.reading.lineCornersLeftOut > 0)
        Warn("%lld corners of line and point elements name no vertex read; left out\n",
             static_cast<long long>(state.reading.lineCornersLeftOut));
    if (!state.options.lastConversion) state.buffers = ObjectBuffers{};
    if (state.options.transparency) ReportOpaqueTr(state.table);
    WriteTextureFile(state);
}
} // namespace

bool ConvertFile(const std::string& base, const ConversionOptions& options, const std::string& objPath)
{
    if (CannotBeIncluded(base)) {
        Sorry("Can't convert '%s': POV-Ray cannot include a file of that name\n", ForTerminal(base).c_str());
        return false;
    }
    // the last conversion's records, buffers and text storage are left to the end of the process
    // (its threads are ended): giving back a few hundred MB piece by piece took the last tens of
    // ms of a run on one thread. The sanitizer builds give everything back, for their leak check.
    auto owned = std::make_unique<ConversionState>();
    struct KeptToTheEnd {
        std::unique_ptr<ConversionState>& state;
        ~KeptToTheEnd()
        {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            if (!state || !state->options.lastConversion) return;
            if (state->threads) state->threads->pool.reset();
            (void)state.release();
#endif
        }
    } keptToTheEnd{owned};
    ConversionState& state = *owned;
    state.files.base = base;
    state.options = options;
    state.files.objName = objPath.empty() ? base + ".obj" : objPath;
    // -q: no banner, and every warning and Sorry line begins with the model's name
    const MessageModel model(state.files.objName, options.quiet);
    if (!options.quiet) PrintBanner(base, state.files.objName, options);
    WarnOfUnreadableName(base);
    state.files.objFolder = std::filesystem::path(state.files.objName).parent_path().string();
    if (!OpenLineReader(state.files.objFile, state.files.objName, false)) {
        Sorry("Can't read '%s'\n", ForTerminal(state.files.objName).c_str());
        return false;
    }
    try {
        ConvertOpenedFile(state);
    } catch (const std::bad_alloc&) {
        // the workers let go of what they work on; then what this conversion holds goes first, so
        // that the report and the next argument have room
        if (state.threads && state.threads->pool) WaitUntilIdle(state.threads->pool->workers);
        if (state.threads) ClearBlockQueue(state.threads->blocks);
        state.buffers = ObjectBuffers{};
        state.table = MaterialTable{};
        state.groups = GroupNameTable{};
        for (OutputFile* out :
             {&state.files.include, &state.files.udo, &state.files.scene, &state.files.textures})
            DiscardOutput(*out);
        CloseLineReader(state.files.objFile);
        Sorry("Out of memory converting '%s'\n", ForTerminal(base).c_str());
        return false;
    }
    return !state.failed;
}
