#include "mesh/object_buffers.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "conversion_paths.h"
#include "mesh/object_edges.h"
#include "test_support.h"

TEST(ObjectBuffers, SecondObjectIndicesCountFromItsBase)
{
    const auto read = NewTextState();
    ObjectBuffers& buffers = read->buffers;
    for (int i = 0; i < 8; ++i) HandleObjText(*read, "v " + std::to_string(i) + " 0 0\n");
    HandleObjText(*read, "vn 0 0 1\nvt 0.5 0.5\n");
    StartNextObject(*read);
    EXPECT_EQ(buffers.vertexBase, 8);
    EXPECT_EQ(buffers.normalBase, 1);
    EXPECT_EQ(buffers.texBase, 1);
    for (int i = 0; i < 8; ++i) HandleObjText(*read, "v " + std::to_string(10 + i) + " 0 0\n");
    EXPECT_EQ(OwnVertexCount(buffers), 8);
    EXPECT_EQ(LocalVertex(buffers, 9), 0);
    EXPECT_EQ(LocalVertex(buffers, 16), 7);
    EXPECT_EQ(ObjectVertex(buffers, 0).x, 10.0);
    EXPECT_EQ(LocalVertex(buffers, 17), -1); // not read yet
    EXPECT_EQ(LocalVertex(buffers, 3), -1);  // an earlier object's, not borrowed
}

TEST(ObjectBuffers, BorrowedRecordsFollowOwnOnesInOrderOfFirstUse)
{
    const auto read = NewTextState();
    ObjectBuffers& buffers = read->buffers;
    HandleObjText(*read, "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\n");
    StartNextObject(*read);
    HandleObjText(*read, "v 5 0 0\nv 6 0 0\n");
    HandleFace(*read, "5 3 1");
    HandleFace(*read, "6 1 3");
    EXPECT_EQ(ObjectVertexCount(buffers), 4);
    EXPECT_EQ(LocalVertex(buffers, 5), 0);
    EXPECT_EQ(LocalVertex(buffers, 3), 2);
    EXPECT_EQ(LocalVertex(buffers, 1), 3);
    EXPECT_EQ(ObjectVertex(buffers, 2).x, 3.0);
    EXPECT_EQ(ObjectVertex(buffers, 3).x, 1.0);
    StartNextObject(*read); // the loan ends with the object
    EXPECT_EQ(ObjectVertexCount(buffers), 0);
    EXPECT_EQ(LocalVertex(buffers, 3), -1);
}

TEST(UpdateBounds, WidensEachCornerStrictlyAndSpansObjects)
{
    const auto read = NewTextState();
    const Bounds& bounds = read->bounds;
    HandleObjText(*read, "v 1 2 3\n");
    EXPECT_EQ(bounds.max.x, 1.0);
    EXPECT_EQ(bounds.min.z, 3.0);
    StartNextObject(*read);
    HandleObjText(*read, "v -5 20 3\n");
    EXPECT_EQ(bounds.min.x, -5.0);
    EXPECT_EQ(bounds.max.y, 20.0);
    EXPECT_EQ(bounds.max.x, 1.0);
    Bounds far; // a survey model in metres: the first vertex sets the box, not the start values
    UpdateBounds(Point3{2000000.0, 5000000.0, -3000000.0}, far);
    UpdateBounds(Point3{2000010.0, 5000000.0, -3000000.0}, far);
    EXPECT_EQ(far.min.x, 2000000.0);
    EXPECT_EQ(far.max.x, 2000010.0);
    EXPECT_EQ(far.max.y, 5000000.0);
    EXPECT_EQ(far.min.y, 5000000.0);
    EXPECT_EQ(far.max.z, -3000000.0);
}

TEST(ResetForNextObject, EmptiesObjectAndKeepsFile)
{
    const auto read = NewTextState();
    ObjectBuffers& buffers = read->buffers;
    HandleObjText(*read, Repeated("v 0 0 0\n", 4));
    HandleFace(*read, "1 2 3 4");
    RecordFaceEdges(buffers, 0);
    StartNextObject(*read);
    EXPECT_TRUE((FaceCount(buffers.faces) == 0));
    EXPECT_EQ(buffers.edgeCount, 0);
    EXPECT_EQ(buffers.normalFaceCount, 0);
    EXPECT_EQ(RecordCount(buffers.vertices), 4);
    HandleObjText(*read, Repeated("v 1 1 1\n", 4));
    HandleFace(*read, "5 6 7");
    RecordFaceEdges(buffers, 0); // neighbour lists start empty again
    ASSERT_EQ(buffers.edgeCount, 2);
    EdgeWalk walk;
    Edge edges[3];
    ASSERT_EQ(NextEdges(buffers, walk, edges, 3), 2U);
    EXPECT_EQ(edges[0].first, 5);
    EXPECT_EQ(edges[1].second, 7);
}

namespace {
bool SameFace(const Face& a, const Face& b)
{
    if (a.material != b.material) return false;
    for (int k = 0; k < 3; ++k)
        if (a.corners[k].vertex != b.corners[k].vertex || a.corners[k].texture != b.corners[k].texture ||
            a.corners[k].normal != b.corners[k].normal)
            return false;
    return true;
}

// Faces of several kinds, one after another: grid-like neighbours with v/vt/vn alike, missing
// texture or normal indices, unrelated random indices and the extremes of a 32-bit index.
std::vector<Face> MixedFaces(std::size_t count)
{
    std::vector<Face> faces(count);
    std::uint64_t random = 88172645463325252ULL;
    const auto next = [&random] {
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return static_cast<std::int32_t>(random & 0x7fffffff);
    };
    for (std::size_t f = 0; f < count; ++f) {
        Face& face = faces[f];
        const auto i = static_cast<std::int32_t>(f / 2);
        const std::int32_t v[3] = {i + 1, i + 2, i + 1002};
        face.material = static_cast<std::int32_t>(f / 5000 % 3);
        for (int k = 0; k < 3; ++k) {
            Corner& c = face.corners[k];
            switch (f / 1000 % 5) {
            case 0:
                c = Corner{v[k], v[k], v[k]};
                break;
            case 1:
                c = Corner{v[k], -1, v[k] + 7};
                break;
            case 2:
                c = Corner{v[k], v[k] - 3, -1};
                break;
            case 3:
                c = Corner{next(), next() % 2 == 0 ? -1 : next(), next()};
                break;
            default:
                c = Corner{k == 0 ? 0 : INT32_MAX, k == 1 ? -1 : INT32_MAX, k == 2 ? INT32_MIN : 1};
                break;
            }
        }
    }
    return faces;
}
} // namespace

// A large object's faces are kept compactly: every face must come back as it was appended,
// before and after the list turns compact, read in order, backwards, by many threads at once,
// and a block that a thread decoded for one object must never be taken for the next one's.
TEST(FaceList, LargeObjectsFacesComeBackAsAppended)
{
    const std::size_t count = CompactFacesFrom * 2 + 777;
    const std::vector<Face> faces = MixedFaces(count);
    FaceList list;
    for (std::size_t f = 0; f < count; ++f) {
        AppendFace(list, faces[f]);
        if (f == CompactFacesFrom - 2 || f == CompactFacesFrom || f == count - 1) {
            ASSERT_EQ(FaceCount(list), f + 1);
            for (std::size_t g = 0; g <= f; ++g)
                ASSERT_TRUE(SameFace(FaceAt(list, g), faces[g])) << f << " " << g;
        }
    }
    ASSERT_FALSE(list.blockEnds.empty());
    EXPECT_LT(list.bytes.size(), count * sizeof(Face) / 2); // compact for the usual kinds of faces
    for (std::size_t g = count; g-- > 0;) ASSERT_TRUE(SameFace(FaceAt(list, g), faces[g])) << g;

    std::vector<std::thread> readers;
    std::vector<char> same(8, 0);
    for (std::size_t t = 0; t < same.size(); ++t)
        readers.emplace_back([&, t] {
            bool all = true;
            for (std::size_t g = t; g < count; g += 3) all = all && SameFace(FaceAt(list, g), faces[g]);
            same[t] = all;
        });
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(same, std::vector<char>(same.size(), 1));

    (void)FaceAt(list, 5); // this thread keeps the first block of this object decoded
    ClearFaces(list);
    EXPECT_EQ(FaceCount(list), 0U);
    std::vector<Face> next = MixedFaces(CompactFacesFrom + 1);
    for (Face& face : next) face.material += 10;
    for (const Face& face : next) AppendFace(list, face);
    for (std::size_t g = 0; g < next.size(); ++g) ASSERT_TRUE(SameFace(FaceAt(list, g), next[g])) << g;
}
