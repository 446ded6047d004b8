#include "obj/statement_scan.h"

#include <cstring>

#include "obj/text_scan.h"

namespace {
StatementKind KindOf(std::string_view keyword)
{
    if (keyword.empty()) return StatementKind::Other;
    if (keyword.front() == '#') return StatementKind::Comment;
    switch (keyword.size()) {
    case 1:
        if (keyword[0] == 'v') return StatementKind::Vertex;
        if (keyword[0] == 'f') return StatementKind::Face;
        if (keyword[0] == 'g') return StatementKind::Group;
        if (keyword[0] == 'o') return StatementKind::ObjectName;
        if (keyword[0] == 's') return StatementKind::Smoothing;
        break;
    case 2:
        if (keyword == "vt") return StatementKind::TexCoord;
        if (keyword == "vn") return StatementKind::Normal;
        break;
    case 6:
        if (keyword == "mtllib") return StatementKind::Mtllib;
        if (keyword == "usemtl") return StatementKind::Usemtl;
        break;
    default:
        break;
    }
    return StatementKind::Other;
}

void ResolveWrittenCorners(ScannedBlock& block, const ScannedLine& line)
{
    const auto texBefore = static_cast<std::int64_t>(block.texCoords.size());
    const auto normalsBefore = static_cast<std::int64_t>(block.normals.size());
    for (std::size_t k = line.first; k < line.first + line.count; ++k) {
        Corner& corner = block.writtenCorners.emplace_back();
        if (!WrittenCorner(block.corners[k], corner)) {
            block.relative = true;
            continue;
        }
        if (corner.texture > 0 && corner.texture - texBefore > block.maxTexExcess)
            block.maxTexExcess = corner.texture - texBefore;
        if (corner.normal > 0 && corner.normal - normalsBefore > block.maxNormalExcess)
            block.maxNormalExcess = corner.normal - normalsBefore;
    }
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
    switch (scanned.kind) {
    case StatementKind::Vertex:
        ParseVector3(rest, block.vertices.emplace_back());
        return;
    case StatementKind::Normal:
        ParseVector3(rest, block.normals.emplace_back());
        return;
    case StatementKind::TexCoord:
        ParseTexCoord(rest, block.texCoords.emplace_back());
        return;
    case StatementKind::Face:
        scanned.first = block.corners.size();
        ScanFaceCorners(rest, block.corners);
        scanned.count = block.corners.size() - scanned.first;
        ResolveWrittenCorners(block, scanned);
        return;
    case StatementKind::Group:
    case StatementKind::ObjectName:
    case StatementKind::Usemtl:
    case StatementKind::Smoothing:
        // exporters leave blanks and tabs behind names; "usemtl skin " must meet "newmtl skin"
        rest = TrimTrailingSpace(rest);
        break;
    case StatementKind::Comment:
    case StatementKind::Mtllib:
        break;
    case StatementKind::Other:
        return;
    }
    scanned.first = static_cast<std::size_t>(rest.data() - block.text.data());
    scanned.count = rest.size();
}
} // namespace

void ScanBlock(ScannedBlock& block)
{
    block.lines.clear();
    block.vertices.clear();
    block.normals.clear();
    block.texCoords.clear();
    block.corners.clear();
    block.writtenCorners.clear();
    block.relative = false;
    block.maxTexExcess = INT64_MIN;
    block.maxNormalExcess = INT64_MIN;
    const char* const base = block.text.data();
    const std::size_t size = block.text.size();
    std::size_t start = 0;
    while (start < size) {
        const char* from = base + start;
        const void* feed = std::memchr(from, '\n', size - start);
        const char* stop = feed ? static_cast<const char*>(feed) : base + size;
        const void* ret = std::memchr(from, '\r', static_cast<std::size_t>(stop - from));
        if (ret != nullptr) stop = static_cast<const char*>(ret);
        std::size_t next = static_cast<std::size_t>(stop - base);
        if (next < size) ++next; // the line end itself
        if (ret != nullptr && next < size && base[next] == '\n') ++next;
        ScanLine(block, std::string_view(from, static_cast<std::size_t>(stop - from)), next);
        start = next;
    }
}
