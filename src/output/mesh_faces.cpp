/*
 * Decides, face by face, what can be written and how: whether the corners are valid, which
 * material or vertex colours apply, and which normal to use when the stored one would be written
 * as zero. Results are plain values or small lists that the caller keeps, and nothing is stored
 * here between calls. Material lists have a fixed order of use: note the materials, settle the
 * list, then look up places, as the lookup is a binary search.
 */
#include "output/mesh_faces.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/vertex_colours.h"
#include "output/text_out.h"
#include "text/console.h"

// FaceNormal and the writers of index lists use LocalVertex results without testing their sign, so
// a face must pass this check before it reaches them.
bool HasValidVertices(const ObjectBuffers& buffers, const Face& face)
{
    return LocalVertex(buffers, face.corners[0].vertex) >= 0 &&
           LocalVertex(buffers, face.corners[1].vertex) >= 0 &&
           LocalVertex(buffers, face.corners[2].vertex) >= 0;
}

void LeaveOutFace(FaceSelection& selection, std::size_t f)
{
    // Once the list exists, leaving out another face takes no work: the caller simply does not add
    // it.
    if (!selection.all) return;
    selection.all = false;
    // Catches up on the faces that were picked while no list was kept: f = 3 lists 0, 1 and 2, and
    // f = 0 leaves the list empty.
    for (std::size_t e = 0; e < f; ++e) selection.listed.push_back(static_cast<std::uint32_t>(e));
}

std::int64_t CountLeftOutFaces(const ObjectBuffers& buffers)
{
    std::int64_t leftOut = 0;
    // The same test as the writers use, so the count agrees with the faces they drop.
    for (std::size_t f = 0; f < FaceCount(buffers.faces); ++f)
        leftOut += !HasValidVertices(buffers, FaceAt(buffers.faces, f));
    return leftOut;
}

void ReportLeftOutFaces(const std::string& name, std::int64_t leftOut)
{
    if (leftOut == 0) return;
    Warn("Left out %lld faces of object %s: a corner names a vertex that the file does not have\n",
         static_cast<long long>(leftOut), name.c_str());
}

bool IsDegenerate(const Point3& p1, const Point3& p2, const Point3& p3)
{
    const double ax = p1.x - p2.x, ay = p1.y - p2.y, az = p1.z - p2.z;
    const double bx = p3.x - p2.x, by = p3.y - p2.y, bz = p3.z - p2.z;
    const double cx = ay * bz - az * by;
    const double cy = az * bx - ax * bz;
    const double cz = ax * by - ay * bx;
    // An exact comparison with no tolerance: a thin but real triangle is kept. Components so small
    // that their squares underflow, around 1e-170, give zero as well.
    return std::sqrt(cx * cx + cy * cy + cz * cz) == 0.0;
}

std::int32_t TableMaterial(const Face& face, std::size_t tableSize)
{
    // In a table of 4, material 3 stays while 4 and -1 become 0. An empty table gives 0 for every
    // face, so callers must check for that before using the result as an index.
    return face.material >= 0 && static_cast<std::size_t>(face.material) < tableSize ? face.material : 0;
}

void NoteMaterial(std::vector<std::int32_t>& used, std::int32_t material)
{
    // Compares with the last entry only, so a material that returns later is added again: 2, 2, 5,
    // 5, 2 gives 2, 5, 2 until the list is settled.
    if (used.empty() || used.back() != material) used.push_back(material);
}

void SettleMaterials(std::vector<std::int32_t>& used)
{
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
}

std::size_t PlaceOfMaterial(const std::vector<std::int32_t>& used, std::int32_t material)
{
    // A material that is not in the list gives the place where it would be inserted, possibly one
    // past the end, with no sign that it was missing.
    return static_cast<std::size_t>(std::lower_bound(used.begin(), used.end(), material) - used.begin());
}

Point3 GeometricNormal(const Point3& p0, const Point3& p1, const Point3& p2)
{
    // The direction follows the order of the corners: (0,0,0), (1,0,0), (0,1,0) gives <0, 0, 1>,
    // and swapping the last two turns it round.
    const double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e1z = p1.z - p0.z;
    const double e2x = p2.x - p0.x, e2y = p2.y - p0.y, e2z = p2.z - p0.z;
    const Point3 c{e1y * e2z - e1z * e2y, e1z * e2x - e1x * e2z, e1x * e2y - e1y * e2x};
    const double length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    // Also catches overflow and NaN coordinates, so the division below yields finite figures.
    if (length == 0.0 || !std::isfinite(length)) return Point3{0.0, 0.0, 1.0};
    // adding 0.0 turns a negative zero into a plain one, which reads better in the list
    return Point3{c.x / length + 0.0, c.y / length + 0.0, c.z / length + 0.0};
}

bool IsZeroAsWritten(const Point3& normal)
{
    constexpr double Small = 1e-5; // larger figures are written with a digit that is not zero
    if (std::fabs(normal.x) >= Small || std::fabs(normal.y) >= Small || std::fabs(normal.z) >= Small)
        return false;
    // Below the limit rounding decides: 0.000004 is written as 0.00000 and counts as zero, while
    // 0.000007 becomes 0.00001 and does not.
    return FixedValueAsRead(normal.x, 5) == 0.0 && FixedValueAsRead(normal.y, 5) == 0.0 &&
           FixedValueAsRead(normal.z, 5) == 0.0;
}

bool HasZeroNormals(const ObjectBuffers& buffers)
{
    const auto count = static_cast<std::int32_t>(ObjectNormalCount(buffers));
    for (std::int32_t local = 0; local < count; ++local)
        if (IsZeroAsWritten(ObjectNormal(buffers, local))) return true;
    return false;
}

// Each corner must name a normal, since its number is used unchecked; TakesGeometricNormal tests
// HasAllNormals first.
bool HasZeroNormal(const ObjectBuffers& buffers, const Face& face)
{
    for (const Corner& corner : face.corners)
        if (IsZeroAsWritten(ObjectNormal(buffers, LocalNormal(buffers, corner.normal)))) return true;
    return false;
}

Point3 FaceNormal(const ObjectBuffers& buffers, const Face& face)
{
    return GeometricNormal(ObjectVertex(buffers, LocalVertex(buffers, face.corners[0].vertex)),
                           ObjectVertex(buffers, LocalVertex(buffers, face.corners[1].vertex)),
                           ObjectVertex(buffers, LocalVertex(buffers, face.corners[2].vertex)));
}

void AppendInterior(std::string& out, const Material& material, const char* indent)
{
    out += indent;
    out += "interior { ior ";
    AppendFixed(out, material.ni, 0, 5);
    out += " }\n";
}

std::vector<char> PaintedMaterials(const ObjectBuffers& buffers, const MaterialTable& table)
{
    std::vector<char> painted;
    if (RecordCount(buffers.colourIds) == 0) return painted;
    bool any = false;
    painted.reserve(table.entries.size());
    for (const Material& m : table.entries) {
        // One entry is added per turn, so the size of painted so far is the index of the current
        // material.
        const bool takesColours =
            m.placeholder || static_cast<std::int32_t>(painted.size()) == table.paintedFallback;
        painted.push_back(takesColours ? 1 : 0);
        any = any || takesColours;
    }
    // A list of zeros is dropped so that callers can tell from empty() alone that no face needs
    // the colour test.
    if (!any) painted.clear();
    return painted;
}

bool FaceColours(const ObjectBuffers& buffers, const std::vector<char>& painted, std::int32_t material,
                 const Face& face, std::uint32_t (&colours)[3])
{
    if (static_cast<std::size_t>(material) >= painted.size() || !painted[static_cast<std::size_t>(material)])
        return false;
    // ColourOfVertex takes the vertex number as the face stores it, not the local number that the
    // vertex list uses.
    for (int k = 0; k < 3; ++k) colours[k] = ColourOfVertex(buffers.colourIds, face.corners[k].vertex);
    // When all three corners are 0 the face keeps its material, though colours has been
    // overwritten; the array means something only after a true result.
    return colours[0] != 0 || colours[1] != 0 || colours[2] != 0;
}

char* PutColourTextureName(char* at, std::uint32_t k)
{
    *at++ = 'v';
    *at++ = 'c';
    // Ten digits hold the largest 32-bit number, 4294967295. No terminator is written, so the
    // caller must go on from the returned end.
    at = std::to_chars(at, at + 10, k).ptr;
    std::memcpy(at, "_texture", 8);
    return at + 8;
}
