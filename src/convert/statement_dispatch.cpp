#include "convert/statement_dispatch.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "convert/conversion_threads.h"
#include "convert/object_jobs.h"
#include "geometry/polygons.h"
#include "geometry/vertex_colours.h"
#include "naming/identifiers.h"
#include "obj/faces.h"
#include "output/mesh_faces.h"
#include "output/mesh_include.h"
#include "text/words.h"

namespace {
float ProgressFigure(const ConversionState& state, std::int64_t offset)
{
    const double position = static_cast<double>(offset);
    // a pipe has no size: count it as read through
    return static_cast<float>(state.progress.fileSize > 0
                                  ? position * 100.0 / static_cast<double>(state.progress.fileSize)
                                  : 100.0);
}

// The figure only grows with the offset: the first offset at which it reaches the threshold is
// found once per threshold, so that most lines cost one comparison.
std::int64_t FirstProgressOffset(const ConversionState& state)
{
    if (state.progress.fileSize <= 0) return 0;
    std::int64_t low = 0;
    std::int64_t high = state.progress.fileSize * 2 + 1;
    if (ProgressFigure(state, high) < state.progress.threshold) return INT64_MAX;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (ProgressFigure(state, middle) >= state.progress.threshold) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

void ReportProgress(ConversionState& state, std::int64_t offset)
{
    if (offset < state.progress.nextOffset) return;
    const float figure = ProgressFigure(state, offset);
    if (figure >= state.progress.threshold) {
        if (state.progress.shown)
            std::fprintf(stderr, "Reading %4.0f%% Complete\r", static_cast<double>(figure));
        state.progress.threshold += 1.0f;
        state.progress.nextOffset = FirstProgressOffset(state);
    }
}

// The progress figures that the lines of a run taken whole reach after its first, found by
// searching the lines' ends (which grow): a pass over every line would fetch them all from the
// processor that scanned them.
void ReportRestOfRun(ConversionState& state, const ScannedBlock& block, const ScannedRun& run)
{
    const ScannedLine* const lines = block.lines.data();
    for (std::size_t k = run.firstLine + 1; k < run.endLine; ++k) {
        const std::int64_t wanted = state.progress.nextOffset - block.offset;
        k = static_cast<std::size_t>(std::partition_point(lines + k, lines + run.endLine,
                                                          [wanted](const ScannedLine& line) {
                                                              return static_cast<std::int64_t>(line.end) <
                                                                     wanted;
                                                          }) -
                                     lines);
        if (k == run.endLine) break;
        ReportProgress(state, block.offset + static_cast<std::int64_t>(lines[k].end));
    }
}

// Writes the object that a statement outside a face run has just ended, and moves to the next.
void FinishObject(ConversionState& state)
{
    if (!state.options.quiet) std::fputs("\nCurrent object finished...\n", stderr);
    const std::string& name = SettleObjectName(state.groups);
    const bool hadFaces = FaceCount(state.buffers.faces) > 0 || HasLineElements(state.buffers.lines);
    WriteObject(state, name);
    state.reading.anyEarlierFaces = state.reading.anyEarlierFaces || hadFaces;
    AdvanceGroupSlot(state.groups, hadFaces);
    ResetForNextObject(state.buffers);
    state.reading.inFaces = false;
}

// Faces before any usemtl still need a texture that the texture include declares.
void SettleFaceMaterial(ConversionState& state)
{
    if (state.reading.currentMaterial >= 0) return;
    state.reading.currentMaterial = FindOrAddMaterial("default", state.table, state.options.quiet);
    // a library's "default" gives them its look, but they keep the colours of their vertices
    if (!state.table.entries[static_cast<std::size_t>(state.reading.currentMaterial)].placeholder)
        state.table.paintedFallback = state.reading.currentMaterial;
}

// An l or p statement under -lines: its corners' vertices, each as f reads a corner's (the
// number before any '/', negative counting back from the last vertex read), go into the object's
// line elements; a corner that names no vertex read is left out (a polyline breaks there).
// The next corner of an l or p statement, taken off the front of text; empty at its end or at a
// comment.
std::string_view NextCorner(std::string_view& text)
{
    std::string_view corner;
    SplitStatement(TrimLeadingSpace(text), corner, text);
    return !corner.empty() && corner.front() == '#' ? std::string_view() : corner;
}

void AddLineElements(ConversionState& state, std::string_view text, bool points)
{
    SettleFaceMaterial(state);
    const std::int32_t material = state.reading.currentMaterial;
    const std::int64_t total = RecordCount(state.buffers.vertices);
    LineElements& lines = state.buffers.lines;
    std::vector<LineRun>& runs = points ? lines.points : lines.polylines;
    // a run of corners: a polyline needs two
    const auto close = [&](std::uint32_t first) {
        const auto count = static_cast<std::uint32_t>(lines.corners.size() - first);
        if (count >= (points ? 1U : 2U)) {
            runs.push_back(LineRun{first, count, material});
        } else {
            lines.corners.resize(first);
        }
    };
    auto first = static_cast<std::uint32_t>(lines.corners.size());
    for (std::string_view token = NextCorner(text); !token.empty(); token = NextCorner(text)) {
        const std::string_view number = token.substr(0, token.find('/'));
        std::int64_t index = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
        const bool read = error == std::errc{} && end == number.data() + number.size();
        if (read && index < 0) index = total + 1 + index;
        if (!read || index < 1 || index > total || lines.corners.size() >= UINT32_MAX) {
            ++state.reading.lineCornersLeftOut;
            close(first);
            first = static_cast<std::uint32_t>(lines.corners.size());
            continue;
        }
        lines.corners.push_back(static_cast<std::int32_t>(index));
    }
    close(first);
    state.reading.inFaces = true;
}

// Where the next records of each list lie among the block's.
struct BlockRecordsUsed {
    std::size_t vertex = 0;
    std::size_t normal = 0;
    std::size_t texCoord = 0;
    std::size_t colour = 0; // of block.colours
};

// Gives the count vertices just appended from the block's (from used.vertex on) the colours
// their v statements gave; used.vertex moves past them.
void TakeVertexColours(ConversionState& state, const ScannedBlock& block, std::size_t count,
                       BlockRecordsUsed& used)
{
    const std::size_t first = used.vertex;
    used.vertex += count;
    const std::int64_t fileFirst = RecordCount(state.buffers.vertices) - static_cast<std::int64_t>(count);
    while (used.colour < block.colours.size() && block.colours[used.colour].vertex < used.vertex) {
        const ColourMark& mark = block.colours[used.colour++];
        AddVertexColour(state.colours, state.buffers.colourIds,
                        fileFirst + static_cast<std::int64_t>(mark.vertex - first), mark.colour);
    }
}

// Adds a run of faces taken whole.
void TakeFaceRun(ConversionState& state, const ScannedBlock& block, const ScannedRun& run)
{
    ObjectBuffers& buffers = state.buffers;
    const Face* faces = block.faces.data() + run.first;
    std::int64_t normalFaces = run.normalFaces;
    std::int64_t texFaces = run.texFaces;
    if (run.polygons > 0) {
        // the scan made fans; a polygon that is not convex is cut by ears, now that its vertices
        // are known
        state.scratch.runFaces.assign(faces, faces + run.count);
        CutConcaveFans(state.scratch.runFaces.data(), block.startsPolygon.data() + run.first, run.count,
                       buffers.vertices, normalFaces, texFaces, buffers);
        faces = state.scratch.runFaces.data();
    }
    AppendFaces(buffers.faces, faces, run.count, state.reading.currentMaterial);
    buffers.startsPolygon.insert(
        buffers.startsPolygon.end(), block.startsPolygon.begin() + static_cast<std::ptrdiff_t>(run.first),
        block.startsPolygon.begin() + static_cast<std::ptrdiff_t>(run.first + run.count));
    buffers.normalFaceCount += normalFaces;
    buffers.texFaceCount += texFaces;
    if (run.count > 0) {
        NoteMaterial(buffers.runs.materials, state.reading.currentMaterial);
        if (run.highestVertex > buffers.runs.highestVertex) buffers.runs.highestVertex = run.highestVertex;
        buffers.runs.zeroVertex = buffers.runs.zeroVertex || run.zeroVertex;
    }
    if (state.options.smooth) buffers.flatFaces.resize(FaceCount(buffers.faces), state.reading.smoothingOff);
    state.reading.inFaces = true;
}

// Takes a run of lines whole, with the effect that handling them one by one has; false (and
// nothing done) for a face run whose corners must be resolved one by one: relative indices,
// indices past the records read, or records of earlier objects to borrow.
bool TakeRun(ConversionState& state, const ScannedBlock& block, const ScannedRun& run, bool asWritten,
             BlockRecordsUsed& used)
{
    ObjectBuffers& buffers = state.buffers;
    const StatementTraits& traits = TraitsOf(run.kind);
    if (traits.run == RunList::Faces &&
        !(asWritten && run.lowestVertex > buffers.vertexBase && run.lowestTexture > buffers.texBase &&
          run.lowestNormal > buffers.normalBase))
        return false;
    ReportProgress(state, block.offset + static_cast<std::int64_t>(block.lines[run.firstLine].end));
    if (state.reading.inFaces && traits.endsFaces) FinishObject(state);
    // the note of a placeholder comes where the run's first line has been read
    if (traits.run == RunList::Faces) SettleFaceMaterial(state);
    ReportRestOfRun(state, block, run);
    switch (traits.run) {
    case RunList::Vertices:
        AppendRecords(buffers.vertices, block.vertices.data() + run.first, run.count);
        TakeVertexColours(state, block, run.count, used);
        MergeBounds(run.bounds, state.bounds);
        break;
    case RunList::TexCoords:
        AppendRecords(buffers.texCoords, block.texCoords.data() + run.first, run.count);
        used.texCoord += run.count;
        break;
    case RunList::Normals:
        AppendRecords(buffers.normals, block.normals.data() + run.first, run.count);
        used.normal += run.count;
        break;
    case RunList::Faces:
    case RunList::None:
        TakeFaceRun(state, block, run);
        break;
    }
    return true;
}

// Handles one statement that no run took whole.
void HandleStatement(ConversionState& state, const ScannedBlock& block, const ScannedLine& line,
                     BlockRecordsUsed& used, bool asWritten)
{
    switch (line.kind) {
    case StatementKind::Comment:
        AppendCommentCopy(*state.threads->includeText, StatementText(block, line), state.scratch.comment);
        break;
    case StatementKind::Mtllib:
        ReadMaterialLibraries(StatementText(block, line), state.files.objFolder, state.table);
        break;
    case StatementKind::Vertex: {
        const Point3& point = block.vertices[used.vertex];
        AppendRecord(state.buffers.vertices) = point;
        TakeVertexColours(state, block, 1, used);
        UpdateBounds(point, state.bounds);
        break;
    }
    case StatementKind::TexCoord:
        AppendRecord(state.buffers.texCoords) = block.texCoords[used.texCoord++];
        break;
    case StatementKind::Normal:
        AppendRecord(state.buffers.normals) = block.normals[used.normal++];
        break;
    case StatementKind::Group:
        state.scratch.groupName.assign(StatementText(block, line));
        SetGroupName(state.groups, state.scratch.groupName, state.options.quiet);
        break;
    case StatementKind::ObjectName:
        SetObjectStatementName(state.groups, StatementText(block, line));
        break;
    case StatementKind::Usemtl:
        // "\ " is a blank in material names as in library names
        state.scratch.materialName = UnescapeBlanks(CutComment(StatementText(block, line)));
        MakeMaterialName(state.scratch.materialName);
        state.reading.currentMaterial =
            FindOrAddMaterial(state.scratch.materialName, state.table, state.options.quiet);
        state.reading.inFaces = true;
        break;
    case StatementKind::Face:
        SettleFaceMaterial(state);
        if (asWritten) {
            AddCorners(state.buffers, block.cornersAsWritten.data() + line.first, line.count,
                       state.reading.currentMaterial);
        } else {
            AddFaceCorners(state.buffers, block.corners.data() + line.first, line.count,
                           state.reading.currentMaterial);
        }
        if (state.options.smooth)
            state.buffers.flatFaces.resize(FaceCount(state.buffers.faces), state.reading.smoothingOff);
        state.reading.inFaces = true;
        break;
    case StatementKind::Smoothing: {
        // smoothing groups: only "off" and 0 matter, for -sm; the statement still ends a face run
        const std::string_view group = StatementText(block, line);
        state.reading.smoothingOff = group == "off" || group == "0";
        break;
    }
    case StatementKind::Line:
    case StatementKind::Point:
        if (state.options.lines) {
            AddLineElements(state, StatementText(block, line), line.kind == StatementKind::Point);
        } else if (line.kind == StatementKind::Line) {
            ++state.reading.skippedLines;
        } else {
            std::string_view text = StatementText(block, line);
            while (!NextCorner(text).empty()) ++state.reading.skippedPoints; // one point per corner
        }
        break;
    case StatementKind::Other:
        break;
    }
}
} // namespace

void HandleBlock(ConversionState& state, const ScannedBlock& block)
{
    BlockRecordsUsed used;
    // the corners as written stand when no index of the block looks back past what was read
    const bool asWritten = !block.relative && block.maxTexExcess <= RecordCount(state.buffers.texCoords) &&
                           block.maxNormalExcess <= RecordCount(state.buffers.normals);
    std::size_t nextRun = 0;
    for (std::size_t at = 0; at < block.lines.size(); ++at) {
        if (nextRun < block.runs.size() && block.runs[nextRun].firstLine == at) {
            const ScannedRun& run = block.runs[nextRun++];
            if (TakeRun(state, block, run, asWritten, used)) {
                at = run.endLine - 1;
                continue;
            }
        }
        const ScannedLine& line = block.lines[at];
        ReportProgress(state, block.offset + static_cast<std::int64_t>(line.end));
        // under -lines, l and p statements belong to the object as its faces do
        const bool element = line.kind == StatementKind::Line || line.kind == StatementKind::Point;
        if (state.reading.inFaces && TraitsOf(line.kind).endsFaces && !(element && state.options.lines))
            FinishObject(state);
        HandleStatement(state, block, line, used, asWritten);
    }
}
