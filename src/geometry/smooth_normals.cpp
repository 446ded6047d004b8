#include "geometry/smooth_normals.h"

#include <cmath>

#include "mesh/hash_slots.h"

namespace {
// Corner angles weight the normals: a face cut into more triangles does not count more.
struct FaceGeometry {
    Point3 normal;         // unit, or zero for a degenerate face
    double angles[3] = {}; // the face's angle at each corner
    bool contributes = false;
};

Point3 Minus(const Point3& a, const Point3& b)
{
    return Point3{a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point3 Cross(const Point3& a, const Point3& b)
{
    return Point3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double AngleBetween(const Point3& a, const Point3& b)
{
    const Point3 c = Cross(a, b);
    return std::atan2(std::hypot(c.x, c.y, c.z), Dot(a, b));
}
void AddScaled(Point3& sum, const Point3& v, double w)
{
    sum.x += v.x * w;
    sum.y += v.y * w;
    sum.z += v.z * w;
}
bool Normalise(Point3& v)
{
    const double length = std::hypot(v.x, v.y, v.z);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    v = Point3{v.x / length + 0.0, v.y / length + 0.0, v.z / length + 0.0};
    return true;
}

FaceGeometry GeometryOf(const ObjectBuffers& buffers, const Face& face, bool flat)
{
    FaceGeometry g;
    Point3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = ObjectVertex(buffers, LocalVertex(buffers, face.corners[k].vertex));
    g.normal = Cross(Minus(p[1], p[0]), Minus(p[2], p[0]));
    if (!Normalise(g.normal)) return g; // degenerate: contributes nothing, gets nothing
    for (int k = 0; k < 3; ++k)
        g.angles[k] = AngleBetween(Minus(p[(k + 1) % 3], p[k]), Minus(p[(k + 2) % 3], p[k]));
    g.contributes = !flat;
    return g;
}

// Position ids: vertices at the same coordinates (a seam the exporter split) are one position.
struct PositionTable {
    HashSlots<std::int32_t> vertices; // object-local vertex index + 1
    std::vector<std::int32_t> idOfVertex;
    std::int32_t count = 0;
};

void NumberPositions(const ObjectBuffers& buffers, PositionTable& table)
{
    const auto vertices = static_cast<std::int32_t>(ObjectVertexCount(buffers));
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(vertices)) size *= 2;
    table.vertices.slots.assign(size, 0);
    table.idOfVertex.assign(static_cast<std::size_t>(vertices), 0);
    for (std::int32_t v = 0; v < vertices; ++v) {
        const Point3& p = ObjectVertex(buffers, v);
        std::int32_t& slot = ProbeSlot(table.vertices, HashOfPoint(p), [&](std::int32_t other) {
            return SamePoint(ObjectVertex(buffers, other - 1), p);
        });
        if (slot == 0) {
            slot = v + 1;
            table.idOfVertex[static_cast<std::size_t>(v)] = table.count++;
        } else {
            table.idOfVertex[static_cast<std::size_t>(v)] =
                table.idOfVertex[static_cast<std::size_t>(slot - 1)];
        }
    }
}

// Beyond this many faces at one position the exact sum per face would cost the square of them;
// there the faces are first grouped by direction, each group within a twelfth of the angle of its
// first face, and a face takes the groups whose first face lies within the angle of its own.
constexpr std::size_t MaxExactFaces = 512;
constexpr std::size_t MaxGroups = 2048;
constexpr double GroupShare = 1.0 / 12.0;

struct Incidence {
    std::uint32_t face;
    std::uint32_t corner;
};

// Each face's geometry and whether it needs computed normals; false when no face does.
bool FaceGeometries(const ObjectBuffers& buffers, std::vector<FaceGeometry>& geometry,
                    std::vector<char>& needs)
{
    const std::size_t faceCount = FaceCount(buffers.faces);
    geometry.assign(faceCount, FaceGeometry{});
    needs.assign(faceCount, 0);
    bool anyNeeds = false;
    for (std::size_t f = 0; f < faceCount; ++f) {
        const Face face = FaceAt(buffers.faces, f);
        bool valid = true;
        for (const Corner& c : face.corners) valid = valid && LocalVertex(buffers, c.vertex) >= 0;
        if (!valid) continue;
        const bool flat = f < buffers.flatFaces.size() && buffers.flatFaces[f] != 0;
        geometry[f] = GeometryOf(buffers, face, flat);
        needs[f] = geometry[f].contributes && !HasAllNormals(face);
        anyNeeds = anyNeeds || needs[f];
    }
    return anyNeeds;
}

// The corners of the contributing faces grouped by position, by one counting pass: those of
// position p are corners[start[p]] up to corners[start[p + 1]].
void CornersByPosition(const ObjectBuffers& buffers, const std::vector<FaceGeometry>& geometry,
                       std::vector<std::uint32_t>& start, std::vector<Incidence>& corners)
{
    PositionTable positions;
    NumberPositions(buffers, positions);
    const std::size_t faceCount = FaceCount(buffers.faces);
    start.assign(static_cast<std::size_t>(positions.count) + 1, 0);
    const auto positionOf = [&](std::size_t f, int k) {
        return static_cast<std::size_t>(positions.idOfVertex[static_cast<std::size_t>(
            LocalVertex(buffers, FaceAt(buffers.faces, f).corners[k].vertex))]);
    };
    for (std::size_t f = 0; f < faceCount; ++f)
        if (geometry[f].contributes)
            for (int k = 0; k < 3; ++k) ++start[positionOf(f, k) + 1];
    for (std::size_t p = 0; p + 1 < start.size(); ++p) start[p + 1] += start[p];
    corners.assign(start.back(), Incidence{});
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t f = 0; f < faceCount; ++f)
        if (geometry[f].contributes)
            for (int k = 0; k < 3; ++k)
                corners[fill[positionOf(f, k)]++] =
                    Incidence{static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(k)};
}

// The normal groups of a position with many faces: each normal joins the first group whose seed
// lies within cosGroup of it, or starts one (at most MaxGroups; then it joins the nearest).
struct NormalGroups {
    std::vector<Point3> seeds;
    std::vector<Point3> sums;
};
void GroupNormals(const Incidence* first, const Incidence* last, const std::vector<FaceGeometry>& geometry,
                  double cosGroup, NormalGroups& groups)
{
    groups.seeds.clear();
    groups.sums.clear();
    for (const Incidence* c = first; c != last; ++c) {
        const Point3& n = geometry[c->face].normal;
        std::size_t g = 0;
        double best = -2.0;
        std::size_t bestGroup = 0;
        for (; g < groups.seeds.size(); ++g) {
            const double d = Dot(groups.seeds[g], n);
            if (d >= cosGroup) break;
            if (d > best) {
                best = d;
                bestGroup = g;
            }
        }
        if (g == groups.seeds.size()) {
            if (groups.seeds.size() < MaxGroups) {
                groups.seeds.push_back(n);
                groups.sums.push_back(Point3{});
            } else {
                g = bestGroup;
            }
        }
        AddScaled(groups.sums[g], n, geometry[c->face].angles[c->corner]);
    }
}

// The smooth normal of corner c at a position of count corners: the angle-weighted normals of
// the faces there within cosMax of its own face's (by groups when there are many).
Point3 CornerSum(const Incidence* first, const Incidence* last, const Incidence& c,
                 const std::vector<FaceGeometry>& geometry, const NormalGroups& groups, double cosMax)
{
    const Point3& own = geometry[c.face].normal;
    Point3 sum{};
    if (static_cast<std::size_t>(last - first) > MaxExactFaces) {
        for (std::size_t g = 0; g < groups.seeds.size(); ++g)
            if (Dot(groups.seeds[g], own) >= cosMax) AddScaled(sum, groups.sums[g], 1.0);
    } else {
        for (const Incidence* other = first; other != last; ++other)
            if (Dot(geometry[other->face].normal, own) >= cosMax)
                AddScaled(sum, geometry[other->face].normal, geometry[other->face].angles[other->corner]);
    }
    if (!Normalise(sum)) sum = own;
    return sum;
}

// A face whose corners all take its own normal is flat, and is written so (a cube's faces).
void FlattenOwnNormals(const std::vector<FaceGeometry>& geometry, const std::vector<char>& needs,
                       SmoothNormals& smooth)
{
    constexpr double SameDirection = 0.99999999;
    for (std::size_t f = 0; f < needs.size(); ++f) {
        if (!needs[f]) continue;
        std::int32_t* slot = &smooth.cornerNormal[3 * f];
        const bool flat = slot[0] < 0 || slot[1] < 0 || slot[2] < 0;
        bool ownEverywhere = !flat;
        for (int k = 0; k < 3 && ownEverywhere; ++k)
            ownEverywhere =
                Dot(smooth.normals[static_cast<std::size_t>(slot[k])], geometry[f].normal) >= SameDirection;
        if (flat || ownEverywhere) slot[0] = slot[1] = slot[2] = -1;
    }
}
} // namespace

void ComputeSmoothNormals(const ObjectBuffers& buffers, double maxAngleDegrees, SmoothNormals& smooth)
{
    const std::size_t faceCount = FaceCount(buffers.faces);
    smooth.normals.clear();
    smooth.cornerNormal.clear();
    const double maxAngle = maxAngleDegrees * 3.14159265358979323846 / 180.0;
    const double cosMax = std::cos(maxAngle);
    const double cosHalf = std::cos(maxAngle / 2.0);
    const double cosGroup = std::cos(maxAngle * GroupShare);

    std::vector<FaceGeometry> geometry;
    std::vector<char> needs;
    // an object whose faces all bring their normals (most exports) costs no more than this pass
    if (!FaceGeometries(buffers, geometry, needs)) return;
    smooth.cornerNormal.assign(3 * faceCount, -1);
    std::vector<std::uint32_t> start;
    std::vector<Incidence> corners;
    CornersByPosition(buffers, geometry, start, corners);

    NormalGroups groups;
    for (std::size_t p = 0; p + 1 < start.size(); ++p) {
        const Incidence* first = corners.data() + start[p];
        const Incidence* last = corners.data() + start[p + 1];
        bool positionNeeds = false;
        Point3 total{};
        for (const Incidence* c = first; c != last; ++c) {
            positionNeeds = positionNeeds || needs[c->face];
            AddScaled(total, geometry[c->face].normal, geometry[c->face].angles[c->corner]);
        }
        if (!positionNeeds) continue;
        // when every normal lies within half the angle of their mean, each face takes them all
        Point3 mean = total;
        bool together = Normalise(mean);
        for (const Incidence* c = first; together && c != last; ++c)
            together = Dot(geometry[c->face].normal, mean) >= cosHalf;
        std::int32_t shared = -1;
        if (together) {
            shared = static_cast<std::int32_t>(smooth.normals.size());
            smooth.normals.push_back(mean);
        } else if (static_cast<std::size_t>(last - first) > MaxExactFaces) {
            GroupNormals(first, last, geometry, cosGroup, groups);
        }
        for (const Incidence* c = first; c != last; ++c) {
            if (!needs[c->face]) continue;
            std::int32_t& slot = smooth.cornerNormal[3 * c->face + c->corner];
            if (shared >= 0) {
                slot = shared;
                continue;
            }
            slot = static_cast<std::int32_t>(smooth.normals.size());
            smooth.normals.push_back(CornerSum(first, last, *c, geometry, groups, cosMax));
        }
    }
    FlattenOwnNormals(geometry, needs, smooth);
}
