#include "convert/object_jobs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "convert/conversion_threads.h"
#include "geometry/smooth_normals.h"
#include "mesh/object_edges.h"
#include "obj/faces.h"
#include "output/dialects.h"
#include "output/lines.h"
#include "output/mesh_faces.h"
#include "output/udo.h"

namespace {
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
        buffers.colourIds = {};
        const std::lock_guard lock(spare->mutex);
        if (spare->buffers.size() < spare->most)
            spare->buffers.push_back(std::make_unique<ObjectBuffers>(std::move(buffers)));
    }
};

// Moves the current object out of buffers into a job; buffers gets the storage of an earlier
// object for the next one.
std::shared_ptr<ObjectJob> TakeObject(ObjectBuffers& buffers, const std::shared_ptr<SpareBuffers>& spare)
{
    const auto job = std::make_shared<ObjectJob>();
    ObjectBuffers& taken = job->buffers;
    taken.vertices = buffers.vertices; // views: the records stay where they are
    taken.normals = buffers.normals;
    taken.texCoords = buffers.texCoords;
    taken.colourIds = buffers.colourIds;
    taken.vertexBase = buffers.vertexBase;
    taken.normalBase = buffers.normalBase;
    taken.texBase = buffers.texBase;
    std::swap(PartsOf(taken), PartsOf(buffers));
    std::unique_ptr<ObjectBuffers> recycled;
    {
        const std::lock_guard lock(spare->mutex);
        if (!spare->buffers.empty()) {
            recycled = std::move(spare->buffers.back());
            spare->buffers.pop_back();
        }
    }
    if (recycled) std::swap(PartsOf(buffers), PartsOf(*recycled));
    // objects of a file tend to be alike: room for as many faces as this one had, unused until used
    if (FaceCount(taken.faces) < CompactFacesFrom && buffers.faces.plain.capacity() < FaceCount(taken.faces))
        buffers.faces.plain.reserve(FaceCount(taken.faces));
    if (buffers.startsPolygon.capacity() < taken.startsPolygon.size())
        buffers.startsPolygon.reserve(taken.startsPolygon.size());
    job->spare = spare;
    return job;
}

// Objects of up to this many faces are written whole by one worker each, several side by side;
// the text of a larger one is made in pieces by all of them. A whole object's text waits whole
// until the objects before it are written, and several wait at once (WholeObjectsHeld): beyond
// this size (about 14 MB of POV-Ray 3 text) that costs more memory than sharing the object costs
// time.
constexpr std::size_t WholeObjectFaces = 1 << 16;
// Materials beyond which the table is not copied for such workers: a copy shares all but the last
// few dozen entries, but its table of chunks grows with the materials.
constexpr std::size_t CopiedMaterials = 4096;

// The table as it stands, for tasks that read it while it grows; null when it is too large.
std::shared_ptr<const MaterialTable> TableCopy(ConversionState& state)
{
    std::shared_ptr<const MaterialTable>& kept = state.threads->wholeObjectTable;
    if (kept && kept->entries.size() == state.table.entries.size() &&
        kept->paintedFallback == state.table.paintedFallback)
        return kept;
    if (state.table.entries.size() > CopiedMaterials) return nullptr;
    auto copy = std::make_shared<MaterialTable>();
    copy->entries = state.table.entries; // the writers read the entries and the fallback alone
    copy->paintedFallback = state.table.paintedFallback;
    kept = std::move(copy);
    return kept;
}

// The object's declaration in the mesh include, in the chosen dialect; declared tells whether
// there is one.
void AppendObjectDeclaration(OrderedText& include, const std::string& name, const ObjectBuffers& buffers,
                             const MaterialTable& table, const SmoothNormals& smooth,
                             const ConversionOptions& options, WriterNotes notes,
                             const std::shared_ptr<const void>& keep, bool declareEmpty,
                             std::atomic<std::uint8_t>& declared)
{
    const bool lines = options.lines && HasLineElements(buffers.lines);
    // an object of lines alone is declared by them
    const DeclarationOptions declaration{notes, declareEmpty && !lines, options.transparency};
    bool made =
        WritersOf(options.dialect).appendObject(include, name, buffers, table, smooth, keep, declaration);
    if (lines) {
        AppendLineDeclaration(include, name, buffers.lines, buffers.vertices, table, made, keep);
        made = true;
    }
    declared.store(made ? 1 : 0);
}

// Whether the object's edges are recorded before its UDO sections are made, or by a worker as
// the edge section's piece is made.
enum class EdgesFound : std::uint8_t { Already, ByPiece };

// The object's vertex and edge sections in the UDO file.
void AppendObjectWireframe(OrderedText& udo, const std::string& name, ObjectBuffers& buffers,
                           EdgesFound edges, const std::shared_ptr<const void>& keep)
{
    AppendUdoVertices(udo, name, buffers, keep);
    if (edges == EdgesFound::Already) {
        AppendUdoEdges(udo, name, buffers);
    } else {
        AppendUdoEdgesToFind(udo, name, buffers, keep);
    }
}

// Prints a whole object's notes, from the runs its faces came in when that is enough.
void SayWholeObjectNotes(const ConversionState& state, const std::string& name, const ObjectBuffers& buffers,
                         const MaterialTable& table)
{
    ObjectNotes known;
    const FaceRunsSummary& runs = buffers.runs;
    if (runs.onlyRuns && !runs.zeroVertex && runs.highestVertex <= RecordCount(buffers.vertices)) {
        std::vector<std::int32_t> materials = runs.materials;
        SettleMaterials(materials);
        known.leftOut = 0;
        known.materials = static_cast<std::int64_t>(materials.size());
    }
    WritersOf(state.options.dialect).sayObjectNotes(name, buffers, table, !state.options.quiet, known);
}

// About the length of an object's text in the mesh include, a little more in the usual case.
std::size_t WholeTextEstimate(const ObjectBuffers& buffers, Dialect dialect)
{
    return FaceCount(buffers.faces) * WritersOf(dialect).textPerFace +
           static_cast<std::size_t>(ObjectVertexCount(buffers)) * 64 + 1024;
}

// Whole objects' text that may wait in a file's queue, made or being made: a few objects per two
// threads keep every worker busy while the writer catches up, but where the text is long the
// writer is what the run waits for, and more text waiting for it only takes memory (with 15
// threads, POV-Ray 3 objects of 20 000 triangles: 4 held take the time 8 do, 19 MiB less).
constexpr std::size_t HeldTextBudget = std::size_t{24} << 20;
constexpr std::size_t FewestHeld = 3; // 2 cost 1.17x the time

std::size_t WholeObjectsHeld(std::size_t threads, std::size_t textEstimate)
{
    const std::size_t most = threads / 2 + 1;
    const std::size_t fit = HeldTextBudget / std::max<std::size_t>(textEstimate, 1);
    return std::min(most, std::max(FewestHeld, fit));
}

// Hands a finished object whose text one worker makes whole: its notes are printed here first,
// in file order, so that the task only makes text. At most WholeObjectsHeld such objects wait in
// each file's queue.
void WriteWholeObject(ConversionState& state, const std::string& name, std::shared_ptr<ObjectJob> job,
                      std::shared_ptr<const MaterialTable> table, bool declareEmpty,
                      std::atomic<std::uint8_t>& declared)
{
    ConversionThreads& threads = *state.threads;
    const ConversionOptions& options = state.options;
    const std::size_t held = WholeObjectsHeld(threads.pool->workers.threads.size(),
                                              WholeTextEstimate(job->buffers, options.dialect));
    SayWholeObjectNotes(state, name, job->buffers, *table);
    if (state.files.udo.file != nullptr) {
        LimitHeldPieces(*threads.udoText, held);
        AppendTask(
            *threads.udoText,
            [job, name](PieceText& out) {
                RecordFaceEdges(job->buffers, 0);
                // room for the usual text at once: growing it copies it and touches new memory
                out.text.reserve(static_cast<std::size_t>(ObjectVertexCount(job->buffers)) * 34 +
                                 static_cast<std::size_t>(job->buffers.edgeCount) * 14 + 256);
                MakeTextHere(out, [&](OrderedText& text) {
                    AppendObjectWireframe(text, name, job->buffers, EdgesFound::Already, nullptr);
                });
            },
            true);
    }
    LimitHeldPieces(*threads.includeText, held);
    AppendTask(
        *threads.includeText,
        [job, name, table, options, declareEmpty, &declared](PieceText& out) {
            if (options.smooth) ComputeSmoothNormals(job->buffers, options.smoothAngle, job->smooth);
            out.text.reserve(WholeTextEstimate(job->buffers, options.dialect));
            MakeTextHere(out, [&](OrderedText& text) {
                AppendObjectDeclaration(text, name, job->buffers, *table, job->smooth, options,
                                        WriterNotes::None, nullptr, declareEmpty, declared);
            });
        },
        true);
}
// What the writers print of an object made on the converting thread, in file order.
WriterNotes NotesAsMade(const ConversionOptions& options)
{
    // a mesh2 object's one note is on its faces left out, which LeftOutOnly keeps
    return !options.quiet ? WriterNotes::All : WriterNotes::LeftOutOnly;
}

// Objects of up to this many faces are made on the converting thread, each added to the files
// as one finished piece: handing so little work to a worker and waiting for its turn costs more
// than the work (a file of 200 000 one-triangle objects took 25x its one-thread time with 15).
constexpr std::size_t HereObjectFaces = 128;

// The text that append adds, made here whole and added to text as one piece.
void AppendMadeHere(OrderedText& text, const std::function<void(OrderedText&)>& append)
{
    std::string made;
    PieceText piece{made};
    MakeTextHere(piece, append);
    AppendText(text, made);
    // the piece is done; only a slow piece before it keeps it (and those after it) held
    LimitHeldPieces(text, 4 * (text.workers->threads.size() + 1));
}

// A small object, made on this thread as one thread makes every object.
void WriteObjectHere(ConversionState& state, const std::string& name, const std::shared_ptr<ObjectJob>& job,
                     bool declareEmpty, std::atomic<std::uint8_t>& declared)
{
    ConversionThreads& threads = *state.threads;
    ObjectBuffers& buffers = job->buffers;
    if (state.options.smooth) ComputeSmoothNormals(buffers, state.options.smoothAngle, job->smooth);
    if (state.files.udo.file != nullptr)
        AppendMadeHere(*threads.udoText, [&](OrderedText& udo) {
            AppendObjectWireframe(udo, name, buffers, EdgesFound::ByPiece, job);
        });
    const WriterNotes notes = NotesAsMade(state.options);
    AppendMadeHere(*threads.includeText, [&](OrderedText& include) {
        AppendObjectDeclaration(include, name, buffers, state.table, job->smooth, state.options, notes, job,
                                declareEmpty, declared);
    });
}
} // namespace

void WriteObject(ConversionState& state, const std::string& name, ObjectPlace place, bool declareEmpty)
{
    ConversionThreads& threads = *state.threads;
    std::atomic<std::uint8_t>& declared = threads.slotDeclared.emplace_back(0);
    const std::shared_ptr<ObjectJob> job = TakeObject(state.buffers, threads.spareBuffers);
    if (job->buffers.fannedPolygons > 0 && !state.options.quiet)
        std::fprintf(stderr, "Object %s: %lld faces that cross themselves kept as fans\n", name.c_str(),
                     static_cast<long long>(job->buffers.fannedPolygons));
    // an object's line and point elements are about as much text as its faces
    const std::size_t elements = FaceCount(job->buffers.faces) + job->buffers.lines.corners.size();
    if (HasWorkers(threads.pool->workers) && elements <= HereObjectFaces) {
        WriteObjectHere(state, name, job, declareEmpty, declared);
        return;
    }
    if (HasWorkers(threads.pool->workers) && place == ObjectPlace::MidFile && elements <= WholeObjectFaces) {
        std::shared_ptr<const MaterialTable> table = TableCopy(state);
        if (table) {
            WriteWholeObject(state, name, job, std::move(table), declareEmpty, declared);
            return;
        }
    }
    const std::shared_ptr<const void> keep = job;
    ObjectBuffers& buffers = job->buffers;
    if (state.options.smooth) ComputeSmoothNormals(buffers, state.options.smoothAngle, job->smooth);
    // the edges, which only the UDO file needs, are found by a worker while the rest is made
    if (state.files.udo.file != nullptr)
        AppendObjectWireframe(*threads.udoText, name, buffers, EdgesFound::ByPiece, keep);
    const WriterNotes notes = NotesAsMade(state.options);
    AppendObjectDeclaration(*threads.includeText, name, buffers, state.table, job->smooth, state.options,
                            notes, keep, declareEmpty, declared);
}
