#include "geometry/vertex_colours.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
void ExpectColour(const Point3& got, double r, double g, double b)
{
    EXPECT_DOUBLE_EQ(got.x, r);
    EXPECT_DOUBLE_EQ(got.y, g);
    EXPECT_DOUBLE_EQ(got.z, b);
}
} // namespace

// Each distinct colour is numbered once, in the order it first comes; the vertices between
// coloured ones get 0, and so do those after the last.
TEST(VertexColours, NumbersEachDistinctColourOnceAndPadsTheVerticesBetween)
{
    VertexColours colours;
    RecordArray<std::uint32_t> ids;
    AddVertexColour(colours, ids, 2, {0.5, 0.25, 1.0});
    AddVertexColour(colours, ids, 3, {0.0, 0.0, 0.0});
    AddVertexColour(colours, ids, 6, {0.5, 0.25, 1.0});
    AddVertexColour(colours, ids, 7, {-0.0, 0.0, 0.0}); // the same black
    ASSERT_EQ(colours.distinct.size(), 2u);
    const std::uint32_t expected[] = {0, 0, 1, 2, 0, 0, 1, 2, 0, 0};
    for (std::int32_t vertex = 1; vertex <= 10; ++vertex) {
        SCOPED_TRACE(vertex);
        EXPECT_EQ(ColourOfVertex(ids, vertex), expected[vertex - 1]);
    }
    EXPECT_EQ(ColourOfVertex(ids, 0), 0u);
    ExpectColour(ColourOfNumber(colours, 1), 0.5, 0.25, 1.0);
    ExpectColour(ColourOfNumber(colours, 0), 1.0, 1.0, 1.0);
}

// A component above 1 anywhere in the file makes every colour 0..255, also those read before it;
// what lies outside 0..1 then is kept to it, and a nan is 0.
TEST(VertexColours, AComponentAboveOneMeansBytesForTheWholeFile)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VertexColours colours;
    RecordArray<std::uint32_t> ids;
    AddVertexColour(colours, ids, 0, {1.0, 0.5, -0.5});
    AddVertexColour(colours, ids, 1, {nan, inf, 0.0}); // an infinity is no byte value
    ExpectColour(ColourOfNumber(colours, 1), 1.0, 0.5, 0.0);
    ExpectColour(ColourOfNumber(colours, 2), 0.0, 1.0, 0.0);
    AddVertexColour(colours, ids, 2, {255.0, 51.0, 300.0});
    ExpectColour(ColourOfNumber(colours, 1), 1.0 / 255.0, 0.5 / 255.0, 0.0);
    ExpectColour(ColourOfNumber(colours, 3), 1.0, 0.2, 1.0);
    ExpectColour(ColourOfNumber(colours, 0), 1.0, 1.0, 1.0);
}

// Many distinct colours: every one numbered, in order, none lost when the table grows.
TEST(VertexColours, ManyDistinctColoursKeepTheirNumbers)
{
    VertexColours colours;
    RecordArray<std::uint32_t> ids;
    constexpr int Count = 200000;
    for (int k = 0; k < Count; ++k) AddVertexColour(colours, ids, k, {k / 1e6, 0.5, 0.0});
    for (int k = 0; k < Count; ++k) AddVertexColour(colours, ids, Count + k, {k / 1e6, 0.5, 0.0});
    ASSERT_EQ(colours.distinct.size(), static_cast<std::size_t>(Count));
    for (int k = 0; k < Count; k += 997) {
        EXPECT_EQ(ColourOfVertex(ids, k + 1), static_cast<std::uint32_t>(k + 1));
        EXPECT_EQ(ColourOfVertex(ids, Count + k + 1), static_cast<std::uint32_t>(k + 1));
    }
}
