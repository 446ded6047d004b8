#include "obj/faces.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>

#include "geometry/polygons.h"
#include "mesh/object_edges.h"
#include "text/characters.h"

namespace {
// The fan of triangles (c0, c1, c2), (c0, c2, c3), ... of count >= 3 corners, each handed to add.
template <typename Add>
void MakeFan(const Corner* corners, std::size_t count, std::int32_t material,
             std::vector<std::uint8_t>& startsPolygon, std::int64_t& normalFaces, std::int64_t& texFaces,
             const Add& add)
{
    startsPolygon.push_back(1);
    startsPolygon.insert(startsPolygon.end(), count - 3, 0);
    for (std::size_t k = 1; k + 1 < count; ++k) {
        Face face;
        face.material = material;
        face.corners[0] = corners[0];
        face.corners[1] = corners[k];
        face.corners[2] = corners[k + 1];
        normalFaces += HasAllNormals(face);
        texFaces += HasAllTexCoords(face);
        add(face);
    }
}

// The triangles that cutting a polygon gave, of its corners, each handed to add.
template <typename Add>
void AddTriangles(const Corner* corners, const std::vector<std::array<std::uint32_t, 3>>& triangles,
                  std::int32_t material, std::vector<std::uint8_t>& startsPolygon, std::int64_t& normalFaces,
                  std::int64_t& texFaces, const Add& add)
{
    startsPolygon.push_back(1);
    startsPolygon.insert(startsPolygon.end(), triangles.size() - 1, 0);
    for (const auto& triangle : triangles) {
        Face face;
        face.material = material;
        for (int k = 0; k < 3; ++k) face.corners[k] = corners[triangle[static_cast<std::size_t>(k)]];
        normalFaces += HasAllNormals(face);
        texFaces += HasAllTexCoords(face);
        add(face);
    }
}

// The usual token, "v", "v/vt", "v//vn" or "v/vt/vn" of positive numbers of at most nine digits,
// read in one pass; false (parsed untouched) for any other, which the general reading takes.
bool ParsePlainCornerAt(const char*& at, const char* const begin, const char* const end, CornerToken& parsed)
{
    const char* p = at;
    std::int32_t numbers[3] = {0, 0, 0};
    int fields = 1;
    int count = 0;
    const bool eightAtATime = ReadsEightDigits && end - begin >= 8;
    for (;;) {
        if (eightAtATime) {
            // up to seven digits in one step; eight or more are left to the loop below
            const std::uint64_t digits = EightDigitBytesAt(p, begin, end);
            const int length = LeadingDigits(digits);
            if (length > 0 && length < 8) {
                numbers[count++] = static_cast<std::int32_t>(ValueOfDigits(digits, length));
                p += length;
            }
        }
        if (p != end && IsAsciiDigit(*p)) {
            std::int32_t value = *p++ - '0';
            int digits = 1;
            for (; p != end && IsAsciiDigit(*p); ++p, ++digits) {
                if (digits == 9) return false;
                value = value * 10 + (*p - '0');
            }
            numbers[count++] = value;
        }
        if (p == end || IsAsciiSpace(*p)) break;
        if (*p != '/' || fields == 3) return false;
        ++fields;
        ++p;
    }
    if (count == 0) return false;
    parsed.numbers[0] = numbers[0];
    parsed.numbers[1] = numbers[1];
    parsed.numbers[2] = numbers[2];
    parsed.fieldCount = fields;
    parsed.numberCount = count;
    at = p;
    return true;
}

// Parses the corner token that starts at at and ends at the next white space (or end); returns
// where it stopped.
// begin: where the text that holds the token starts, which may be read.
const char* ParseCornerAt(const char* at, const char* const begin, const char* const end, CornerToken& parsed)
{
    if (ParsePlainCornerAt(at, begin, end, parsed)) return at;
    constexpr std::uint64_t Saturated = std::numeric_limits<std::int32_t>::max();
    int fields = 1;
    int count = 0;
    while (at != end && !IsAsciiSpace(*at)) {
        const char c = *at;
        if (c == '/') {
            fields += fields < std::numeric_limits<int>::max();
            ++at;
            continue;
        }
        const bool negative = c == '-' && at + 1 != end && IsAsciiDigit(at[1]);
        if (!negative && !IsAsciiDigit(c)) {
            ++at; // a sign, a letter, a dot: no number, and never a stall
            continue;
        }
        at += negative;
        std::uint64_t value = 0;
        for (; at != end && IsAsciiDigit(*at); ++at) {
            value = value * 10 + static_cast<std::uint64_t>(*at - '0');
            if (value > Saturated) value = Saturated; // past any file's records: stays invalid
        }
        if (count < 3)
            parsed.numbers[count] =
                negative ? -static_cast<std::int32_t>(value) : static_cast<std::int32_t>(value);
        count += count < std::numeric_limits<int>::max();
    }
    parsed.fieldCount = fields;
    parsed.numberCount = count;
    return at;
}
} // namespace

namespace {
// A relative index -k names the k-th most recent record; the result is 0 when it names none.
std::int64_t ResolveIndex(std::int64_t written, std::int64_t total)
{
    if (written >= 0) return written;
    const std::int64_t global = total + 1 + written;
    return global < 1 ? 0 : global;
}

// A texture or normal index that names no record read so far counts as missing.
std::int32_t OptionalIndex(std::int64_t written, std::int64_t total)
{
    const std::int64_t global = ResolveIndex(written, total);
    return (global < 1 || global > total) ? -1 : static_cast<std::int32_t>(global);
}

// The corner that token names, its indices resolved against the records read so far.
Corner ResolvedCorner(const CornerToken& token, const ObjectBuffers& buffers)
{
    const CornerNumbers numbers = NumbersOf(token);
    Corner corner;
    corner.vertex = static_cast<std::int32_t>(ResolveIndex(numbers.vertex, RecordCount(buffers.vertices)));
    corner.texture = OptionalIndex(numbers.texture, RecordCount(buffers.texCoords));
    corner.normal = OptionalIndex(numbers.normal, RecordCount(buffers.normals));
    return corner;
}

void BorrowCorner(const Corner& corner, ObjectBuffers& buffers)
{
    BorrowRecord(corner.vertex, buffers.vertexBase, RecordCount(buffers.vertices), buffers.borrowedVertices);
    BorrowRecord(corner.normal, buffers.normalBase, RecordCount(buffers.normals), buffers.borrowedNormals);
    BorrowRecord(corner.texture, buffers.texBase, RecordCount(buffers.texCoords), buffers.borrowedTexCoords);
}
} // namespace

void ScanFaceCorners(std::string_view rest, std::vector<CornerToken>& tokens)
{
    const char* at = rest.data();
    const char* const end = at + rest.size();
    for (;;) {
        while (at != end && IsAsciiSpace(*at)) ++at;
        if (at == end) break;
        at = ParseCornerAt(at, rest.data(), end, tokens.emplace_back());
    }
}

void AddFaceCorners(ObjectBuffers& buffers, const CornerToken* tokens, std::size_t count,
                    std::int32_t currentMaterial)
{
    if (count < 3) return;
    std::vector<Corner>& corners = buffers.cornerScratch;
    corners.clear();
    for (std::size_t k = 0; k < count; ++k) corners.push_back(ResolvedCorner(tokens[k], buffers));
    AddCorners(buffers, corners.data(), corners.size(), currentMaterial);
}

void AddCorners(ObjectBuffers& buffers, const Corner* corners, std::size_t count,
                std::int32_t currentMaterial)
{
    if (count < 3) return;
    buffers.runs.onlyRuns = false; // its corners are checked one by one when the object is written
    for (std::size_t k = 0; k < count; ++k) BorrowCorner(corners[k], buffers);
    const auto add = [&buffers](const Face& face) { AppendFace(buffers.faces, face); };
    if (count > 3) {
        EarClipping& work = ThreadEarClipping();
        bool fanned = false;
        if (CutPolygon(corners, count, buffers.vertices, work, fanned)) {
            buffers.fannedPolygons += fanned;
            NoteCutOutline(buffers, FaceCount(buffers.faces), corners, count);
            AddTriangles(corners, work.triangles, currentMaterial, buffers.startsPolygon,
                         buffers.normalFaceCount, buffers.texFaceCount, add);
            return;
        }
    }
    MakeFan(corners, count, currentMaterial, buffers.startsPolygon, buffers.normalFaceCount,
            buffers.texFaceCount, add);
}

void AppendFan(const Corner* corners, std::size_t count, std::int32_t material, std::vector<Face>& faces,
               std::vector<std::uint8_t>& startsPolygon, std::int64_t& normalFaces, std::int64_t& texFaces)
{
    MakeFan(corners, count, material, startsPolygon, normalFaces, texFaces,
            [&faces](const Face& face) { faces.push_back(face); });
}

CornerNumbers NumbersOf(const CornerToken& token)
{
    CornerNumbers numbers;
    if (token.numberCount == 0) return numbers; // slashes only: no vertex
    numbers.vertex = token.numbers[0];
    if (token.fieldCount == 2 && token.numberCount >= 2) {
        numbers.texture = token.numbers[1];
    } else if (token.fieldCount >= 3 && token.numberCount == 2) {
        numbers.normal = token.numbers[1]; // "v//vn", and "v/vt/" alike
    } else if (token.fieldCount >= 3 && token.numberCount >= 3) {
        numbers.texture = token.numbers[1];
        numbers.normal = token.numbers[2];
    }
    return numbers;
}

bool CornerAsWritten(const CornerToken& token, Corner& corner)
{
    const CornerNumbers numbers = NumbersOf(token);
    corner = Corner{numbers.vertex, numbers.texture == 0 ? -1 : numbers.texture,
                    numbers.normal == 0 ? -1 : numbers.normal};
    return numbers.vertex >= 0 && numbers.texture >= 0 && numbers.normal >= 0;
}
