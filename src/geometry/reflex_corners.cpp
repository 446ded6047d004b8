#include "geometry/reflex_corners.h"

#include <algorithm>
#include <cmath>

namespace {
// The reflex corners (only they can lie inside an ear) in a k-d tree: a node whose box lies
// outside an ear's triangle, or holds no reflex corner any more, is passed over whole, so that a
// look finds the few corners near the triangle however the corners crowd and whatever its shape.
constexpr std::uint32_t LeafSize = 8;

// A node over the items [from, to): their range, count and box.
KdNode NodeOver(const KdTree& t, const EarClipping& w, std::uint32_t from, std::uint32_t to,
                std::uint32_t parent)
{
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
    return node;
}

// The subtree over the items [from, to). A k-d tree halves the longer side of each box; a tree
// by angle halves the range of the items, sorted by angle, and keeps each node's angles. A leaf's
// box is its corners', a parent's the union of its children's.
std::uint32_t Build(KdTree& t, const EarClipping& w, std::uint32_t from, std::uint32_t to,
                    std::uint32_t parent)
{
    const auto index = static_cast<std::uint32_t>(t.nodes.size());
    t.nodes.emplace_back();
    KdNode node;
    if (to - from <= LeafSize) {
        node = NodeOver(t, w, from, to, parent);
        if (t.byAngle) {
            node.minAngle = t.angle[t.items[from]];
            node.maxAngle = t.angle[t.items[to - 1]];
        }
        for (std::uint32_t k = from; k < to; ++k) t.leafOf[t.items[k]] = index;
        if (t.byAngle) {
            t.leaves.push_back(index);
            t.leafLow.push_back(node.minAngle);
            t.leafHigh.push_back(node.maxAngle);
        }
    } else {
        const std::uint32_t middle = from + (to - from) / 2;
        if (!t.byAngle) {
            // the longer side of the items' box
            double minX = w.x[t.items[from]], maxX = minX, minY = w.y[t.items[from]], maxY = minY;
            for (std::uint32_t k = from; k < to; ++k) {
                const std::uint32_t p = t.items[k];
                minX = std::min(minX, w.x[p]), maxX = std::max(maxX, w.x[p]);
                minY = std::min(minY, w.y[p]), maxY = std::max(maxY, w.y[p]);
            }
            const bool alongX = maxX - minX >= maxY - minY;
            std::nth_element(t.items.begin() + from, t.items.begin() + middle, t.items.begin() + to,
                             [&w, alongX](std::uint32_t p, std::uint32_t q) {
                                 return alongX ? w.x[p] < w.x[q] : w.y[p] < w.y[q];
                             });
        }
        const std::uint32_t left = Build(t, w, from, middle, index);
        const std::uint32_t right = Build(t, w, middle, to, index);
        const KdNode& l = t.nodes[left];
        const KdNode& r = t.nodes[right];
        node.from = from, node.to = to, node.parent = parent, node.alive = to - from;
        node.left = left, node.right = right;
        node.minX = std::min(l.minX, r.minX), node.maxX = std::max(l.maxX, r.maxX);
        node.minY = std::min(l.minY, r.minY), node.maxY = std::max(l.maxY, r.maxY);
        node.minAngle = l.minAngle, node.maxAngle = r.maxAngle;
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
    t.leaves.clear();
    t.leafLow.clear();
    t.leafHigh.clear();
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
        if (!t.items.empty()) Build(t, w, 0, static_cast<std::uint32_t>(t.items.size()), NoNode);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        if (w.reflex[k]) t.items.push_back(static_cast<std::uint32_t>(k));
    if (!t.items.empty()) Build(t, w, 0, static_cast<std::uint32_t>(t.items.size()), NoNode);
}
} // namespace

void StartTree(KdTree& t, const EarClipping& w, std::size_t count)
{
    MakeTree(t, w, count, false);
    t.triedByAngle = count < ByAngleFrom;
    t.kdVisits = 0;
}

void JudgeTree(KdTree& t, const EarClipping& w, std::size_t count)
{
    if (t.tests < SampleTests) return;
    if (!t.byAngle && !t.triedByAngle && t.visits > ManyVisits * SampleTests) {
        t.kdVisits = t.visits;
        t.triedByAngle = true;
        MakeTree(t, w, count, true);
    } else if (t.byAngle && t.visits > t.kdVisits) {
        MakeTree(t, w, count, false);
    } else {
        t.tests = 0;
        t.visits = 0;
    }
}

void Retire(KdTree& t, std::uint32_t corner)
{
    for (std::uint32_t n = t.leafOf[corner]; n != NoNode; n = t.nodes[n].parent) --t.nodes[n].alive;
}

namespace {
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
bool Within(const AngleWindow& window, double angle)
{
    return window.wraps ? angle >= window.low || angle <= window.high
                        : angle >= window.low && angle <= window.high;
}
bool Overlaps(const AngleWindow& window, const KdNode& n)
{
    if (!window.wraps) return n.maxAngle >= window.low && n.minAngle <= window.high;
    return n.maxAngle >= window.low || n.minAngle <= window.high;
}

// A leaf keeps its corners that are still reflex at the front of its range, and its box and its
// angles over them: corners that turned convex no longer cost a look, nor their room.
void DropDeadItems(KdTree& t, const EarClipping& w, KdNode& leaf)
{
    for (std::uint32_t k = leaf.from; k < leaf.to;) {
        const std::uint32_t p = t.items[k];
        if (w.reflex[p] && !w.clipped[p]) {
            ++k;
            continue;
        }
        t.items[k] = t.items[leaf.to - 1];
        t.items[--leaf.to] = p;
    }
    if (leaf.to == leaf.from) return;
    const KdNode live = NodeOver(t, w, leaf.from, leaf.to, leaf.parent);
    leaf.minX = live.minX, leaf.maxX = live.maxX, leaf.minY = live.minY, leaf.maxY = live.maxY;
    if (t.byAngle) {
        leaf.minAngle = leaf.maxAngle = t.angle[t.items[leaf.from]];
        for (std::uint32_t k = leaf.from; k < leaf.to; ++k) {
            leaf.minAngle = std::min(leaf.minAngle, t.angle[t.items[k]]);
            leaf.maxAngle = std::max(leaf.maxAngle, t.angle[t.items[k]]);
        }
    }
}

} // namespace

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
    ++t.tests;
    // Whether node n may hold a corner in the triangle: false when it is passed over whole.
    const auto mayHold = [&](const KdNode& n) {
        if (n.alive == 0 || n.maxX < minX || n.minX > maxX || n.maxY < minY || n.minY > maxY) return false;
        if (window.narrow && !Overlaps(window, n)) return false;
        return !(BoxRightOf(w, a, b, n) || BoxRightOf(w, b, c, n) || BoxRightOf(w, c, a, n));
    };
    // Whether a corner of leaf n lies in the triangle.
    const auto leafBlocks = [&](KdNode& n) {
        if (n.to - n.from > n.alive) DropDeadItems(t, w, n);
        for (std::uint32_t k = n.from; k < n.to; ++k) {
            const std::uint32_t p = t.items[k];
            if (window.narrow && !Within(window, t.angle[p])) continue;
            if (Blocks(w, p, a, b, c)) return true;
        }
        return false;
    };
    if (window.narrow) {
        // the leaves within the window's angles (two runs when it wraps round through pi), found
        // by their angles; a window over many leaves goes down the tree, which passes over the
        // far ones whole
        constexpr std::size_t FewLeaves = 32;
        const auto firstLeaf = [&t](double low) {
            return static_cast<std::size_t>(std::lower_bound(t.leafHigh.begin(), t.leafHigh.end(), low) -
                                            t.leafHigh.begin());
        };
        const auto endLeaf = [&t](double high) {
            return static_cast<std::size_t>(std::upper_bound(t.leafLow.begin(), t.leafLow.end(), high) -
                                            t.leafLow.begin());
        };
        std::size_t runs[2][2] = {{0, 0}, {0, 0}};
        if (window.wraps) {
            runs[0][0] = firstLeaf(window.low), runs[0][1] = t.leaves.size();
            runs[1][0] = 0, runs[1][1] = endLeaf(window.high);
        } else {
            runs[0][0] = firstLeaf(window.low), runs[0][1] = endLeaf(window.high);
        }
        std::size_t span = 0;
        for (const auto& run : runs) span += run[1] > run[0] ? run[1] - run[0] : 0;
        if (span <= FewLeaves) {
            ++t.visits;
            for (const auto& run : runs)
                for (std::size_t k = run[0]; k < run[1]; ++k) {
                    KdNode& n = t.nodes[t.leaves[k]];
                    ++t.visits;
                    if (mayHold(n) && leafBlocks(n)) return false;
                }
            return true;
        }
    }
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        KdNode& n = t.nodes[stack.back()];
        stack.pop_back();
        ++t.visits;
        if (!mayHold(n)) continue;
        if (n.left == NoNode) {
            if (leafBlocks(n)) return false;
            continue;
        }
        stack.push_back(n.left);
        stack.push_back(n.right);
    }
    return true;
}
