#pragma once
// The first look at a block of whole lines of an OBJ file, which needs nothing of the lines
// before it: each statement classified, its numbers read and its corner tokens split. Blocks are
// scanned side by side; what depends on the statements before (indices, objects, names) is done
// afterwards, line by line, in file order.
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "geometry/vertex_colours.h"
#include "mesh/points.h"
#include "obj/faces.h"
#include "text/line_reader.h"

enum class StatementKind : std::uint8_t {
    Other, // any other keyword, or none: it only ends a run of faces
    Comment,
    Mtllib,
    Vertex,
    TexCoord,
    Normal,
    Group,
    ObjectName,
    Usemtl,
    Face,
    Smoothing,
    Line,  // l: a polyline through vertices
    Point, // p: points at vertices
};

// The text of a statement that its handler takes: none, what follows the keyword, or that without
// its trailing white space (exporters leave blanks and tabs behind names: "usemtl skin " must meet
// "newmtl skin").
enum class StatementTextForm : std::uint8_t { None, AsWritten, Trimmed };
// The list that a run of statements of one kind adds to, taken whole (the scan reads their records).
enum class RunList : std::uint8_t { None, Vertices, TexCoords, Normals, Faces };

// What the scan, the handling of each line and the runs taken whole know of a kind of statement.
// A new statement is a row here (and its StatementKind), its reading in ScanLine when it has
// records, and its handler in the dispatch.
struct StatementTraits {
    std::string_view keyword; // "#": every keyword that starts with it
    StatementKind kind = StatementKind::Other;
    StatementTextForm text = StatementTextForm::None;
    RunList run = RunList::None;
    bool endsFaces = true; // after a run of f and usemtl statements, it ends the object
};
// Rows in the order of StatementKind.
inline constexpr StatementTraits Statements[] = {
    {"", StatementKind::Other, StatementTextForm::None, RunList::None, true},
    {"#", StatementKind::Comment, StatementTextForm::AsWritten, RunList::None, true},
    {"mtllib", StatementKind::Mtllib, StatementTextForm::AsWritten, RunList::None, true},
    {"v", StatementKind::Vertex, StatementTextForm::None, RunList::Vertices, true},
    {"vt", StatementKind::TexCoord, StatementTextForm::None, RunList::TexCoords, true},
    {"vn", StatementKind::Normal, StatementTextForm::None, RunList::Normals, true},
    {"g", StatementKind::Group, StatementTextForm::Trimmed, RunList::None, true},
    {"o", StatementKind::ObjectName, StatementTextForm::Trimmed, RunList::None, true},
    {"usemtl", StatementKind::Usemtl, StatementTextForm::Trimmed, RunList::None, false},
    {"f", StatementKind::Face, StatementTextForm::None, RunList::Faces, false},
    {"s", StatementKind::Smoothing, StatementTextForm::Trimmed, RunList::None, true},
    // without -lines they are skipped and end a run of faces as any other statement; with it
    // they belong to the object as its faces do (the dispatch decides)
    {"l", StatementKind::Line, StatementTextForm::AsWritten, RunList::None, true},
    {"p", StatementKind::Point, StatementTextForm::AsWritten, RunList::None, true},
};
constexpr const StatementTraits& TraitsOf(StatementKind kind)
{
    return Statements[static_cast<std::size_t>(kind)];
}
constexpr bool RowsFollowKinds()
{
    for (std::size_t k = 0; k < std::size(Statements); ++k)
        if (static_cast<std::size_t>(Statements[k].kind) != k) return false;
    return true;
}
static_assert(RowsFollowKinds() &&
              std::size(Statements) == static_cast<std::size_t>(StatementKind::Point) + 1);
// A keyword of up to eight characters as one number, for comparing it at once.
constexpr std::uint64_t PackedKeyword(std::string_view keyword)
{
    std::uint64_t packed = 0;
    for (std::size_t k = 0; k < keyword.size() && k < 8; ++k)
        packed |= std::uint64_t{static_cast<unsigned char>(keyword[k])} << (8 * k);
    return packed;
}
// The lookup of keywords, made from the table: the one-character keywords by their character,
// the longer ones packed.
struct KeywordLookup {
    std::array<StatementKind, 256> byCharacter{};
    std::array<std::uint64_t, std::size(Statements)> packed{};
    std::array<std::uint8_t, std::size(Statements)> length{};
    std::array<StatementKind, std::size(Statements)> kind{};
    std::size_t longer = 0;
};
inline constexpr KeywordLookup Keywords = [] {
    KeywordLookup lookup;
    for (const StatementTraits& row : Statements) {
        if (row.keyword.size() == 1 && row.keyword[0] != '#') {
            lookup.byCharacter[static_cast<unsigned char>(row.keyword[0])] = row.kind;
        } else if (row.keyword.size() > 1) {
            lookup.packed[lookup.longer] = PackedKeyword(row.keyword);
            lookup.length[lookup.longer] = static_cast<std::uint8_t>(row.keyword.size());
            lookup.kind[lookup.longer++] = row.kind;
        }
    }
    return lookup;
}();
static_assert([] {
    for (const StatementTraits& row : Statements)
        if (row.keyword.size() > 8) return false;
    return true;
}());
// The kind of a statement's keyword (case-sensitive; a keyword that starts with '#' is a comment).
inline StatementKind KindOf(std::string_view keyword)
{
    if (keyword.empty()) return StatementKind::Other;
    if (keyword.front() == '#') return StatementKind::Comment;
    if (keyword.size() == 1) return Keywords.byCharacter[static_cast<unsigned char>(keyword.front())];
    if (keyword.size() > 8) return StatementKind::Other;
    const std::uint64_t packed = PackedKeyword(keyword);
    for (std::size_t k = 0; k < Keywords.longer; ++k)
        if (Keywords.packed[k] == packed && Keywords.length[k] == keyword.size()) return Keywords.kind[k];
    return StatementKind::Other;
}

struct ScannedLine {
    std::size_t end = 0;   // just past the line's line end, in the block's text
    std::size_t first = 0; // text statements: where the statement's text starts; Face: its first corner
    std::size_t count = 0; // text statements: the text's length; Face: its corner count
    StatementKind kind = StatementKind::Other;
};

// Consecutive lines of one kind (Vertex, TexCoord, Normal or Face), which the statements between
// them cannot change, so that they can be taken whole.
struct ScannedRun {
    StatementKind kind = StatementKind::Other;
    std::size_t firstLine = 0; // of block.lines
    std::size_t endLine = 0;   // just past its last line
    std::size_t first = 0;     // its first record of block.vertices (texCoords, normals), or face
    std::size_t count = 0;     // its records, or faces
    Bounds bounds;             // Vertex: its points, as UpdateBounds widens bounds by one after another
    // Face: the fans of triangles of the corners as written (block.faces, block.startsPolygon),
    // the lowest index of each kind that they name (INT32_MAX for none), and the faces that carry
    // normals (texture coordinates) at all three corners
    std::int32_t lowestVertex = INT32_MAX;
    std::int32_t lowestTexture = INT32_MAX;
    std::int32_t lowestNormal = INT32_MAX;
    std::int32_t highestVertex = 0;
    bool zeroVertex = false; // a corner names vertex 0, or none
    std::int64_t normalFaces = 0;
    std::int64_t texFaces = 0;
    std::int64_t polygons = 0; // Face: lines of four corners or more, whose fans may need cutting
};

struct ScannedBlock {
    TextBuffer text;         // whole lines of the file
    std::int64_t offset = 0; // where text starts in the file (as the line reader counts it)
    std::vector<ScannedLine> lines;
    std::vector<Point3> vertices;    // the block's v statements, in order
    std::vector<ColourMark> colours; // of the vertices whose v statement gives one, in order
    std::vector<Point3> normals;
    std::vector<TexCoord> texCoords;
    std::vector<CornerToken> corners;
    // the corners as written (CornerAsWritten), which stand for the whole block when no index is
    // relative and no texture or normal index lies beyond the records read before its line: at
    // most maxTexExcess (maxNormalExcess) beyond the records read before the block
    std::vector<Corner> cornersAsWritten;
    std::vector<ScannedRun> runs;
    std::vector<Face> faces; // of the face runs, with material 0; none once relative
    std::vector<std::uint8_t> startsPolygon;
    bool relative = false;
    std::int64_t maxTexExcess = INT64_MIN;
    std::int64_t maxNormalExcess = INT64_MIN;
};

// Splits block.text into lines (a line feed, a carriage return and line feed, or a lone carriage
// return ends one) and scans each; the records of an earlier scan are replaced, storage kept.
// The text of Comment and Mtllib statements is what follows the keyword; that of Group,
// ObjectName, Usemtl and Smoothing statements also loses its trailing white space.
void ScanBlock(ScannedBlock& block);
// The text of a text statement.
inline std::string_view StatementText(const ScannedBlock& block, const ScannedLine& line)
{
    return std::string_view(block.text.data() + line.first, line.count);
}
