#include "geometry/polygons.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the corners lie in one plane, along the unit normal n, to the precision of their
// coordinates: a flat polygon turns the same ways in the axis plane nearest to its own, whose
// coordinates are the corners' own (exact, where a turned plane would round collinear corners to
// either side).
bool IsFlat(const Corner* corners, std::size_t count, const RecordArray<Point3>& vertices,
            const double (&n)[3])
{
    const Point3& o = RecordAt(vertices, corners[0].vertex - 1);
    double largest = 0.0;
    double furthest = 0.0;
    for (std::size_t k = 1; k < count; ++k) {
        const Point3& p = RecordAt(vertices, corners[k].vertex - 1);
        const double dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
        largest = std::max({largest, std::fabs(dx), std::fabs(dy), std::fabs(dz), std::fabs(p.x),
                            std::fabs(p.y), std::fabs(p.z)});
        furthest = std::max(furthest, std::fabs(dx * n[0] + dy * n[1] + dz * n[2]));
    }
    return furthest <= largest * 1e-9;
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
    const double length = std::hypot(nx, ny, nz);
    const double n[3] = {nx / length, ny / length, nz / length};
    if (!IsFlat(corners, count, vertices, n)) {
        // a corner that turns one way in the polygon's own plane may turn the other way in an
        // axis plane when the polygon is not flat, so the corners go into the plane of the Newell
        // normal n, in axes u and v = n x u, which keep the winding
        // u: n x e, for the axis e that n is furthest from
        const int e = ax <= ay && ax <= az ? 0 : (ay <= az ? 1 : 2);
        double u[3] = {e == 0 ? 0.0 : (e == 1 ? -n[2] : n[1]), e == 0 ? n[2] : (e == 1 ? 0.0 : -n[0]),
                       e == 0 ? -n[1] : (e == 1 ? n[0] : 0.0)};
        const double ul = std::hypot(u[0], u[1], u[2]);
        for (double& c : u) c /= ul;
        const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        for (std::size_t k = 0; k < count; ++k) {
            const Point3& p = RecordAt(vertices, corners[k].vertex - 1);
            w.x[k] = p.x * u[0] + p.y * u[1] + p.z * u[2];
            w.y[k] = p.x * v[0] + p.y * v[1] + p.z * v[2];
        }
        return true;
    }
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

bool SamePlace(const EarClipping& w, std::uint32_t a, std::uint32_t b)
{
    return w.x[a] == w.x[b] && w.y[a] == w.y[b];
}

// Links the ring of corners, a corner written again at once (f 1 2 2 3, or a closing corner
// that repeats the first) left out: its turn would tell nothing, so that a concave polygon could
// pass for convex. Each one left out is clipped at once, as a triangle of no area with the corner
// it repeats. Returns the corners in the ring (corner 0 always is).
std::size_t LinkRing(EarClipping& w, std::size_t count)
{
    w.prev.resize(count);
    w.next.resize(count);
    w.reflex.assign(count, 0);
    w.clipped.assign(count, 0);
    w.triangles.clear();
    std::size_t end = count; // corners from end on repeat corner 0
    while (end > 1 && SamePlace(w, static_cast<std::uint32_t>(end - 1), 0)) --end;
    std::uint32_t last = 0;
    std::size_t kept = 1;
    for (std::size_t k = 1; k < count; ++k) {
        const auto corner = static_cast<std::uint32_t>(k);
        const std::uint32_t same = k >= end ? 0 : last;
        if (k >= end || SamePlace(w, corner, last)) {
            w.clipped[k] = 1;
            w.triangles.push_back({same, corner, static_cast<std::uint32_t>((k + 1) % count)});
            continue;
        }
        w.next[last] = corner;
        w.prev[corner] = last;
        last = corner;
        ++kept;
    }
    w.next[last] = 0;
    w.prev[0] = last;
    return kept;
}

bool IsConvex(const EarClipping& w)
{
    std::uint32_t k = 0;
    do {
        if (Cross(w, w.prev[k], k, w.next[k]) < 0.0) return false;
        k = w.next[k];
    } while (k != 0);
    return true;
}

} // namespace

bool CutPolygon(const Corner* corners, std::size_t count, const RecordArray<Point3>& vertices, EarClipping& w,
                bool& fannedRest)
{
    fannedRest = false;
    if (count < 4 || !Project(corners, count, vertices, w)) return false;
    std::size_t left = LinkRing(w, count);
    // a convex ring keeps the fan of its corners as written, repeated ones included
    if (left < 3 || IsConvex(w)) return false;
    for (std::size_t k = 0; k < count; ++k)
        if (!w.clipped[k]) w.reflex[k] = Cross(w, w.prev[k], static_cast<std::uint32_t>(k), w.next[k]) < 0.0;
    KdTree& tree = w.tree;
    StartTree(tree, w, count);
    // The corners whose triangle an ear just changed (its two neighbours) are looked at first,
    // the latest first, so that ears come in strips of small triangles and a corner is looked at
    // again only when something near it changed. Only when none waits does the walk round the
    // ring go on, from where it stopped: a whole round of it without an ear ends the cutting.
    // (Going round the ring after every ear costs the square of the corners where ears are few,
    // as along the collinear runs of a long side or down a spiral strip.)
    std::size_t reflexLeft = 0;
    for (std::size_t k = 0; k < count; ++k) reflexLeft += w.reflex[k];
    std::vector<std::uint32_t>& waiting = w.waiting;
    waiting.clear();
    std::uint32_t walk = 0;
    std::size_t walkedWithoutEar = 0;
    std::uint32_t any = 0;
    while (left > 3) {
        std::uint32_t ear = 0;
        if (!waiting.empty()) {
            ear = waiting.back();
            waiting.pop_back();
            if (w.clipped[ear]) continue;
        } else {
            if (walkedWithoutEar >= left) break;
            while (w.clipped[walk]) walk = w.next[walk];
            ear = walk;
            walk = w.next[walk];
            ++walkedWithoutEar;
        }
        const std::uint32_t a = w.prev[ear], c = w.next[ear];
        // with no reflex corner left, every corner that turns left is an ear
        const bool isEar = reflexLeft == 0 ? Cross(w, a, ear, c) > 0.0 : IsEar(w, tree, w.stack, a, ear, c);
        JudgeTree(tree, w, count);
        if (!isEar) continue;
        w.triangles.push_back({a, ear, c});
        w.clipped[ear] = 1;
        w.next[a] = c;
        w.prev[c] = a;
        --left;
        for (const std::uint32_t n : {a, c}) {
            if (!w.reflex[n] || Cross(w, w.prev[n], n, w.next[n]) < 0.0) continue;
            w.reflex[n] = 0; // it turned convex
            --reflexLeft;
            Retire(tree, n);
        }
        waiting.push_back(c);
        waiting.push_back(a);
        walkedWithoutEar = 0;
        any = a;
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
                    ObjectParts& parts)
{
    const std::size_t firstFace = FaceCount(parts.faces);
    EarClipping& work = ThreadEarClipping();
    std::vector<Corner>& corners = work.corners;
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
                parts.fannedPolygons += fannedRest;
                NoteCutOutline(parts, firstFace + f, corners.data(), corners.size());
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
