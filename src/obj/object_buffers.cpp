#include "obj/object_buffers.h"

#include <algorithm>

#include "obj/text_scan.h"

void AddVertex(ObjectBuffers& buffers, std::string_view rest, Bounds& bounds)
{
    Point3& point = AppendRecord(buffers.vertices);
    ParseVector3(rest, point);
    UpdateBounds(point, bounds);
}

void AddNormal(ObjectBuffers& buffers, std::string_view rest)
{
    ParseVector3(rest, AppendRecord(buffers.normals));
}

void AddTexCoord(ObjectBuffers& buffers, std::string_view rest)
{
    ParseTexCoord(rest, AppendRecord(buffers.texCoords));
}

void MergeBounds(const Bounds& run, Bounds& bounds)
{
    if (!run.hasPoints) return;
    if (!bounds.hasPoints) {
        bounds = run;
        return;
    }
    if (run.max.x > bounds.max.x) bounds.max.x = run.max.x;
    if (run.max.y > bounds.max.y) bounds.max.y = run.max.y;
    if (run.max.z > bounds.max.z) bounds.max.z = run.max.z;
    if (run.min.x < bounds.min.x) bounds.min.x = run.min.x;
    if (run.min.y < bounds.min.y) bounds.min.y = run.min.y;
    if (run.min.z < bounds.min.z) bounds.min.z = run.min.z;
}

void UpdateBounds(const Point3& point, Bounds& bounds)
{
    MergeBounds(Bounds{point, point, true}, bounds);
}

namespace {
void ResetBorrowed(BorrowedRecords& borrowed)
{
    for (const std::int32_t global : borrowed.globals)
        borrowed.slotOf[static_cast<std::size_t>(global) - 1] = 0;
    borrowed.globals.clear();
}
} // namespace

void ResetForNextObject(ObjectBuffers& buffers)
{
    const std::size_t used =
        std::min(static_cast<std::size_t>(ObjectVertexCount(buffers)), buffers.firstEdgeOfLow.size());
    std::fill(buffers.firstEdgeOfLow.begin(),
              buffers.firstEdgeOfLow.begin() + static_cast<std::ptrdiff_t>(used), -1);
    std::fill(buffers.chainLength.begin(), buffers.chainLength.begin() + static_cast<std::ptrdiff_t>(used),
              0);
    buffers.nextEdgeOfLow.clear();
    buffers.edgeHigh.clear();
    ClearEdgeKeys(buffers.edgeKeys);
    buffers.faces.clear();
    buffers.edgeCount = 0;
    buffers.flatFaces.clear();
    buffers.startsPolygon.clear();
    buffers.normalFaceCount = 0;
    buffers.texFaceCount = 0;
    buffers.runs.onlyRuns = true;
    buffers.runs.zeroVertex = false;
    buffers.runs.highestVertex = 0;
    buffers.runs.materials.clear();
    ResetBorrowed(buffers.borrowedVertices);
    ResetBorrowed(buffers.borrowedNormals);
    ResetBorrowed(buffers.borrowedTexCoords);
    buffers.vertexBase = RecordCount(buffers.vertices);
    buffers.normalBase = RecordCount(buffers.normals);
    buffers.texBase = RecordCount(buffers.texCoords);
}

void BorrowEarlierRecord(std::int64_t global, std::int64_t total, BorrowedRecords& borrowed)
{
    const auto at = static_cast<std::size_t>(global - 1);
    if (borrowed.slotOf.size() < static_cast<std::size_t>(total))
        borrowed.slotOf.resize(static_cast<std::size_t>(total), 0);
    if (borrowed.slotOf[at] != 0) return;
    borrowed.globals.push_back(static_cast<std::int32_t>(global));
    borrowed.slotOf[at] = static_cast<std::int32_t>(borrowed.globals.size());
}

std::int64_t FileIndex(std::int32_t local, std::int64_t base, std::int64_t total,
                       const BorrowedRecords& borrowed)
{
    const std::int64_t own = total - base;
    if (local < own) return base + local;
    return static_cast<std::int64_t>(borrowed.globals[static_cast<std::size_t>(local - own)]) - 1;
}

std::int32_t LocalVertex(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.vertexBase, RecordCount(b.vertices), b.borrowedVertices);
}
std::int32_t LocalNormal(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.normalBase, RecordCount(b.normals), b.borrowedNormals);
}
std::int32_t LocalTexCoord(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.texBase, RecordCount(b.texCoords), b.borrowedTexCoords);
}
const Point3& ObjectVertex(const ObjectBuffers& b, std::int32_t local)
{
    const auto total = RecordCount(b.vertices);
    return RecordAt(b.vertices, FileIndex(local, b.vertexBase, total, b.borrowedVertices));
}
const Point3& ObjectNormal(const ObjectBuffers& b, std::int32_t local)
{
    const auto total = RecordCount(b.normals);
    return RecordAt(b.normals, FileIndex(local, b.normalBase, total, b.borrowedNormals));
}
const TexCoord& ObjectTexCoord(const ObjectBuffers& b, std::int32_t local)
{
    const auto total = RecordCount(b.texCoords);
    return RecordAt(b.texCoords, FileIndex(local, b.texBase, total, b.borrowedTexCoords));
}

namespace {
constexpr std::size_t MinEdgeSlots = 1024;

std::size_t SlotOf(std::uint64_t key, std::size_t mask)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
}

void GrowEdgeKeys(EdgeKeySet& set)
{
    std::vector<std::uint64_t> old = std::move(set.slots);
    set.slots.assign(std::max(MinEdgeSlots, old.size() * 2), 0);
    const std::size_t mask = set.slots.size() - 1;
    for (const std::uint64_t key : old) {
        if (key == 0) continue;
        std::size_t at = SlotOf(key, mask);
        while (set.slots[at] != 0) at = (at + 1) & mask;
        set.slots[at] = key;
    }
}
} // namespace

bool InsertEdgeKey(EdgeKeySet& set, std::uint64_t key)
{
    if ((set.count + 1) * 2 > set.slots.size()) GrowEdgeKeys(set);
    const std::size_t mask = set.slots.size() - 1;
    for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
        if (set.slots[at] == key) return false;
        if (set.slots[at] == 0) {
            set.slots[at] = key;
            ++set.count;
            return true;
        }
    }
}

void ClearEdgeKeys(EdgeKeySet& set)
{
    // clearing costs the table's size: after one large object, many small ones would pay it each
    if (set.slots.size() > MinEdgeSlots && set.count * 8 < set.slots.size()) {
        std::vector<std::uint64_t>().swap(set.slots);
    } else {
        std::fill(set.slots.begin(), set.slots.end(), 0);
    }
    set.count = 0;
}
