#pragma once
// The line (l) and point (p) elements of an object, as -lines draws them: thin cylinders along
// each polyline and small spheres, in the material current for their statement.
#include <cstdint>
#include <vector>

// A polyline or a statement's points: its corners' place in LineElements::corners.
struct LineRun {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::int32_t material = 0;
};

struct LineElements {
    std::vector<std::int32_t> corners; // global vertex indices (from 1), run after run
    std::vector<LineRun> polylines;    // each l statement's part between corners left out
    std::vector<LineRun> points;       // each p statement's
};

inline bool HasLineElements(const LineElements& lines)
{
    return !lines.polylines.empty() || !lines.points.empty();
}
