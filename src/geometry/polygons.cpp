#include "geometry/polygons.h"

#include <algorithm>
#include <cmath>

namespace {
double Cross(const EarClipping& w, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return (w.x[b] - w.x[a]) * (w.y[c] - w.y[b]) - (w.y[b] - w.y[a]) * (w.x[c] - w.x[b]);
}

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

// The reflex corners (only they can lie inside an ear) in a k-d tree: a node whose box lies
// outside an ear's triangle, or holds no reflex corner any more, is passed over whole, so that a
// look finds the few corners near the triangle however the corners crowd and whatever its shape.
constexpr std::uint32_t LeafSize = 8;
std::uint32_t Build(KdTree& t, const EarClipping& w, std::uint32_t from, std::uint32_t to,
                    std::uint32_t parent)
{
    const auto index = static_cast<std::uint32_t>(t.nodes.size());
    t.nodes.emplace_back();
    KdNode node;
    node.from = from;
    node.to = to;
    node.parent = parent;
    node.alive = to - from;
    node.minX = node.maxX = w.x[t.items[from]];
    node.minY = node.maxY = w.y[t.items[from]];
    for (std::uint32_t k = from; k < to; ++k) {
        const std::uint32_t p = t.items[k];
        node.minX = std::min(node.minX, w.x[p]);
        node.maxX = std::max(node.maxX, w.x[p]);
        node.minY = std::min(node.minY, w.y[p]);
        node.maxY = std::max(node.maxY, w.y[p]);
    }
    if (to - from <= LeafSize) {
        for (std::uint32_t k = from; k < to; ++k) t.leafOf[t.items[k]] = index;
    } else {
        const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
        const std::uint32_t middle = from + (to - from) / 2;
        std::nth_element(t.items.begin() + from, t.items.begin() + middle, t.items.begin() + to,
                         [&w, alongX](std::uint32_t p, std::uint32_t q) {
                             return alongX ? w.x[p] < w.x[q] : w.y[p] < w.y[q];
                         });
        node.left = Build(t, w, from, middle, index);
        node.right = Build(t, w, middle, to, index);
    }
    t.nodes[index] = node;
    return index;
}

// The tree of a large polygon by angle: nodes are ranges of the corners sorted by their angle
// round the centre, each with its box and its range of angles.
std::uint32_t BuildByAngle(KdTree& t, const EarClipping& w, std::uint32_t from, std::uint32_t to,
                           std::uint32_t parent)
{
    const auto index = static_cast<std::uint32_t>(t.nodes.size());
    t.nodes.emplace_back();
    KdNode node;
    node.from = from;
    node.to = to;
    node.parent = parent;
    node.alive = to - from;
    node.minX = node.maxX = w.x[t.items[from]];
    node.minY = node.maxY = w.y[t.items[from]];
    node.minAngle = t.angle[t.items[from]];
    node.maxAngle = t.angle[t.items[to - 1]];
    for (std::uint32_t k = from; k < to; ++k) {
        const std::uint32_t p = t.items[k];
        node.minX = std::min(node.minX, w.x[p]);
        node.maxX = std::max(node.maxX, w.x[p]);
        node.minY = std::min(node.minY, w.y[p]);
        node.maxY = std::max(node.maxY, w.y[p]);
    }
    if (to - from <= LeafSize) {
        for (std::uint32_t k = from; k < to; ++k) t.leafOf[t.items[k]] = index;
    } else {
        const std::uint32_t middle = from + (to - from) / 2;
        node.left = BuildByAngle(t, w, from, middle, index);
        node.right = BuildByAngle(t, w, middle, to, index);
    }
    t.nodes[index] = node;
    return index;
}

// A large polygon whose ear tests look at many nodes of the k-d tree each gets the tree by angle,
// and keeps it when that looks at fewer: the ears of a star of random radii are long thin
// triangles pointing at its centre, which cross the cells of a k-d tree by the hundred but lie
// within a few corners' angles. (A strip wound round a spiral has corners of one angle on every
// turn: there the k-d tree serves.)
constexpr std::size_t ByAngleFrom = 4096;   // corners
constexpr std::uint64_t SampleTests = 1024; // ear tests measured before a tree is judged
constexpr std::uint64_t ManyVisits = 64;    // nodes an ear test looks at that try the other tree

// The tree of the corners still reflex (a k-d tree, or one by angle).
void MakeTree(KdTree& t, const EarClipping& w, std::size_t count, bool byAngle)
{
    t.items.clear();
    t.nodes.clear();
    t.nearCentre.clear();
    t.leafOf.assign(count, NoNode);
    t.byAngle = byAngle;
    t.tests = 0;
    t.visits = 0;
    if (t.byAngle) {
        double sx = 0.0, sy = 0.0;
        std::size_t ring = 0;
        for (std::size_t k = 0; k < count; ++k)
            if (!w.clipped[k]) sx += w.x[k], sy += w.y[k], ++ring;
        t.centreX = sx / static_cast<double>(ring);
        t.centreY = sy / static_cast<double>(ring);
        double extent = 0.0;
        for (std::size_t k = 0; k < count; ++k)
            if (!w.clipped[k])
                extent = std::max({extent, std::fabs(w.x[k] - t.centreX), std::fabs(w.y[k] - t.centreY)});
        t.angle.assign(count, 0.0);
        for (std::size_t k = 0; k < count; ++k) {
            if (!w.reflex[k]) continue;
            const double dx = w.x[k] - t.centreX, dy = w.y[k] - t.centreY;
            // an angle is exact to about its rounding over the distance from the centre
            if (std::max(std::fabs(dx), std::fabs(dy)) <= extent * 1e-6) {
                t.nearCentre.push_back(static_cast<std::uint32_t>(k));
                continue;
            }
            t.angle[k] = std::atan2(dy, dx);
            t.items.push_back(static_cast<std::uint32_t>(k));
        }
        std::sort(t.items.begin(), t.items.end(), [&t](std::uint32_t p, std::uint32_t q) {
            return t.angle[p] < t.angle[q] || (t.angle[p] == t.angle[q] && p < q);
        });
        if (!t.items.empty()) BuildByAngle(t, w, 0, static_cast<std::uint32_t>(t.items.size()), NoNode);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        if (w.reflex[k]) t.items.push_back(static_cast<std::uint32_t>(k));
    if (!t.items.empty()) Build(t, w, 0, static_cast<std::uint32_t>(t.items.size()), NoNode);
}

// A corner that is no longer reflex leaves the counts of its nodes.
void Retire(KdTree& t, std::uint32_t corner)
{
    for (std::uint32_t n = t.leafOf[corner]; n != NoNode; n = t.nodes[n].parent) --t.nodes[n].alive;
}

// Whether p, a reflex corner still in the polygon other than a, b and c, lies in the triangle.
bool Blocks(const EarClipping& w, std::uint32_t p, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (w.clipped[p] || !w.reflex[p] || p == a || p == b || p == c) return false;
    // a corner at the position of one of the triangle's does not block it
    if ((w.x[p] == w.x[a] && w.y[p] == w.y[a]) || (w.x[p] == w.x[c] && w.y[p] == w.y[c])) return false;
    return Cross(w, a, b, p) >= 0.0 && Cross(w, b, c, p) >= 0.0 && Cross(w, c, a, p) >= 0.0;
}

// Whether the box lies wholly to the right of the edge from p to q (outside the triangle).
bool BoxRightOf(const EarClipping& w, std::uint32_t p, std::uint32_t q, const KdNode& n)
{
    const double ex = w.x[q] - w.x[p], ey = w.y[q] - w.y[p];
    const auto right = [&](double x, double y) { return ex * (y - w.y[p]) - ey * (x - w.x[p]) < 0.0; };
    return right(n.minX, n.minY) && right(n.maxX, n.minY) && right(n.minX, n.maxY) && right(n.maxX, n.maxY);
}

// The angles round the tree's centre that a triangle (a, b, c) covers, when it holds neither the
// centre nor half a turn; a little wider than the corners' own, for the rounding of the angles of
// corners on its edges.
struct AngleWindow {
    bool narrow = false; // false: every angle
    bool wraps = false;  // from low up to pi, and from -pi up to high
    double low = 0, high = 0;
};
AngleWindow WindowOf(const EarClipping& w, const KdTree& t, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    AngleWindow window;
    const double ax = w.x[a] - t.centreX, ay = w.y[a] - t.centreY;
    const double bx = w.x[b] - t.centreX, by = w.y[b] - t.centreY;
    const double cx = w.x[c] - t.centreX, cy = w.y[c] - t.centreY;
    // the centre must lie clearly outside: to the right of one of the edges (counter-clockwise)
    const auto rightOf = [](double px, double py, double qx, double qy) {
        const double cross = px * qy - py * qx; // the centre's side of p -> q
        return cross < -1e-9 * (std::fabs(px * qy) + std::fabs(py * qx));
    };
    if (!rightOf(ax, ay, bx, by) && !rightOf(bx, by, cx, cy) && !rightOf(cx, cy, ax, ay)) return window;
    double angles[3] = {std::atan2(ay, ax), std::atan2(by, bx), std::atan2(cy, cx)};
    std::sort(angles, angles + 3);
    constexpr double Pi = 3.14159265358979323846;
    constexpr double Margin = 1e-9;
    // the triangle's angles are the shortest arc over its corners, which holds less than half a turn
    if (angles[2] - angles[0] <= Pi) {
        window.low = angles[0] - Margin;
        window.high = angles[2] + Margin;
    } else if (angles[1] - angles[0] >= Pi) { // round through pi, between the first and the second
        window.wraps = true;
        window.low = angles[1] - Margin;
        window.high = angles[0] + Margin;
    } else if (angles[2] - angles[1] >= Pi) {
        window.wraps = true;
        window.low = angles[2] - Margin;
        window.high = angles[1] + Margin;
    } else {
        return window;
    }
    window.narrow = true;
    return window;
}
bool Overlaps(const AngleWindow& window, const KdNode& n)
{
    if (!window.wraps) return n.maxAngle >= window.low && n.minAngle <= window.high;
    return n.maxAngle >= window.low || n.minAngle <= window.high;
}

// Whether corner b, between a and c, is an ear: it turns left and no reflex corner still in the
// polygon lies in the triangle (a, b, c).
bool IsEar(const EarClipping& w, KdTree& t, std::vector<std::uint32_t>& stack, std::uint32_t a,
           std::uint32_t b, std::uint32_t c)
{
    if (w.reflex[b] || !(Cross(w, a, b, c) > 0.0)) return false;
    if (t.nodes.empty()) return true;
    const double minX = std::min({w.x[a], w.x[b], w.x[c]}), maxX = std::max({w.x[a], w.x[b], w.x[c]});
    const double minY = std::min({w.y[a], w.y[b], w.y[c]}), maxY = std::max({w.y[a], w.y[b], w.y[c]});
    AngleWindow window;
    if (t.byAngle) {
        for (const std::uint32_t p : t.nearCentre)
            if (Blocks(w, p, a, b, c)) return false;
        window = WindowOf(w, t, a, b, c);
    }
    stack.clear();
    stack.push_back(0);
    ++t.tests;
    while (!stack.empty()) {
        const KdNode& n = t.nodes[stack.back()];
        stack.pop_back();
        ++t.visits;
        if (n.alive == 0 || n.maxX < minX || n.minX > maxX || n.maxY < minY || n.minY > maxY) continue;
        if (window.narrow && !Overlaps(window, n)) continue;
        if (BoxRightOf(w, a, b, n) || BoxRightOf(w, b, c, n) || BoxRightOf(w, c, a, n)) continue;
        if (n.left == NoNode) {
            for (std::uint32_t k = n.from; k < n.to; ++k)
                if (Blocks(w, t.items[k], a, b, c)) return false;
            continue;
        }
        stack.push_back(n.left);
        stack.push_back(n.right);
    }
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
    MakeTree(tree, w, count, false);
    bool triedByAngle = count < ByAngleFrom;
    std::uint64_t kdVisits = 0; // per SampleTests tests of the k-d tree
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
        if (tree.tests == SampleTests) {
            if (!tree.byAngle && !triedByAngle && tree.visits > ManyVisits * SampleTests) {
                kdVisits = tree.visits;
                triedByAngle = true;
                MakeTree(tree, w, count, true);
            } else if (tree.byAngle && tree.visits > kdVisits) {
                MakeTree(tree, w, count, false);
            } else {
                tree.tests = 0;
                tree.visits = 0;
            }
        }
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
