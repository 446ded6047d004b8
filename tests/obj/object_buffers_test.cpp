#include "obj/object_buffers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "obj/faces.h"

namespace {
// A table whose finished slots hold names, in order, and whose current slot follows them.
GroupNameTable TableOf(const std::vector<std::string>& names)
{
    GroupNameTable groups;
    for (const std::string& name : names) {
        groups.names.resize(static_cast<std::size_t>(groups.current) + 1);
        groups.names.back() = name;
        groups.currentNamed = true;
        AdvanceGroupSlot(groups, true);
    }
    return groups;
}

std::string GroupName(GroupNameTable& groups, const std::string& rest)
{
    std::string name = rest;
    testing::internal::CaptureStderr();
    SetGroupName(groups, name);
    testing::internal::GetCapturedStderr();
    return groups.names[static_cast<std::size_t>(groups.current)];
}
} // namespace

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
    EXPECT_EQ(bounds.max.x, 1.0);
    Bounds far;
    UpdateBounds(Point3{2000000.0, 0.0, 0.0}, far);
    EXPECT_EQ(far.min.x, 1000000.0); // the start value stays when every vertex lies beyond it
    EXPECT_EQ(far.max.x, 2000000.0);
}

TEST(MakeUniqueGroupName, OnePassOverEarlierSlots)
{
    struct Case {
        std::vector<std::string> earlier;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {{{"body", "bodya"}, "body", "bodyaa"},
                          {{"bodya", "body"}, "body", "bodya"},
                          {{"body", "body_1"}, "head", "head"},
                          {{}, "body", "body"},
                          {{"p", "pa", "paa"}, "p", "paaa"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupNameTable groups = TableOf(c.earlier);
        std::string name = c.name;
        MakeUniqueGroupName(name, groups);
        EXPECT_EQ(name, c.expected);
    }
}

TEST(SetGroupName, MakesIdentifiersThatPovRayAccepts)
{
    struct Case {
        std::vector<std::string> earlier;
        std::string rest;
        std::string stored;
        std::string message; // what "Current group" shows
    };
    const Case cases[] = {
        {{}, "Body Part", "Body_Part", "Body_Part"},
        {{}, "head.L", "head_L", "head_L"},
        {{}, "", "_", "_"},
        {{}, "2nd", "_2nd", "_2nd"},
        {{}, "box", "_box", "_box"},
        {{}, "x", "_x", "_x"},
        {{}, "poser_object", "_poser_object", "_poser_object"},
        {{}, "skin_texture", "skin_texture_", "skin_texture_"},
        {{}, "caf\xC3\xA9", "caf__", "caf__"},
        {{"gamm"}, "gamm", "_gamma", "gamm"}, // "gamma" is reserved: a leading "_", then unique again
        {{"body"}, "body", "bodya", "body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        GroupNameTable groups = TableOf(c.earlier);
        std::string name = c.rest;
        testing::internal::CaptureStderr();
        SetGroupName(groups, name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nCurrent group " + c.message + "\n");
        EXPECT_EQ(groups.names[static_cast<std::size_t>(groups.current)], c.stored);
    }
}

TEST(SetGroupName, ManyEqualNamesStayWithinPovRaysIdentifierLength)
{
    GroupNameTable groups;
    std::vector<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string name = GroupName(groups, "p");
        EXPECT_LE(name.size(), 255U);
        seen.push_back(name);
        AdvanceGroupSlot(groups, true);
    }
    EXPECT_EQ(seen[0], "p");
    EXPECT_EQ(seen[3], "paaa");
    EXPECT_EQ(seen[254], "p" + std::string(254, 'a'));
    EXPECT_EQ(seen[255], "p" + std::string(239, 'a') + "_256");
    EXPECT_EQ(seen[299], "p" + std::string(239, 'a') + "_300");
}

TEST(SettleObjectName, NamesObjectsThatNoGroupNamed)
{
    GroupNameTable groups;
    EXPECT_EQ(SettleObjectName(groups), "object_1");
    AdvanceGroupSlot(groups, true);
    SetObjectStatementName(groups, "Cube.001");
    EXPECT_EQ(SettleObjectName(groups), "Cube_001");
    AdvanceGroupSlot(groups, false); // Cube_001 had no faces: an s line cut them off
    EXPECT_EQ(SettleObjectName(groups), "Cube_001a");
    AdvanceGroupSlot(groups, true);
    EXPECT_EQ(SettleObjectName(groups), "object_4");
    AdvanceGroupSlot(groups, true);
    SetObjectStatementName(groups, "ignored");
    EXPECT_EQ(GroupName(groups, "chest"), "chest"); // a g statement wins over o
    EXPECT_EQ(SettleObjectName(groups), "chest");
}

TEST(ResetForNextObject, EmptiesObjectAndKeepsFile)
{
    ObjectBuffers buffers;
    Bounds bounds;
    for (int i = 0; i < 4; ++i) AddVertex(buffers, "0 0 0", bounds);
    ParseFaceStatement("1 2 3 4", buffers, 0);
    ResetForNextObject(buffers);
    EXPECT_TRUE(buffers.faces.empty());
    EXPECT_TRUE(buffers.edges.empty());
    EXPECT_EQ(buffers.normalFaceCount, 0);
    EXPECT_EQ(RecordCount(buffers.vertices), 4);
    for (int i = 0; i < 4; ++i) AddVertex(buffers, "1 1 1", bounds);
    ParseFaceStatement("5 6 7", buffers, 0); // neighbour lists start empty again
    ASSERT_EQ(buffers.edges.size(), 2U);
    EXPECT_EQ(buffers.edges[0].first, 5);
    EXPECT_EQ(buffers.edges[1].second, 7);
}
