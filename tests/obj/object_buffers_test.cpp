/*
 * Feeds vertices, normals, texture coordinates and faces to the record lists as text and checks
 * what one object sees of them. The lists grow over the whole file, while ResetForNextObject moves
 * the object's base past what has been read and empties its faces and loans; so records are added,
 * the object reset, and more added, in that order. A face that names an earlier object's record
 * borrows it, which gives it a local place after the object's own.
 */
#include "obj/object_buffers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "obj/faces.h"

TEST(ObjectBuffers, SecondObjectIndicesCountFromItsBase)
{
    ObjectBuffers buffers;
    Bounds bounds;
    for (int i = 0; i < 8; ++i) AddVertex(buffers, std::to_string(i) + " 0 0", bounds);
    AddNormal(buffers, "0 0 1");
    AddTexCoord(buffers, "0.5 0.5");
    ResetForNextObject(buffers);
    EXPECT_EQ(buffers.vertexBase, 8);
    EXPECT_EQ(buffers.normalBase, 1);
    EXPECT_EQ(buffers.texBase, 1);
    for (int i = 0; i < 8; ++i) AddVertex(buffers, std::to_string(10 + i) + " 0 0", bounds);
    EXPECT_EQ(OwnVertexCount(buffers), 8);
    // Indices count from 1 over the file: 9 less the base of 8 less 1 is local 0.
    EXPECT_EQ(LocalVertex(buffers, 9), 0);
    EXPECT_EQ(LocalVertex(buffers, 16), 7);
    EXPECT_EQ(ObjectVertex(buffers, 0).x, 10.0);
    EXPECT_EQ(LocalVertex(buffers, 17), -1); // not read yet
    EXPECT_EQ(LocalVertex(buffers, 3), -1);  // an earlier object's, not borrowed
}

TEST(ObjectBuffers, BorrowedRecordsFollowOwnOnesInOrderOfFirstUse)
{
    ObjectBuffers buffers;
    Bounds bounds;
    for (int i = 1; i <= 4; ++i) AddVertex(buffers, std::to_string(i) + " 0 0", bounds);
    ResetForNextObject(buffers);
    for (int i = 5; i <= 6; ++i) AddVertex(buffers, std::to_string(i) + " 0 0", bounds);
    // The base is 4, so 5 and 6 are local 0 and 1; this face borrows 3 as local 2 and 1 as local
    // 3, and the next one finds both already lent.
    ParseFaceStatement("5 3 1", buffers, 0);
    ParseFaceStatement("6 1 3", buffers, 0);
    EXPECT_EQ(ObjectVertexCount(buffers), 4);
    EXPECT_EQ(LocalVertex(buffers, 5), 0);
    EXPECT_EQ(LocalVertex(buffers, 3), 2);
    EXPECT_EQ(LocalVertex(buffers, 1), 3);
    EXPECT_EQ(ObjectVertex(buffers, 2).x, 3.0);
    EXPECT_EQ(ObjectVertex(buffers, 3).x, 1.0);
    ResetForNextObject(buffers); // the loan ends with the object
    EXPECT_EQ(ObjectVertexCount(buffers), 0);
    EXPECT_EQ(LocalVertex(buffers, 3), -1);
}

TEST(UpdateBounds, WidensEachCornerStrictlyAndSpansObjects)
{
    Bounds bounds;
    ObjectBuffers buffers;
    AddVertex(buffers, "1 2 3", bounds);
    EXPECT_EQ(bounds.max.x, 1.0);
    EXPECT_EQ(bounds.min.z, 3.0);
    ResetForNextObject(buffers);
    AddVertex(buffers, "-5 20 3", bounds);
    EXPECT_EQ(bounds.min.x, -5.0);
    EXPECT_EQ(bounds.max.y, 20.0);
    // Still from the first object: the reset leaves the bounds alone.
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
    ObjectBuffers buffers;
    Bounds bounds;
    for (int i = 0; i < 4; ++i) AddVertex(buffers, "0 0 0", bounds);
    ParseFaceStatement("1 2 3 4", buffers, 0);
    ResetForNextObject(buffers);
    EXPECT_TRUE(buffers.faces.empty());
    EXPECT_EQ(buffers.edgeCount, 0);
    EXPECT_EQ(buffers.normalFaceCount, 0);
    EXPECT_EQ(RecordCount(buffers.vertices), 4);
    for (int i = 0; i < 4; ++i) AddVertex(buffers, "1 1 1", bounds);
    ParseFaceStatement("5 6 7", buffers, 0); // neighbour lists start empty again
    // A face of three corners gives two edges, 5-6 and 6-7, without the closing 7-5; the array
    // below has room for a third, so an extra one would show.
    ASSERT_EQ(buffers.edgeCount, 2);
    EdgeWalk walk;
    Edge edges[3];
    ASSERT_EQ(NextEdges(buffers, walk, edges, 3), 2U);
    EXPECT_EQ(edges[0].first, 5);
    EXPECT_EQ(edges[1].second, 7);
}
