#include "obj/polygons.h"

#include <algorithm>
#include <cmath>

#include "obj/faces.h"

namespace {
double Cross(const EarClipping& w, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return (w.x[b] - w.x[a]) * (w.y[c] - w.y[b]) - (w.y[b] - w.y[a]) * (w.x[c] - w.x[b]);
}

// Projects the corners into the plane of the polygon's Newell normal, turned so that the polygon
// winds counter-clockwise there; false when a corner names no vertex read so far.
bool Project(const Corner* corners, std::size_t count, const RecordArray<Point3>& vertices, EarClipping& w)
{
    const std::int64_t total = RecordCount(vertices);
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (std::size_t k = 0; k < count; ++k)
        if (corners[k].vertex < 1 || corners[k].vertex > total) return false;
    for (std::size_t k = 0; k < count; ++k) {
        const Point3& p = RecordAt(vertices, corners[k].vertex - 1);
        const Point3& q = RecordAt(vertices, corners[(k + 1) % count].vertex - 1);
        nx += (p.y - q.y) * (p.z + q.z);
        ny += (p.z - q.z) * (p.x + q.x);
        nz += (p.x - q.x) * (p.y + q.y);
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    if (!(ax + ay + az > 0.0) || !std::isfinite(ax + ay + az)) return false; // no plane: keep the fan
    w.x.resize(count);
    w.y.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const Point3& p = RecordAt(vertices, corners[k].vertex - 1);
        // drop the axis the normal is nearest to; the sign of that component keeps the winding
        if (az >= ax && az >= ay) {
            w.x[k] = p.x;
            w.y[k] = nz > 0 ? p.y : -p.y;
        } else if (ax >= ay) {
            w.x[k] = p.y;
            w.y[k] = nx > 0 ? p.z : -p.z;
        } else {
            w.x[k] = p.z;
            w.y[k] = ny > 0 ? p.x : -p.x;
        }
    }
    return true;
}

bool IsConvex(const EarClipping& w, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        const auto a = static_cast<std::uint32_t>((k + count - 1) % count);
        const auto c = static_cast<std::uint32_t>((k + 1) % count);
        if (Cross(w, a, static_cast<std::uint32_t>(k), c) < 0.0) return false;
    }
    return true;
}

// The reflex corners (only they can lie inside an ear) in a grid of cells about as large as the
// polygon's edges, hashed into as many buckets as twice their number: an ear's triangle is about
// as large as its edges, so it meets a few cells, and each holds a few corners wherever the
// corners crowd.
struct Grid {
    double x0 = 0, y0 = 0, cell = 1;
    std::size_t buckets = 1;
};

std::int64_t CellIndex(const Grid& g, double value, double origin)
{
    const double at = std::floor((value - origin) / g.cell);
    return static_cast<std::int64_t>(at > -1e15 ? (at < 1e15 ? at : 1e15) : -1e15);
}

std::size_t BucketOf(const Grid& g, std::int64_t cx, std::int64_t cy)
{
    const auto key = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ULL ^
                     static_cast<std::uint64_t>(cy) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<std::size_t>((key ^ (key >> 29)) % g.buckets);
}

Grid MakeGrid(EarClipping& w, std::size_t count)
{
    Grid g;
    double length = 0.0;
    std::size_t reflexCount = 0;
    g.x0 = w.x[0];
    g.y0 = w.y[0];
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t n = (k + 1) % count;
        length += std::fabs(w.x[n] - w.x[k]) + std::fabs(w.y[n] - w.y[k]);
        g.x0 = std::min(g.x0, w.x[k]);
        g.y0 = std::min(g.y0, w.y[k]);
        reflexCount += w.reflex[k];
    }
    const double mean = length / static_cast<double>(count);
    g.cell = mean > 0.0 && std::isfinite(mean) ? 2.0 * mean : 1.0;
    g.buckets = 2 * reflexCount + 1;
    const std::size_t buckets = g.buckets;
    w.cellStart.assign(buckets + 1, 0);
    const auto bucketOf = [&](std::size_t k) {
        return BucketOf(g, CellIndex(g, w.x[k], g.x0), CellIndex(g, w.y[k], g.y0));
    };
    for (std::size_t k = 0; k < count; ++k)
        if (w.reflex[k]) ++w.cellStart[bucketOf(k) + 1];
    for (std::size_t c = 0; c < buckets; ++c) w.cellStart[c + 1] += w.cellStart[c];
    w.cellItems.assign(w.cellStart.back(), 0);
    std::vector<std::uint32_t> fill(w.cellStart.begin(), w.cellStart.end() - 1);
    for (std::size_t k = 0; k < count; ++k)
        if (w.reflex[k]) w.cellItems[fill[bucketOf(k)]++] = static_cast<std::uint32_t>(k);
    return g;
}

// Whether p, a reflex corner still in the polygon other than a, b and c, lies in the triangle.
bool Blocks(const EarClipping& w, std::uint32_t p, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (w.clipped[p] || !w.reflex[p] || p == a || p == b || p == c) return false;
    // a corner at the position of one of the triangle's does not block it
    if ((w.x[p] == w.x[a] && w.y[p] == w.y[a]) || (w.x[p] == w.x[c] && w.y[p] == w.y[c])) return false;
    return Cross(w, a, b, p) >= 0.0 && Cross(w, b, c, p) >= 0.0 && Cross(w, c, a, p) >= 0.0;
}

// Whether corner b, between a and c, is an ear: it turns left and no reflex corner still in the
// polygon lies in the triangle (a, b, c). A triangle over more cells than the corners have
// buckets looks at every bucket once.
bool IsEar(const EarClipping& w, const Grid& g, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (w.reflex[b] || !(Cross(w, a, b, c) > 0.0)) return false;
    const double minX = std::min({w.x[a], w.x[b], w.x[c]}), maxX = std::max({w.x[a], w.x[b], w.x[c]});
    const double minY = std::min({w.y[a], w.y[b], w.y[c]}), maxY = std::max({w.y[a], w.y[b], w.y[c]});
    const std::int64_t c0 = CellIndex(g, minX, g.x0), c1 = CellIndex(g, maxX, g.x0);
    const std::int64_t r0 = CellIndex(g, minY, g.y0), r1 = CellIndex(g, maxY, g.y0);
    const auto look = [&](std::size_t bucket) {
        for (std::uint32_t i = w.cellStart[bucket]; i < w.cellStart[bucket + 1]; ++i)
            if (Blocks(w, w.cellItems[i], a, b, c)) return false;
        return true;
    };
    if (static_cast<double>(c1 - c0 + 1) * static_cast<double>(r1 - r0 + 1) >
        static_cast<double>(g.buckets)) {
        for (std::size_t bucket = 0; bucket < g.buckets; ++bucket)
            if (!look(bucket)) return false;
        return true;
    }
    for (std::int64_t r = r0; r <= r1; ++r)
        for (std::int64_t col = c0; col <= c1; ++col)
            if (!look(BucketOf(g, col, r))) return false;
    return true;
}
} // namespace

bool CutPolygon(const Corner* corners, std::size_t count, const RecordArray<Point3>& vertices, EarClipping& w,
                bool& fannedRest)
{
    fannedRest = false;
    if (count < 4 || !Project(corners, count, vertices, w) || IsConvex(w, count)) return false;
    w.prev.resize(count);
    w.next.resize(count);
    w.reflex.assign(count, 0);
    w.clipped.assign(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
        w.prev[k] = static_cast<std::uint32_t>((k + count - 1) % count);
        w.next[k] = static_cast<std::uint32_t>((k + 1) % count);
    }
    for (std::size_t k = 0; k < count; ++k)
        w.reflex[k] = Cross(w, w.prev[k], static_cast<std::uint32_t>(k), w.next[k]) < 0.0;
    const Grid grid = MakeGrid(w, count);
    w.triangles.clear();
    std::size_t left = count;
    // round the ring as earcut does: after an ear, go on two corners further, so that the
    // triangles come in strips of small ones; a whole round without an ear ends it
    std::size_t reflexLeft = 0;
    for (std::size_t k = 0; k < count; ++k) reflexLeft += w.reflex[k];
    std::uint32_t ear = 0;
    std::uint32_t stop = ear;
    std::uint32_t any = 0;
    while (left > 3) {
        const std::uint32_t a = w.prev[ear], c = w.next[ear];
        // with no reflex corner left, every corner that turns left is an ear
        if (reflexLeft == 0 ? Cross(w, a, ear, c) > 0.0 : IsEar(w, grid, a, ear, c)) {
            w.triangles.push_back({a, ear, c});
            w.clipped[ear] = 1;
            w.next[a] = c;
            w.prev[c] = a;
            --left;
            for (const std::uint32_t n : {a, c}) {
                if (!w.reflex[n] || Cross(w, w.prev[n], n, w.next[n]) < 0.0) continue;
                w.reflex[n] = 0; // it turned convex
                --reflexLeft;
            }
            any = a;
            ear = w.next[c];
            stop = ear;
            continue;
        }
        ear = w.next[ear];
        if (ear == stop) break;
    }
    std::uint32_t first = any;
    while (w.clipped[first]) first = w.next[first]; // never loops: a corner is always left
    // no ear left: what remains is convex with corners in a line (its fan is right), or the polygon
    // crosses itself or repeats corners
    if (left > 3)
        for (std::uint32_t k = first;;) {
            if (Cross(w, w.prev[k], k, w.next[k]) < 0.0) fannedRest = true;
            k = w.next[k];
            if (k == first) break;
        }
    for (std::uint32_t k = w.next[first]; w.next[k] != first; k = w.next[k])
        w.triangles.push_back({first, k, w.next[k]});
    return true;
}

EarClipping& ThreadEarClipping()
{
    thread_local EarClipping work;
    return work;
}

void CutConcaveFans(Face* faces, const std::uint8_t* startsPolygon, std::size_t count,
                    const RecordArray<Point3>& vertices, std::int64_t& normalFaces, std::int64_t& texFaces,
                    std::int64_t& fanned)
{
    EarClipping& work = ThreadEarClipping();
    std::vector<Corner> corners;
    for (std::size_t f = 0; f < count;) {
        std::size_t end = f + 1;
        while (end < count && startsPolygon[end] == 0) ++end;
        if (end - f >= 2) { // four corners or more, as a fan from the first
            corners.clear();
            corners.push_back(faces[f].corners[0]);
            corners.push_back(faces[f].corners[1]);
            for (std::size_t t = f; t < end; ++t) corners.push_back(faces[t].corners[2]);
            bool fannedRest = false;
            if (CutPolygon(corners.data(), corners.size(), vertices, work, fannedRest)) {
                fanned += fannedRest;
                for (std::size_t t = f; t < end; ++t) {
                    normalFaces -= HasAllNormals(faces[t]);
                    texFaces -= HasAllTexCoords(faces[t]);
                    const auto& triangle = work.triangles[t - f];
                    for (int k = 0; k < 3; ++k)
                        faces[t].corners[k] = corners[triangle[static_cast<std::size_t>(k)]];
                    normalFaces += HasAllNormals(faces[t]);
                    texFaces += HasAllTexCoords(faces[t]);
                }
            }
        }
        f = end;
    }
}
