/*
 * Feeds face statements to a conversion that already holds records and checks what is stored:
 * triangles with resolved indices, counts of faces with normals or texture coordinates, and edges.
 * WithRecords builds the state, HandleFace adds the faces, and EdgesOf, called after them, has the
 * edges recorded and lists them. Stored indices count from 1 over the whole file, not per object,
 * and -1 in a corner marks a missing texture or normal.
 */
#include "obj/faces.h"

#include "conversion_paths.h"
#include "mesh/object_edges.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// A conversion that has read the given records, its object still without faces.
std::unique_ptr<ConversionState> WithRecords(int vertices, int normals, int texCoords)
{
    // All vertices share one position, so the expected edges depend on record numbers alone.
    std::unique_ptr<ConversionState> state = NewTextState();
    HandleObjText(*state, Repeated("v 0 0 0\n", vertices) + Repeated("vn 0 0 1\n", normals) +
                              Repeated("vt 0 0\n", texCoords));
    // Callers keep this pointer in a named variable, because the ObjectBuffers reference they take
    // lies inside the state.
    return state;
}

// The object's edges, found as the UDO writer finds them and listed a few at a time.
std::vector<std::pair<int, int>> EdgesOf(ObjectBuffers& buffers)
{
    // Sets edgeCount, which is compared below with the number of edges the walk lists.
    RecordFaceEdges(buffers, 0);
    std::vector<std::pair<int, int>> edges;
    EdgeWalk walk;
    Edge listed[7]; // a few at a time: a walk goes on from where it stopped
    // A count of 0 ends the walk. With room for 7 edges, a list of 999 needs at least 143 calls,
    // so resuming is tested too.
    while (const std::size_t count = NextEdges(buffers, walk, listed, std::size(listed)))
        for (std::size_t k = 0; k < count; ++k) edges.emplace_back(listed[k].first, listed[k].second);
    // An edge skipped or repeated where the walk resumes would show up here.
    EXPECT_EQ(static_cast<std::int64_t>(edges.size()), buffers.edgeCount);
    return edges;
}
} // namespace

TEST(ScanFaceCorners, CountsFieldsAndDigitRunsOfEachToken)
{
    struct Case {
        const char* token;
        int fieldCount;
        std::vector<std::int64_t> numbers;
    };
    // fieldCount is the number of slashes plus one, while numbers holds the digit runs wherever
    // they stand: 7//5 has three fields and two numbers, 1.5 one field and two numbers. A minus
    // directly before a run makes it negative, a plus is passed over, and 99999999999 is held to
    // 2147483647.
    const Case cases[] = {{"7", 1, {7}},
                          {"7/3", 2, {7, 3}},
                          {"7/", 2, {7}},
                          {"7//5", 3, {7, 5}},
                          {"7/3/5", 3, {7, 3, 5}},
                          {"7/3/", 3, {7, 3}},
                          {"007", 1, {7}},
                          {"-1/-2/-3", 3, {-1, -2, -3}},
                          {"///", 4, {}},
                          {"+5", 1, {5}},
                          {"1.5", 1, {1, 5}},
                          {"--", 1, {}},
                          {"a7b", 1, {7}},
                          {"99999999999", 1, {2147483647}},
                          {"123456789/2", 2, {123456789, 2}},
                          {"1234567890/2", 2, {1234567890, 2}},
                          {"7/3/5/9", 4, {7, 3, 5, 9}},
                          {"7/3x/5", 3, {7, 3, 5}},
                          {"7/-3", 2, {7, -3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        std::vector<CornerToken> tokens;
        ScanFaceCorners(c.token, tokens);
        ASSERT_EQ(tokens.size(), 1U);
        const CornerToken& parsed = tokens[0];
        EXPECT_EQ(parsed.fieldCount, c.fieldCount);
        ASSERT_EQ(parsed.numberCount, static_cast<int>(c.numbers.size()));
        // numberCount can exceed what is compared here: 7/3/5/9 gives 4, but only the first three
        // values are checked.
        for (std::size_t k = 0; k < c.numbers.size() && k < 3; ++k)
            EXPECT_EQ(parsed.numbers[k], c.numbers[k]);
    }
}

TEST(FaceStatement, CornerFormsGiveTextureAndNormalIndices)
{
    struct Case {
        const char* rest;
        Corner first; // the statement's first corner
        // Triangles whose three corners all have a normal; texFaces counts textures the same way,
        // so "1/1/1 2/2 3/3/3" gives 0 here and 1 there.
        std::int64_t normalFaces;
        std::int64_t texFaces;
    };
    // The expected corner is in the order vertex, texture, normal. With three records of each
    // kind, -3 resolves to 3 - 3 + 1 = 1. A texture or normal index of 9 or 0 becomes -1 while the
    // vertex stays.
    const Case cases[] = {
        {"1 2 3", {1, -1, -1}, 0, 0},
        {"1/ 2/ 3/", {1, -1, -1}, 0, 0},
        {"1/1 2/2 3/3", {1, 1, -1}, 0, 1},
        {"1// 2// 3//", {1, -1, -1}, 0, 0},
        {"1//1 2//2 3//3", {1, -1, 1}, 1, 0},
        {"1/1/1 2/2/2 3/3/3", {1, 1, 1}, 1, 1},
        {"1/3/ 2/2/ 3/1/", {1, -1, 3}, 1, 0}, // three fields and two numbers: vertex and normal
        {"1/1/1 2/2 3/3/3", {1, 1, 1}, 0, 1},
        {"-3/-3/-3 -2/-2/-2 -1/-1/-1", {1, 1, 1}, 1, 1}, // relative: the most recent records
        {"1/9/9 2/9/9 3/9/9", {1, -1, -1}, 0, 0},        // names no record read so far: missing
        {"1/0/0 2/0/0 3/0/0", {1, -1, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        // A new state for each row keeps the face counts of one row out of the next.
        const auto buffersRead = WithRecords(3, 3, 3);
        ObjectBuffers& buffers = buffersRead->buffers;
        // The 4 is a material index that has to reach the stored face unchanged.
        HandleFace(*buffersRead, c.rest, 4);
        ASSERT_EQ(FaceCount(buffers.faces), 1U);
        const Face& face = FaceAt(buffers.faces, 0);
        EXPECT_EQ(face.material, 4);
        EXPECT_EQ(face.corners[0].vertex, c.first.vertex);
        EXPECT_EQ(face.corners[0].texture, c.first.texture);
        EXPECT_EQ(face.corners[0].normal, c.first.normal);
        EXPECT_EQ(buffers.normalFaceCount, c.normalFaces);
        EXPECT_EQ(buffers.texFaceCount, c.texFaces);
    }
}

TEST(FaceStatement, PolygonBecomesFanWithEdgesBetweenConsecutiveCorners)
{
    const auto buffersRead = WithRecords(4, 4, 4);
    ObjectBuffers& buffers = buffersRead->buffers;
    HandleFace(*buffersRead, "1/1/1 2/2/2 3/3/3 4/4/4", 0);
    // Both triangles start at the first corner: (1, 2, 3) and (1, 3, 4).
    ASSERT_EQ(FaceCount(buffers.faces), 2U);
    EXPECT_EQ(FaceAt(buffers.faces, 0).corners[2].vertex, 3);
    EXPECT_EQ(FaceAt(buffers.faces, 1).corners[0].vertex, 1);
    EXPECT_EQ(FaceAt(buffers.faces, 1).corners[1].vertex, 3);
    EXPECT_EQ(FaceAt(buffers.faces, 1).corners[2].vertex, 4);
    EXPECT_EQ(buffers.normalFaceCount, 2);
    EXPECT_EQ(buffers.texFaceCount, 2);
    // Neither the fan's diagonal 1-3 nor the closing side 4-1 is listed.
    EXPECT_EQ(EdgesOf(buffers), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}}));
}

TEST(FaceStatement, FewerThanThreeCornersRecordNothing)
{
    // "1 2" names two valid vertices, yet without a triangle it gives no edge either.
    for (const char* rest : {"1 2", "1", "", "   "}) {
        const auto buffersRead = WithRecords(3, 0, 0);
        ObjectBuffers& buffers = buffersRead->buffers;
        HandleFace(*buffersRead, rest, 0);
        EXPECT_TRUE((FaceCount(buffers.faces) == 0)) << rest;
        EXPECT_TRUE(EdgesOf(buffers).empty()) << rest;
    }
}

TEST(FaceStatement, TakesAFaceOfAnyLength)
{
    const auto buffersRead = WithRecords(1000, 0, 0);
    ObjectBuffers& buffers = buffersRead->buffers;
    std::string rest;
    for (int i = 1; i <= 1000; ++i) rest += std::to_string(i) + " ";
    HandleFace(*buffersRead, rest, 0);
    // 1000 corners give 1000 - 2 = 998 triangles and, with the closing side left out, 1000 - 1 =
    // 999 edges.
    EXPECT_EQ(FaceCount(buffers.faces), 998U);
    EXPECT_EQ(EdgesOf(buffers).size(), 999U);
}

TEST(RecordEdge, OncePerObjectInEitherDirection)
{
    const auto buffersRead = WithRecords(4, 0, 0);
    ObjectBuffers& buffers = buffersRead->buffers;
    HandleFace(*buffersRead, "1 2 3", 0);
    HandleFace(*buffersRead, "3 2 4", 0);
    // Side 3-2 of the second face is the first face's 2-3, so only 2-4 is new. The smaller index
    // comes first in a pair.
    EXPECT_EQ(EdgesOf(buffers), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {2, 4}}));
    const auto selfRead = WithRecords(2, 0, 0);
    ObjectBuffers& self = selfRead->buffers;
    // The repeated corner gives no edge 1-1, but the triangle is still stored.
    HandleFace(*selfRead, "1 1 2", 0);
    EXPECT_EQ(EdgesOf(self), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(FaceCount(self.faces), 1U);
}

TEST(RecordEdge, ManyNeighboursOfOneVertex)
{
    // 8 neighbours stay in the vertex's chain; 300 make it a hub whose edges move to the hash set
    for (const int neighbours : {8, 31, 32, 33, 300}) {
        SCOPED_TRACE(neighbours);
        // Vertex 1 and its neighbours, 2 to neighbours + 1, fit with one record to spare.
        const auto buffersRead = WithRecords(neighbours + 2, 0, 0);
        ObjectBuffers& buffers = buffersRead->buffers;
        // "1 k k" has the edge 1-k (and k-k, which is none); "k 1 1" the same edge the other way
        const auto face = [&buffersRead](int first, int second) {
            HandleFace(*buffersRead,
                       std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(second),
                       0);
        };
        // Three passes offer each edge three times: forwards, reversed in descending order, and
        // forwards again. With 8 neighbours, 24 faces must leave 8 edges.
        for (int k = 2; k <= neighbours + 1; ++k) face(1, k);
        for (int k = neighbours + 1; k >= 2; --k) face(k, 1);
        for (int k = 2; k <= neighbours + 1; ++k) face(1, k);
        const std::vector<std::pair<int, int>> edges = EdgesOf(buffers);
        ASSERT_EQ(edges.size(), static_cast<std::size_t>(neighbours));
        // The order must be ascending in spite of the descending pass: with 8 neighbours, entry 0
        // is 1-2 and entry 7 is 1-9.
        for (int k = 0; k < neighbours; ++k) EXPECT_EQ(edges[static_cast<std::size_t>(k)].second, k + 2);
        StartNextObject(*buffersRead); // the next object starts with no chain and no hub
        EXPECT_TRUE(EdgesOf(buffers).empty());
    }
}

TEST(RecordEdge, CornersNamingNoRecordHaveNoEdgeAndNoMessage)
{
    struct Case {
        const char* rest;
        std::size_t edges;
    };
    // With three vertices read, 9, 0, -9 and 5 name none. An edge needs both ends: "1 2 9" keeps
    // 1-2, while "1 9 2" loses 1-9 and 9-2, and its closing side 2-1 is not recorded anyway.
    const Case cases[] = {{"1 2 9", 1}, {"0 1 2", 1}, {"-9 1 2", 1}, {"5 5 1", 0}, {"1 9 2", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        const auto buffersRead = WithRecords(3, 0, 0);
        ObjectBuffers& buffers = buffersRead->buffers;
        // The capture covers HandleFace alone; it ends before EdgesOf runs.
        testing::internal::CaptureStderr();
        HandleFace(*buffersRead, c.rest, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // the writers report the face as left out
        EXPECT_EQ(EdgesOf(buffers).size(), c.edges);
        EXPECT_EQ(FaceCount(buffers.faces), 1U); // the triangle is stored all the same
    }
}

TEST(RecordEdge, EdgesOfBorrowedVerticesAreRecorded)
{
    const auto buffersRead = WithRecords(8, 0, 0);
    ObjectBuffers& buffers = buffersRead->buffers;
    StartNextObject(*buffersRead);
    HandleObjText(*buffersRead, Repeated("v 0 0 0\n", 3));
    HandleFace(*buffersRead, "1 2 3", 0); // a shared vertex pool: the first object's vertices
    // Edges hold the file-wide vertex numbers, not the object's local ones.
    EXPECT_EQ(EdgesOf(buffers), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}}));
    // The object's own vertices 9 to 11 take local places 0 to 2, so the first borrowed vertex
    // gets 3.
    EXPECT_EQ(LocalVertex(buffers, 1), 3);
    HandleFace(*buffersRead, "-1 -2 -3", 0); // relative: the object's own last three
    // Relative indices count back from the 11 vertices read so far, and the loan does not shift
    // them: -1 is 11, and -3 is 11 - 3 + 1 = 9.
    EXPECT_EQ(FaceAt(buffers.faces, 1).corners[0].vertex, 11);
    EXPECT_EQ(FaceAt(buffers.faces, 1).corners[2].vertex, 9);
}
