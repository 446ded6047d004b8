#include "convert/convert_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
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

// A finished object on its way to the files: its faces and what belongs to it alone, and views of
// the records read so far. Its pieces hold it until the last of them is made; meanwhile the next
// object is read. Its storage then goes back to spare (on whichever thread made the last piece).
struct ObjectJob {
    ObjectBuffers buffers;
    SmoothNormals smooth; // with -sm: the computed normals
    std::shared_ptr<SpareBuffers> spare;
    ObjectJob() = default;
    ObjectJob(const ObjectJob&) = delete;
    ObjectJob& operator=(const ObjectJob&) = delete;
    ~ObjectJob()
    {
        if (!spare) return;
        ResetForNextObject(buffers);
        buffers.vertices = {};
        buffers.normals = {};
        buffers.texCoords = {};
        const std::lock_guard lock(spare->mutex);
        if (spare->buffers.size() < spare->most)
            spare->buffers.push_back(std::make_unique<ObjectBuffers>(std::move(buffers)));
    }
};

// Swaps what belongs to one object alone between a and b.
void SwapObjectParts(ObjectBuffers& a, ObjectBuffers& b)
{
    std::swap(a.faces, b.faces);
    std::swap(a.edgeCount, b.edgeCount);
    a.firstMeetings.swap(b.firstMeetings);
    a.flatFaces.swap(b.flatFaces);
    a.startsPolygon.swap(b.startsPolygon);
    std::swap(a.normalFaceCount, b.normalFaceCount);
    std::swap(a.texFaceCount, b.texFaceCount);
    std::swap(a.borrowedVertices, b.borrowedVertices);
    std::swap(a.borrowedNormals, b.borrowedNormals);
    std::swap(a.borrowedTexCoords, b.borrowedTexCoords);
    a.firstEdgeOfLow.swap(b.firstEdgeOfLow);
    a.chainLength.swap(b.chainLength);
    a.nextEdgeOfLow.swap(b.nextEdgeOfLow);
    a.edgeHigh.swap(b.edgeHigh);
    std::swap(a.edgeKeys, b.edgeKeys);
    std::swap(a.runs, b.runs);
}

// Moves the current object out of buffers into a job; buffers gets the storage of an earlier
// object for the next one.
std::shared_ptr<ObjectJob> TakeObject(ObjectBuffers& buffers, const std::shared_ptr<SpareBuffers>& spare)
{
    const auto job = std::make_shared<ObjectJob>();
    ObjectBuffers& taken = job->buffers;
    taken.vertices = buffers.vertices; // views: the records stay where they are
    taken.normals = buffers.normals;
    taken.texCoords = buffers.texCoords;
    taken.vertexBase = buffers.vertexBase;
    taken.normalBase = buffers.normalBase;
    taken.texBase = buffers.texBase;
    SwapObjectParts(taken, buffers);
    std::unique_ptr<ObjectBuffers> recycled;
    {
        const std::lock_guard lock(spare->mutex);
        if (!spare->buffers.empty()) {
            recycled = std::move(spare->buffers.back());
            spare->buffers.pop_back();
        }
    }
    if (recycled) SwapObjectParts(buffers, *recycled);
    // objects of a file tend to be alike: room for as many faces as this one had, unused until used
    if (FaceCount(taken.faces) < CompactFacesFrom && buffers.faces.plain.capacity() < FaceCount(taken.faces))
        buffers.faces.plain.reserve(FaceCount(taken.faces));
    if (buffers.startsPolygon.capacity() < taken.startsPolygon.size())
        buffers.startsPolygon.reserve(taken.startsPolygon.size());
    job->spare = spare;
    return job;
}

// Objects of up to this many faces are written whole by one worker each, several side by side;
// the text of a larger one is made in pieces by all of them.
constexpr std::size_t WholeObjectFaces = 1 << 18;
// Materials beyond which the table is not copied for such workers: its copies would cost more
// than the objects' text.
constexpr std::size_t CopiedMaterials = 4096;

// The table as it stands, for tasks that read it while it grows; null when it is too large.
std::shared_ptr<const MaterialTable> TableCopy(ConversionState& state)
{
    if (state.tableCopy && state.tableCopy->entries.size() == state.table.entries.size())
        return state.tableCopy;
    if (state.table.entries.size() > CopiedMaterials) return nullptr;
    auto copy = std::make_shared<MaterialTable>();
    copy->entries = state.table.entries; // the writers read the entries alone
    state.tableCopy = std::move(copy);
    return state.tableCopy;
}

// Hands a finished object whose text one worker makes whole: its notes are printed here first,
// in file order, so that the task only makes text. At most one such object per two threads waits
// in each file's queue.
void WriteWholeObject(ConversionState& state, const std::string& name, std::shared_ptr<ObjectJob> job,
                      std::shared_ptr<const MaterialTable> table)
{
    const ConversionOptions& options = state.options;
    const std::size_t held = state.pool->workers.threads.size() / 2 + 1;
    // what the notes say, from the runs the faces came in when that is enough
    ObjectNotes known;
    const FaceRunsSummary& runs = job->buffers.runs;
    if (runs.onlyRuns && !runs.zeroVertex && runs.highestVertex <= RecordCount(job->buffers.vertices)) {
        std::vector<std::int32_t> materials = runs.materials;
        SettleMaterials(materials);
        known.leftOut = 0;
        known.materials = static_cast<std::int64_t>(materials.size());
    }
    if (options.megapov) {
        ReportLeftOutFaces(name, known.leftOut >= 0 ? known.leftOut : CountLeftOutFaces(job->buffers));
    } else {
        SayPov3Notes(name, job->buffers, *table, !options.quiet, known);
    }
    if (state.udo.file != nullptr) {
        LimitHeldPieces(*state.udoText, held);
        AppendTask(
            *state.udoText,
            [job, name](PieceText& out) {
                RecordFaceEdges(job->buffers, 0);
                // room for the usual text at once: growing it copies it and touches new memory
                out.text.reserve(static_cast<std::size_t>(ObjectVertexCount(job->buffers)) * 34 +
                                 static_cast<std::size_t>(job->buffers.edgeCount) * 14 + 256);
                MakeTextHere(out, [&](OrderedText& text) {
                    AppendUdoVertices(text, name, job->buffers, nullptr);
                    AppendUdoEdges(text, name, job->buffers);
                });
            },
            true);
    }
    LimitHeldPieces(*state.includeText, held);
    AppendTask(
        *state.includeText,
        [job, name, table, options](PieceText& out) {
            if (options.smooth) ComputeSmoothNormals(job->buffers, options.smoothAngle, job->smooth);
            out.text.reserve(FaceCount(job->buffers.faces) * (options.megapov ? 96 : 224) +
                             static_cast<std::size_t>(ObjectVertexCount(job->buffers)) * 64 + 1024);
            MakeTextHere(out, [&](OrderedText& text) {
                if (options.megapov) {
                    AppendMesh2Object(text, name, job->buffers, *table, job->smooth, nullptr,
                                      WriterNotes::None);
                } else {
                    AppendPov3Object(text, name, job->buffers, *table, WriterNotes::None, job->smooth,
                                     nullptr);
                }
            });
        },
        true);
}

// How an object's text is shared out: while the file is read on, small objects go whole to one
// worker each; the file's last object, which nothing is read beside, is made in pieces by all.
enum class ObjectPlace : std::uint8_t { Amid, Last };

// Hands the finished object to the writers: its text is made by the workers while the file is
// read on; the notes on standard error are printed here, in file order.
void WriteObject(ConversionState& state, const std::string& name, ObjectPlace place = ObjectPlace::Amid)
{
    const std::shared_ptr<ObjectJob> job = TakeObject(state.buffers, state.spareBuffers);
    if (HasWorkers(state.pool->workers) && place == ObjectPlace::Amid &&
        FaceCount(job->buffers.faces) <= WholeObjectFaces) {
        std::shared_ptr<const MaterialTable> table = TableCopy(state);
        if (table) {
            WriteWholeObject(state, name, job, std::move(table));
            return;
        }
    }
    const std::shared_ptr<const void> keep = job;
    ObjectBuffers& buffers = job->buffers;
    if (state.options.smooth) ComputeSmoothNormals(buffers, state.options.smoothAngle, job->smooth);
    if (state.udo.file != nullptr) {
        // the edges, which only the UDO file needs, are found by a worker while the rest is made
        AppendUdoVertices(*state.udoText, name, buffers, keep);
        AppendUdoEdgesToFind(*state.udoText, name, buffers, keep);
    }
    if (state.options.megapov) {
        AppendMesh2Object(*state.includeText, name, buffers, state.table, job->smooth, keep);
    } else {
        AppendPov3Object(*state.includeText, name, buffers, state.table,
                         state.options.quiet ? WriterNotes::LeftOutOnly : WriterNotes::All, job->smooth,
                         keep);
    }
}

float ProgressFigure(const ConversionState& state, std::int64_t offset)
{
    const double position = static_cast<double>(offset);
    // a pipe has no size: count it as read through
    return static_cast<float>(state.fileSize > 0 ? position * 100.0 / static_cast<double>(state.fileSize)
                                                 : 100.0);
}

// The figure only grows with the offset: the first offset at which it reaches the threshold is
// found once per threshold, so that most lines cost one comparison.
std::int64_t FirstProgressOffset(const ConversionState& state)
{
    if (state.fileSize <= 0) return 0;
    std::int64_t low = 0;
    std::int64_t high = state.fileSize * 2 + 1;
    if (ProgressFigure(state, high) < state.progressThreshold) return INT64_MAX;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (ProgressFigure(state, middle) >= state.progressThreshold) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

void ReportProgress(ConversionState& state, std::int64_t offset)
{
    if (offset < state.progressOffset) return;
    const float figure = ProgressFigure(state, offset);
    if (figure >= state.progressThreshold) {
        if (!state.options.quiet)
            std::fprintf(stderr, "Reading %4.0f%% Complete\r", static_cast<double>(figure));
        state.progressThreshold += 1.0f;
        state.progressOffset = FirstProgressOffset(state);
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

// Writes the object that a statement outside a face run has just ended, and moves to the next.
void FinishObject(ConversionState& state)
{
    if (!state.options.quiet) std::fputs("\nCurrent object finished...\n", stderr);
    const std::string& name = SettleObjectName(state.groups);
    const bool hadFaces = FaceCount(state.buffers.faces) > 0;
    WriteObject(state, name);
    AdvanceGroupSlot(state.groups, hadFaces);
    ResetForNextObject(state.buffers);
    state.inFaces = false;
}

// Takes a run of lines whole, with the effect that handling them one by one has; false (and
// nothing done) for a face run whose corners must be resolved one by one: relative indices,
// indices past the records read, or records of earlier objects to borrow.
bool TakeRun(ConversionState& state, const ScannedBlock& block, const ScannedRun& run, bool written)
{
    ObjectBuffers& buffers = state.buffers;
    if (run.kind == StatementKind::Face &&
        !(written && run.lowestVertex > buffers.vertexBase && run.lowestTexture > buffers.texBase &&
          run.lowestNormal > buffers.normalBase))
        return false;
    ReportProgress(state, block.offset + static_cast<std::int64_t>(block.lines[run.firstLine].end));
    if (state.inFaces && run.kind != StatementKind::Face) FinishObject(state);
    // faces before any usemtl still need a texture that the texture include declares; its note
    // comes where the run's first line has been read
    if (run.kind == StatementKind::Face && state.currentMaterial < 0)
        state.currentMaterial = FindOrAddMaterial("default", state.table);
    // the lines that reach the next figure, found by searching the lines' ends (which grow): a
    // pass over every line would fetch them all from the processor that scanned them
    const ScannedLine* const lines = block.lines.data();
    for (std::size_t k = run.firstLine + 1; k < run.endLine; ++k) {
        const std::int64_t wanted = state.progressOffset - block.offset;
        k = static_cast<std::size_t>(std::partition_point(lines + k, lines + run.endLine,
                                                          [wanted](const ScannedLine& line) {
                                                              return static_cast<std::int64_t>(line.end) <
                                                                     wanted;
                                                          }) -
                                     lines);
        if (k == run.endLine) break;
        ReportProgress(state, block.offset + static_cast<std::int64_t>(lines[k].end));
    }
    switch (run.kind) {
    case StatementKind::Vertex:
        AppendRecords(buffers.vertices, block.vertices.data() + run.first, run.count);
        MergeBounds(run.bounds, state.bounds);
        break;
    case StatementKind::TexCoord:
        AppendRecords(buffers.texCoords, block.texCoords.data() + run.first, run.count);
        break;
    case StatementKind::Normal:
        AppendRecords(buffers.normals, block.normals.data() + run.first, run.count);
        break;
    default: {
        AppendFaces(buffers.faces, block.faces.data() + run.first, run.count, state.currentMaterial);
        buffers.startsPolygon.insert(
            buffers.startsPolygon.end(), block.startsPolygon.begin() + static_cast<std::ptrdiff_t>(run.first),
            block.startsPolygon.begin() + static_cast<std::ptrdiff_t>(run.first + run.count));
        buffers.normalFaceCount += run.normalFaces;
        buffers.texFaceCount += run.texFaces;
        if (run.count > 0) {
            NoteMaterial(buffers.runs.materials, state.currentMaterial);
            if (run.highestVertex > buffers.runs.highestVertex)
                buffers.runs.highestVertex = run.highestVertex;
            buffers.runs.zeroVertex = buffers.runs.zeroVertex || run.zeroVertex;
        }
        if (state.options.smooth) buffers.flatFaces.resize(FaceCount(buffers.faces), state.smoothingOff);
        state.inFaces = true;
        break;
    }
    }
    return true;
}

// Has a worker make the record storage that the block's records and the next ones will take, so
// that its pages are touched there: this thread would otherwise spend much of its time in page
// faults (a block of records is 1.5 MB of new memory).
template <typename T> void PrepareRecords(Workers& workers, RecordArray<T>& records, std::size_t count)
{
    const std::size_t blocks = PromiseBlocksAhead(records, count + RecordBlockSize);
    if (blocks == 0) return;
    RunUrgent(workers, [store = records.store, blocks] {
        try {
            MakeBlocksAhead(*store, blocks);
        } catch (...) {
            const std::lock_guard lock(store->readyMutex);
            store->promised -= blocks; // the converting thread makes them when it needs them
            throw;
        }
    });
}

void PrepareRecordRoom(ConversionState& state, const ScannedBlock& block)
{
    Workers& workers = state.pool->workers;
    if (!HasWorkers(workers)) return;
    PrepareRecords(workers, state.buffers.vertices, block.vertices.size());
    PrepareRecords(workers, state.buffers.normals, block.normals.size());
    PrepareRecords(workers, state.buffers.texCoords, block.texCoords.size());
}

// Handles the scanned statements of one block in file order: object boundaries, then each
// statement against what the statements before it left.
void HandleBlock(ConversionState& state, const ScannedBlock& block)
{
    std::size_t vertex = 0;
    std::size_t normal = 0;
    std::size_t texCoord = 0;
    // the corners as written stand when no index of the block looks back past what was read
    const bool written = !block.relative && block.maxTexExcess <= RecordCount(state.buffers.texCoords) &&
                         block.maxNormalExcess <= RecordCount(state.buffers.normals);
    std::size_t nextRun = 0;
    for (std::size_t at = 0; at < block.lines.size(); ++at) {
        if (nextRun < block.runs.size() && block.runs[nextRun].firstLine == at) {
            const ScannedRun& run = block.runs[nextRun++];
            if (TakeRun(state, block, run, written)) {
                if (run.kind == StatementKind::Vertex) vertex += run.count;
                if (run.kind == StatementKind::TexCoord) texCoord += run.count;
                if (run.kind == StatementKind::Normal) normal += run.count;
                at = run.endLine - 1;
                continue;
            }
        }
        const ScannedLine& line = block.lines[at];
        ReportProgress(state, block.offset + static_cast<std::int64_t>(line.end));
        const StatementKind kind = line.kind;
        if (state.inFaces && kind != StatementKind::Face && kind != StatementKind::Usemtl)
            FinishObject(state);
        switch (kind) {
        case StatementKind::Comment:
            AppendCommentCopy(*state.includeText, StatementText(block, line), state.comment);
            break;
        case StatementKind::Mtllib:
            ReadMaterialLibraries(StatementText(block, line), state.objFolder, state.table);
            break;
        case StatementKind::Vertex: {
            const Point3& point = block.vertices[vertex++];
            AppendRecord(state.buffers.vertices) = point;
            UpdateBounds(point, state.bounds);
            break;
        }
        case StatementKind::TexCoord:
            AppendRecord(state.buffers.texCoords) = block.texCoords[texCoord++];
            break;
        case StatementKind::Normal:
            AppendRecord(state.buffers.normals) = block.normals[normal++];
            break;
        case StatementKind::Group:
            state.name.assign(StatementText(block, line));
            SetGroupName(state.groups, state.name);
            break;
        case StatementKind::ObjectName:
            SetObjectStatementName(state.groups, StatementText(block, line));
            break;
        case StatementKind::Usemtl:
            state.name.assign(StatementText(block, line));
            MakeMaterialName(state.name);
            state.currentMaterial = FindOrAddMaterial(state.name, state.table);
            state.inFaces = true;
            break;
        case StatementKind::Face:
            // faces before any usemtl still need a texture that the texture include declares
            if (state.currentMaterial < 0) state.currentMaterial = FindOrAddMaterial("default", state.table);
            if (written) {
                AddCorners(state.buffers, block.writtenCorners.data() + line.first, line.count,
                           state.currentMaterial);
            } else {
                AddFaceCorners(state.buffers, block.corners.data() + line.first, line.count,
                               state.currentMaterial);
            }
            if (state.options.smooth)
                state.buffers.flatFaces.resize(FaceCount(state.buffers.faces), state.smoothingOff);
            state.inFaces = true;
            break;
        case StatementKind::Smoothing: {
            // smoothing groups: only "off" and 0 matter, for -sm; the statement still ends a face run
            const std::string_view group = StatementText(block, line);
            state.smoothingOff = group == "off" || group == "0";
            break;
        }
        case StatementKind::Other:
            break;
        }
    }
}

// Bytes of OBJ text per block: a few blocks per thread on a file of a few MB already, so that
// the threads share its scan; no more than 128 KiB, so that a block and its scanned statements
// stay small while they pass from the thread that scans them to the one that handles them (256
// KiB measured 3-10 % slower with two threads, 64 KiB slower with all of them).
std::size_t BlockBytesFor(std::int64_t fileSize, int threads)
{
    constexpr std::int64_t Smallest = 16 * 1024;
    constexpr std::int64_t Largest = 128 * 1024;
    const std::int64_t share = fileSize / (4 * static_cast<std::int64_t>(threads));
    return static_cast<std::size_t>(share < Smallest ? Smallest : share > Largest ? Largest : share);
}

std::unique_ptr<BlockJob> NewBlockJob(ConversionState& state)
{
    if (state.spareBlocks.empty()) return std::make_unique<BlockJob>();
    std::unique_ptr<BlockJob> job = std::move(state.spareBlocks.back());
    state.spareBlocks.pop_back();
    return job;
}

// Where the blocks come from: with workers and a regular file, the lines that start in
// consecutive ranges of bytes, each read by position by the worker that scans it (its text is
// then in that worker's cache, and the converting thread reads nothing); otherwise the line
// reader, in order.
struct BlockSource {
    bool byPosition = false;
    PositionedFile file;
    std::int64_t blockBytes = 0;
    std::int64_t blocks = 0; // by position: how many, and the next one to queue
    std::int64_t next = 0;
    bool more = true;
};

BlockSource BlockSourceFor(ConversionState& state, int threads)
{
    BlockSource source;
    source.blockBytes = static_cast<std::int64_t>(BlockBytesFor(state.fileSize, threads));
    source.byPosition = HasWorkers(state.pool->workers) && CanReadAtPositions(state.objFile);
    if (source.byPosition) {
        source.file = PositionedFileOf(state.objFile);
        const std::int64_t text = state.fileSize - source.file.textStart;
        source.blocks = text <= source.blockBytes ? 1 : (text + source.blockBytes - 1) / source.blockBytes;
    }
    return source;
}

// Hands the next block to the workers' scan; false when there is none left.
bool QueueNextBlock(ConversionState& state, BlockSource& source)
{
    if (!source.more) return false;
    std::unique_ptr<BlockJob> job = NewBlockJob(state);
    BlockJob* target = job.get();
    std::function<void()> scan;
    if (source.byPosition) {
        const std::int64_t from = source.file.textStart + source.next * source.blockBytes;
        const std::int64_t to =
            source.next + 1 == source.blocks ? -1 : from + source.blockBytes; // the last reads to the end
        source.more = ++source.next < source.blocks;
        scan = [target, file = source.file, from, to] {
            target->readFailed =
                !ReadLinesStartingIn(file, from, to, target->block.text, target->block.offset);
            ScanBlock(target->block);
        };
    } else {
        if (!ReadLineBlock(state.objFile, target->block.text, target->block.offset,
                           static_cast<std::size_t>(source.blockBytes))) {
            source.more = false;
            state.spareBlocks.push_back(std::move(job));
            return false;
        }
        target->readFailed = false; // the reader itself tells of a failed read
        scan = [target] { ScanBlock(target->block); };
    }
    state.blocksAhead.push_back(std::move(job));
    RunAhead(state.pool->workers, std::move(scan), target->scanned);
    return true;
}

// Reads the OBJ file in blocks of whole lines: the workers scan the blocks ahead while this
// thread handles each scanned block in turn.
void ReadObjFile(ConversionState& state)
{
    Workers& workers = state.pool->workers;
    const int threads = static_cast<int>(workers.threads.size()) + 1;
    const std::size_t ahead = static_cast<std::size_t>(threads);
    BlockSource source = BlockSourceFor(state, threads);
    bool unreadable = false;
    for (;;) {
        while (state.blocksAhead.size() < ahead && QueueNextBlock(state, source)) {}
        if (state.blocksAhead.empty()) break;
        BlockJob& front = *state.blocksAhead.front();
        WaitFor(workers, front.scanned, Helping::AlsoAhead);
        ThrowIfTaskFailed(workers);
        // a block that cannot be read ends the file: the lines before it are converted
        if (front.readFailed) {
            state.objFile.readFailed = true;
            source.more = false;
            unreadable = true;
        }
        if (!unreadable) {
            PrepareRecordRoom(state, front.block);
            HandleBlock(state, front.block);
        }
        state.spareBlocks.push_back(std::move(state.blocksAhead.front()));
        state.blocksAhead.pop_front();
    }
    state.spareBlocks.clear();
    if (state.objFile.readFailed) {
        std::printf("Sorry... Can't read '%s'\n", ForTerminal(state.objName).c_str());
        state.failed = true;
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
    state.pool = std::make_unique<WorkerPool>(state.options.threads);
    state.spareBuffers = std::make_shared<SpareBuffers>();
    state.spareBuffers->most = static_cast<std::size_t>(state.options.threads) + 4;
    if (!OpenReportedOutput(state, state.include, base + ".inc")) {
        CloseLineReader(state.objFile);
        WriteTextureFile(state);
        return;
    }
    if (OpenReportedOutput(state, state.udo, base + "u.udo")) WriteUdoHeader(state.udo, base);
    WriteMeshIncludeHead(state.include, base + "t.inc");
    state.includeText.emplace(state.include, state.pool->workers);
    state.udoText.emplace(state.udo, state.pool->workers);

    ReadObjFile(state);
    // the record storage made ahead of records that never came is not kept while the last object
    // is written
    DropBlocksAhead(state.buffers.vertices);
    DropBlocksAhead(state.buffers.normals);
    DropBlocksAhead(state.buffers.texCoords);

    WriteObject(state, SettleObjectName(state.groups), ObjectPlace::Last);
    FinishText(*state.includeText);
    FinishText(*state.udoText);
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
        // the workers let go of what they work on; then what this conversion holds goes first, so
        // that the report and the next argument have room
        if (state.pool) WaitUntilIdle(state.pool->workers);
        state.blocksAhead.clear();
        state.spareBlocks.clear();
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
