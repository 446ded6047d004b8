/*
 * Widens a bounding box axis by axis and measures it; a single point is merged as a box whose two
 * corners coincide, so both ways of widening follow the same rules.
 */
#include "mesh/points.h"

#include <cmath>

void MergeBounds(const Bounds& run, Bounds& bounds)
{
    // An empty run still holds the start values, whose min of 1000000 would stretch a box that
    // begins at 2000000.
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

double VectorLength(const Point3& point)
{
    return std::hypot(point.x, point.y, point.z); // no overflow to inf for large components
}

bool HasPoints(const Bounds& bounds)
{
    // The start values fail this test, as 1000000 is above -1000000.
    return bounds.min.y <= bounds.max.y;
}

double HalfDiagonal(const Bounds& bounds)
{
    return VectorLength(Point3{bounds.max.x / 2.0 - bounds.min.x / 2.0,
                               bounds.max.y / 2.0 - bounds.min.y / 2.0,
                               bounds.max.z / 2.0 - bounds.min.z / 2.0});
}
