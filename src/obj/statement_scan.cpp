#include "obj/statement_scan.h"

#include <cstring>

#include "text/numbers.h"
#include "text/words.h"

namespace {
void NoteCornersAsWritten(ScannedBlock& block, const ScannedLine& line)
{
    const auto texBefore = static_cast<std::int64_t>(block.texCoords.size());
    const auto normalsBefore = static_cast<std::int64_t>(block.normals.size());
    for (std::size_t k = line.first; k < line.first + line.count; ++k) {
        Corner& corner = block.cornersAsWritten.emplace_back();
        if (!CornerAsWritten(block.corners[k], corner)) {
            block.relative = true;
            continue;
        }
        if (corner.texture > 0 && corner.texture - texBefore > block.maxTexExcess)
            block.maxTexExcess = corner.texture - texBefore;
        if (corner.normal > 0 && corner.normal - normalsBefore > block.maxNormalExcess)
            block.maxNormalExcess = corner.normal - normalsBefore;
    }
}

// The fan of triangles of a face line's corners as written, as AddCorners makes it.
void AddWrittenFaces(ScannedBlock& block, const ScannedLine& line, ScannedRun& run)
{
    if (line.count < 3 || block.relative) return;
    const Corner* corners = block.cornersAsWritten.data() + line.first;
    const auto lowest = [](std::int32_t index, std::int32_t& low) {
        if (index >= 1 && index < low) low = index;
    };
    for (std::size_t k = 0; k < line.count; ++k) {
        lowest(corners[k].vertex, run.lowestVertex);
        if (corners[k].vertex > run.highestVertex) run.highestVertex = corners[k].vertex;
        if (corners[k].vertex < 1) run.zeroVertex = true;
        lowest(corners[k].texture, run.lowestTexture);
        lowest(corners[k].normal, run.lowestNormal);
    }
    AppendFan(corners, line.count, 0, block.faces, block.startsPolygon, run.normalFaces, run.texFaces);
    run.count += line.count - 2;
    run.polygons += line.count > 3;
}

// The run that the last scanned line belongs to, a new one when it starts one.
ScannedRun& RunOfLastLine(ScannedBlock& block)
{
    const std::size_t line = block.lines.size() - 1;
    const StatementKind kind = block.lines.back().kind;
    if (block.runs.empty() || block.runs.back().kind != kind || block.runs.back().endLine != line) {
        ScannedRun& run = block.runs.emplace_back();
        run.kind = kind;
        run.firstLine = line;
        switch (TraitsOf(kind).run) {
        case RunList::Vertices:
            run.first = block.vertices.size() - 1;
            break;
        case RunList::Normals:
            run.first = block.normals.size() - 1;
            break;
        case RunList::TexCoords:
            run.first = block.texCoords.size() - 1;
            break;
        case RunList::Faces:
        case RunList::None:
            run.first = block.faces.size();
            break;
        }
    }
    ScannedRun& run = block.runs.back();
    run.endLine = line + 1;
    return run;
}

void ScanLine(ScannedBlock& block, std::string_view line, std::size_t end)
{
    std::string_view keyword;
    std::string_view rest;
    // an indented line is the same statement; a line of white space only has the empty keyword
    SplitStatement(TrimLeadingSpace(line), keyword, rest);
    ScannedLine& scanned = block.lines.emplace_back();
    scanned.end = end;
    scanned.kind = KindOf(keyword);
    // the statements that carry records are read here, each in its own way; the others keep
    // their text as the table says
    switch (scanned.kind) {
    case StatementKind::Vertex: {
        Point3& point = block.vertices.emplace_back();
        Point3 colour;
        if (ParseVertex(rest, point, colour))
            block.colours.push_back(
                ColourMark{static_cast<std::uint32_t>(block.vertices.size() - 1), colour});
        ScannedRun& run = RunOfLastLine(block);
        UpdateBounds(point, run.bounds);
        ++run.count;
        return;
    }
    case StatementKind::Normal:
        ParseVector3(rest, block.normals.emplace_back());
        ++RunOfLastLine(block).count;
        return;
    case StatementKind::TexCoord:
        ParseTexCoord(rest, block.texCoords.emplace_back());
        ++RunOfLastLine(block).count;
        return;
    case StatementKind::Face:
        scanned.first = block.corners.size();
        ScanFaceCorners(rest, block.corners);
        scanned.count = block.corners.size() - scanned.first;
        NoteCornersAsWritten(block, scanned);
        AddWrittenFaces(block, scanned, RunOfLastLine(block));
        return;
    default:
        break;
    }
    const StatementTraits& traits = TraitsOf(scanned.kind);
    if (traits.text == StatementTextForm::None) return;
    if (traits.text == StatementTextForm::Trimmed) rest = TrimTrailingSpace(rest);
    scanned.first = static_cast<std::size_t>(rest.data() - block.text.data());
    scanned.count = rest.size();
}
} // namespace

void ScanBlock(ScannedBlock& block)
{
    block.lines.clear();
    block.vertices.clear();
    block.colours.clear();
    block.normals.clear();
    block.texCoords.clear();
    block.corners.clear();
    block.cornersAsWritten.clear();
    block.runs.clear();
    block.faces.clear();
    block.startsPolygon.clear();
    block.relative = false;
    block.maxTexExcess = INT64_MIN;
    block.maxNormalExcess = INT64_MIN;
    char* const base = block.text.data();
    const std::size_t size = block.text.size();
    // most files have no carriage return at all: then each line needs one search only
    const bool returns = size > 0 && std::memchr(base, '\r', size) != nullptr;
    // nor any backslash: then no line goes on in the next
    const bool backslashes = size > 0 && std::memchr(base, '\\', size) != nullptr;
    // where the text of the line at from ends, and where the next line starts
    const auto lineAt = [base, size, returns](std::size_t from, std::size_t& stopAt, std::size_t& next) {
        const void* feed = std::memchr(base + from, '\n', size - from);
        const char* stop = feed ? static_cast<const char*>(feed) : base + size;
        const void* ret = returns
                              ? std::memchr(base + from, '\r', static_cast<std::size_t>(stop - (base + from)))
                              : nullptr;
        if (ret != nullptr) stop = static_cast<const char*>(ret);
        stopAt = static_cast<std::size_t>(stop - base);
        next = stopAt;
        if (next < size) ++next; // the line end itself
        if (ret != nullptr && next < size && base[next] == '\n') ++next;
    };
    std::size_t start = 0;
    while (start < size) {
        std::size_t stop = 0;
        std::size_t next = 0;
        lineAt(start, stop, next);
        // a line ending in a backslash goes on in the next: the next line's text is moved up to
        // a blank in place of the backslash, so that the statement is one run of text
        while (backslashes && next < size && ContinuesOnNextLine(base + start, base + stop)) {
            while (base[stop - 1] != '\\') --stop;
            base[stop - 1] = ' ';
            std::size_t following = 0;
            const std::size_t from = next;
            lineAt(from, following, next);
            std::memmove(base + stop, base + from, following - from);
            stop += following - from;
        }
        // a block ends in a continued line only where the file does: it goes on in no line
        if (backslashes && next >= size && ContinuesOnNextLine(base + start, base + stop)) {
            while (base[stop - 1] != '\\') --stop;
            base[stop - 1] = ' ';
        }
        ScanLine(block, std::string_view(base + start, stop - start), next);
        start = next;
    }
}
