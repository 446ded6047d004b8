#pragma once
// What cutting a polygon by ears works on: its corners in their plane, the ring of those still in
// it, and a tree of the reflex corners (only they can lie inside an ear) to test ears against.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/face_list.h"

// A node of the k-d tree of a polygon's reflex corners: a range of the tree's items and their box.
constexpr std::uint32_t NoNode = UINT32_MAX;
struct KdNode {
    std::uint32_t from = 0, to = 0;
    std::uint32_t left = NoNode, right = NoNode, parent = NoNode;
    std::uint32_t alive = 0; // its corners that are still reflex
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double minAngle = 0, maxAngle = 0; // seen from the tree's centre (a tree of angles only)
};
struct KdTree {
    std::vector<std::uint32_t> items; // reflex corners, each node's a range of them
    // a large polygon's reflex corners are ordered by their angle round the centre of its corners
    // instead: an ear that does not hold the centre looks only at those within its angles
    bool byAngle = false;
    double centreX = 0, centreY = 0;
    std::vector<double> angle;             // per corner, when byAngle
    std::vector<std::uint32_t> nearCentre; // reflex corners too near the centre for their angle
    std::uint64_t tests = 0, visits = 0;   // ear tests made of it and the nodes they looked at
    bool triedByAngle = false;             // the polygon has had the tree by angle
    std::uint64_t kdVisits = 0;            // the nodes that SampleTests tests of its k-d tree looked at
    std::vector<KdNode> nodes;
    // a tree by angle's leaves in the order of their angles, and the angles each was built over:
    // a narrow ear looks at the few leaves within its angles without going down the tree
    std::vector<std::uint32_t> leaves;
    std::vector<double> leafLow, leafHigh;
    std::vector<std::uint32_t> leafOf; // per corner: its leaf, or NoNode
};

// What cutting a polygon by ears keeps between calls, so that its storage is reused.
struct EarClipping {
    std::vector<double> x, y;              // the corners projected into the polygon's plane
    std::vector<std::uint32_t> prev, next; // the corners still in the polygon, as a ring
    std::vector<std::uint8_t> reflex, clipped;
    KdTree tree;                                         // the reflex corners
    std::vector<std::uint32_t> stack;                    // the tree nodes still to look at
    std::vector<std::uint32_t> waiting;                  // corners to look at before the walk goes on
    std::vector<Corner> corners;                         // a polygon's corners, taken from its fan
    std::vector<std::array<std::uint32_t, 3>> triangles; // corner numbers, in the polygon's winding
};

// The turn of the corners a, b, c in the plane: positive to the left.
inline double Cross(const EarClipping& w, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return (w.x[b] - w.x[a]) * (w.y[c] - w.y[b]) - (w.y[b] - w.y[a]) * (w.x[c] - w.x[b]);
}

// Makes the tree of the corners still reflex for a polygon of count corners: a k-d tree, which a
// large polygon may trade for the tree by angle as its ears are tested (JudgeTree).
void StartTree(KdTree& t, const EarClipping& w, std::size_t count);
// Once the tree has had SampleTests ear tests: a large polygon whose tests of the k-d tree looked
// at many nodes each tries the tree by angle round the centre of its corners, and keeps it while
// that looks at fewer.
void JudgeTree(KdTree& t, const EarClipping& w, std::size_t count);
// A corner that is no longer reflex leaves the counts of its nodes.
void Retire(KdTree& t, std::uint32_t corner);
// Whether corner b, between a and c, is an ear: it turns left and no reflex corner still in the
// polygon lies in the triangle (a, b, c).
bool IsEar(const EarClipping& w, KdTree& t, std::vector<std::uint32_t>& stack, std::uint32_t a,
           std::uint32_t b, std::uint32_t c);
