#include "mesh/object_edges.h"

#include <algorithm>
#include <bit>

void RecordFaceEdges(ObjectBuffers& buffers, std::size_t first)
{
    if (first == 0) {
        // room for the most edges the faces can have, at once: grown step by step, the lists of a
        // large object would leave their old storage behind as unused memory of the process
        const auto polygons =
            static_cast<std::size_t>(std::count_if(buffers.startsPolygon.begin(), buffers.startsPolygon.end(),
                                                   [](std::uint8_t starts) { return starts != 0; }));
        const std::size_t most = FaceCount(buffers.faces) + polygons;
        buffers.edgeHigh.reserve(most);
        buffers.nextEdgeOfLow.reserve(most);
    }
    // an f statement of corners c0 .. cn-1 became triangles (c0, c1, c2), (c0, c2, c3), ...: its
    // edges c0-c1, c1-c2, c2-c3, ... are the first two corners of its first triangle, then the
    // last two of each. A polygon cut by ears has its n - 1 edges from its outline, in the first
    // n - 1 of the 2 (n - 2) bits of its triangles.
    const std::size_t faces = FaceCount(buffers.faces);
    buffers.newEdgeBits.resize(faces / 32 + 1, 0); // grows with the faces; bits already set stay
    const auto meet = [&buffers](std::size_t bit, std::int32_t a, std::int32_t b) {
        if (RecordEdge(buffers, a, b)) buffers.newEdgeBits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    };
    const std::vector<CutOutline>& cut = buffers.cutOutlines;
    auto outline = std::lower_bound(cut.begin(), cut.end(), first,
                                    [](const CutOutline& o, std::size_t f) { return o.firstFace < f; });
    for (std::size_t f = first; f < faces; ++f) {
        if (outline != cut.end() && outline->firstFace == f) {
            const std::int32_t* v = buffers.outlineVertices.data() + outline->firstCorner;
            for (std::size_t k = 0; k + 1 < outline->corners; ++k) meet(2 * f + k, v[k], v[k + 1]);
            f += outline->corners - 3; // its last triangle
            ++outline;
            continue;
        }
        const Face& face = FaceAt(buffers.faces, f);
        if (buffers.startsPolygon[f]) meet(2 * f, face.corners[0].vertex, face.corners[1].vertex);
        meet(2 * f + 1, face.corners[1].vertex, face.corners[2].vertex);
    }
}

bool RecordEdge(ObjectBuffers& buffers, std::int32_t a, std::int32_t b)
{
    // a corner that names no record has no edge; the writers report its face as left out
    const std::int32_t i = LocalVertex(buffers, a);
    const std::int32_t j = LocalVertex(buffers, b);
    if (i == j || i < 0 || j < 0) return false;
    const std::int32_t lo = i < j ? i : j;
    const std::int32_t hi = i < j ? j : i;
    if (buffers.firstEdgeOfLow.size() <= static_cast<std::size_t>(lo)) {
        buffers.firstEdgeOfLow.resize(static_cast<std::size_t>(ObjectVertexCount(buffers)), -1);
        buffers.chainLength.resize(buffers.firstEdgeOfLow.size(), 0);
    }
    const auto key = [](std::int32_t low, std::int32_t high) {
        return static_cast<std::uint64_t>(low) << 32 | static_cast<std::uint64_t>(high);
    };
    std::int32_t& head = buffers.firstEdgeOfLow[static_cast<std::size_t>(lo)];
    std::uint8_t& length = buffers.chainLength[static_cast<std::size_t>(lo)];
    // A short chain is scanned; a vertex that many faces share (a fan of 100 000) would make that
    // quadratic, so past HubChainLength edges its chain moves into the hash set.
    if (length != HubMark) {
        for (std::int32_t e = head; e >= 0; e = buffers.nextEdgeOfLow[static_cast<std::size_t>(e)])
            if (buffers.edgeHigh[static_cast<std::size_t>(e)] == hi) return false;
        if (length + 1 < HubChainLength) {
            ++length;
            buffers.edgeHigh.push_back(hi);
            buffers.nextEdgeOfLow.push_back(head);
            head = static_cast<std::int32_t>(buffers.edgeHigh.size() - 1);
            ++buffers.edgeCount;
            return true;
        }
        for (std::int32_t e = head; e >= 0; e = buffers.nextEdgeOfLow[static_cast<std::size_t>(e)])
            InsertEdgeKey(buffers.edgeKeys, key(lo, buffers.edgeHigh[static_cast<std::size_t>(e)]));
        length = HubMark;
    }
    if (!InsertEdgeKey(buffers.edgeKeys, key(lo, hi))) return false;
    ++buffers.edgeCount;
    return true;
}

std::size_t NextEdges(const ObjectBuffers& buffers, EdgeWalk& walk, Edge* out, std::size_t room)
{
    const std::vector<std::uint64_t>& bits = buffers.newEdgeBits;
    const std::size_t end = 2 * FaceCount(buffers.faces);
    std::size_t count = 0;
    // the set bits in order are the edges in the order RecordFaceEdges met them
    while (count < room && walk.next < end) {
        const std::size_t word = walk.next / 64;
        if (word >= bits.size()) break;
        const std::uint64_t ahead = bits[word] >> (walk.next % 64);
        if (ahead == 0) {
            walk.next = (word + 1) * 64;
            continue;
        }
        const std::size_t bit = walk.next + static_cast<std::size_t>(std::countr_zero(ahead));
        walk.next = bit + 1;
        if (bit >= end) break;
        const std::size_t f = bit / 2;
        const std::vector<CutOutline>& cut = buffers.cutOutlines;
        while (walk.outline < cut.size() && cut[walk.outline].firstFace + cut[walk.outline].corners - 2 <= f)
            ++walk.outline;
        if (walk.outline < cut.size() && cut[walk.outline].firstFace <= f) {
            const CutOutline& o = cut[walk.outline];
            const std::int32_t* v = buffers.outlineVertices.data() + o.firstCorner;
            const std::size_t k = bit - 2 * o.firstFace;
            out[count++] = Edge{v[k], v[k + 1]};
            continue;
        }
        const Face& face = FaceAt(buffers.faces, f);
        const int from = bit % 2 == 0 ? 0 : 1;
        out[count++] = Edge{face.corners[from].vertex, face.corners[from + 1].vertex};
    }
    return count;
}
