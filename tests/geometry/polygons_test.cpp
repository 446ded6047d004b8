#include "geometry/polygons.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {
using GridPoint = std::pair<int, int>;

// The outline of a random polyomino on a small grid, counter-clockwise: every grid point on it is
// a corner, so many corners lie on the straight line through their neighbours, and reflex corners
// lie on the diagonals of would-be ears. Empty when the cells enclose a hole or touch only at a
// corner (the outline is then no simple polygon).
std::vector<GridPoint> RandomOutline(std::mt19937& random, int side, int cells)
{
    std::set<GridPoint> taken{{side / 2, side / 2}};
    std::uniform_int_distribution<int> direction(0, 3);
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (static_cast<int>(taken.size()) < cells) {
        auto from = taken.begin();
        std::advance(from, std::uniform_int_distribution<std::size_t>(0, taken.size() - 1)(random));
        const int* step = steps[direction(random)];
        const GridPoint cell{from->first + step[0], from->second + step[1]};
        if (cell.first >= 0 && cell.first < side && cell.second >= 0 && cell.second < side)
            taken.insert(cell);
    }
    std::map<GridPoint, GridPoint> next; // each outline edge, counter-clockwise round its cell
    bool pinched = false;
    const auto edge = [&](GridPoint a, GridPoint b) { pinched = pinched || !next.emplace(a, b).second; };
    for (const auto& [x, y] : taken) {
        if (!taken.count({x, y - 1})) edge({x, y}, {x + 1, y});
        if (!taken.count({x + 1, y})) edge({x + 1, y}, {x + 1, y + 1});
        if (!taken.count({x, y + 1})) edge({x + 1, y + 1}, {x, y + 1});
        if (!taken.count({x - 1, y})) edge({x, y + 1}, {x, y});
    }
    if (pinched) return {};
    std::vector<GridPoint> outline{next.begin()->first};
    for (GridPoint at = next.begin()->second; at != outline.front(); at = next.at(at)) outline.push_back(at);
    if (outline.size() != next.size()) return {}; // a hole: a second outline
    return outline;
}

// Twice the signed area of a triangle (of a polygon) in the plane: positive counter-clockwise.
double TwiceArea(const std::vector<Point3>& p, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return (p[b].x - p[a].x) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].x - p[a].x);
}
} // namespace

// Random simple polygons: each one's triangles are wound as the polygon is, and their areas add
// up to the polygon's, so that none covers ground outside it or twice. A corner that lies on the
// edge of a would-be ear must block it: clipping there leaves a ring that touches itself. A
// corner written twice in a row must not make a concave polygon pass for convex.
TEST(CutPolygon, RandomSimplePolygonsOnAGridGetTrianglesInsideThem)
{
    std::mt19937 random(20270104);
    int cut = 0;
    for (int polygon = 0; polygon < 4000; ++polygon) {
        std::vector<GridPoint> outline = RandomOutline(random, 6, 3 + polygon % 14);
        if (outline.size() < 4) continue;
        const bool clockwise = polygon % 2 == 1;
        if (clockwise) std::reverse(outline.begin(), outline.end());
        std::rotate(outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(polygon % outline.size()),
                    outline.end());
        // exporters write a corner twice now and then (f 1 2 2 3), or every corner twice
        if (polygon % 5 == 1) {
            const std::size_t at = static_cast<std::size_t>(polygon) % outline.size();
            outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(at), outline[at]);
        } else if (polygon % 5 == 3) {
            std::vector<GridPoint> twice;
            for (const GridPoint& p : outline) twice.insert(twice.end(), {p, p});
            outline = twice;
        }
        RecordArray<Point3> vertices;
        std::vector<Point3> points;
        std::vector<Corner> corners;
        for (const auto& [x, y] : outline) {
            // in a tilted plane, z from x: the polygon's own plane is no axis plane
            points.push_back(Point3{static_cast<double>(x), static_cast<double>(y), 0.5 * x});
            AppendRecord(vertices) = points.back();
            corners.push_back(Corner{static_cast<std::int32_t>(corners.size() + 1), -1, -1});
        }
        double twiceArea = 0.0;
        for (std::uint32_t k = 1; k + 1 < points.size(); ++k) twiceArea += TwiceArea(points, 0, k, k + 1);
        const double winding = clockwise ? -1.0 : 1.0;
        ASSERT_GT(twiceArea * winding, 0.0);
        EarClipping work;
        bool fannedRest = false;
        std::vector<std::array<std::uint32_t, 3>> triangles;
        if (CutPolygon(corners.data(), corners.size(), vertices, work, fannedRest)) {
            ++cut;
            triangles = work.triangles;
        } else {
            for (std::uint32_t k = 1; k + 1 < points.size(); ++k) triangles.push_back({0, k, k + 1});
        }
        SCOPED_TRACE(testing::Message() << "polygon " << polygon << " of " << outline.size() << " corners");
        EXPECT_FALSE(fannedRest);
        ASSERT_EQ(triangles.size(), points.size() - 2);
        double covered = 0.0;
        for (const auto& [a, b, c] : triangles) {
            const double own = TwiceArea(points, a, b, c) * winding;
            EXPECT_GE(own, 0.0) << "triangle " << a << " " << b << " " << c << " wound against its polygon";
            covered += std::fabs(own);
        }
        EXPECT_EQ(covered, twiceArea * winding);
    }
    EXPECT_GT(cut, 2000); // most are concave
}

// Convexity is judged in the plane of the Newell normal: a quadrilateral that is not flat may
// turn one way there and the other in the axis plane nearest to it.
TEST(CutPolygon, NonFlatPolygonsAreJudgedInTheirNewellPlane)
{
    struct Case {
        std::vector<Point3> points;
        bool cut; // false: convex there, the fan stays
    };
    const Case cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {-2, 0, -1}, {0, 0, 2}}, false},
        {{{1, -1, 0}, {1, 0, 0}, {0, 0, 2}, {0, 0, -1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        RecordArray<Point3> vertices;
        std::vector<Corner> corners;
        for (const Point3& p : c.points) {
            AppendRecord(vertices) = p;
            corners.push_back(Corner{static_cast<std::int32_t>(corners.size() + 1), -1, -1});
        }
        EarClipping work;
        bool fannedRest = false;
        EXPECT_EQ(CutPolygon(corners.data(), corners.size(), vertices, work, fannedRest), c.cut);
        EXPECT_FALSE(fannedRest);
    }
}

// A star of random radii with 200 000 corners, whose ears are long thin triangles pointing at its
// centre, its sides cut into collinear pieces: its ears are tested in the tree by angle, and come
// out wound as the star and covering its area once.
TEST(CutPolygon, ALargeStarOfRandomRadiiIsCutInsideIt)
{
    constexpr std::size_t Corners = 200000;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    RecordArray<Point3> vertices;
    std::vector<Point3> points;
    std::vector<Corner> corners;
    // spikes of random radii, each side cut into collinear pieces: corners on the edges of ears
    constexpr std::size_t Pieces = 4;
    Point3 previous{};
    for (std::size_t spike = 0; spike <= Corners / Pieces; ++spike) {
        const double angle = 2 * 3.14159265358979323846 * static_cast<double>(spike) / (Corners / Pieces);
        const double r = radius(random);
        const Point3 tip{r * std::cos(angle), r * std::sin(angle), 0.0};
        for (std::size_t k = spike == 0 ? Pieces - 1 : 0; k < Pieces && points.size() < Corners; ++k) {
            const double t = static_cast<double>(k + 1) / Pieces;
            points.push_back(spike == 0 ? tip
                                        : Point3{previous.x + (tip.x - previous.x) * t,
                                                 previous.y + (tip.y - previous.y) * t, 0.0});
            AppendRecord(vertices) = points.back();
            corners.push_back(Corner{static_cast<std::int32_t>(corners.size() + 1), -1, -1});
        }
        previous = tip;
    }
    ASSERT_EQ(points.size(), Corners);
    double twiceArea = 0.0;
    for (std::uint32_t k = 1; k + 1 < Corners; ++k) twiceArea += TwiceArea(points, 0, k, k + 1);
    EarClipping work;
    bool fannedRest = false;
    ASSERT_TRUE(CutPolygon(corners.data(), corners.size(), vertices, work, fannedRest));
    EXPECT_TRUE(work.tree.byAngle);
    EXPECT_FALSE(fannedRest);
    ASSERT_EQ(work.triangles.size(), Corners - 2);
    double covered = 0.0;
    std::size_t against = 0;
    for (const auto& [a, b, c] : work.triangles) {
        const double own = TwiceArea(points, a, b, c);
        against += own < -1e-15;
        covered += std::fabs(own);
    }
    EXPECT_EQ(against, 0U);
    EXPECT_NEAR(covered, twiceArea, 1e-9 * twiceArea);
}
