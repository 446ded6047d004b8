#pragma once
// The geometric records shared by the readers and writers: points, texture coordinates, bounds.

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct TexCoord {
    double u = 0.0;
    double v = 0.0;
};

// The model's bounding box. A file without vertices keeps the start values; the first vertex
// replaces them, so that a model lying beyond a million units still gets its own box.
struct Bounds {
    Point3 max{-1000000.0, -1000000.0, -1000000.0};
    Point3 min{1000000.0, 1000000.0, 1000000.0};
    bool hasPoints = false;
};

// Widens bounds by one position (strict comparisons, each corner on its own).
void UpdateBounds(const Point3& point, Bounds& bounds);
// Widens bounds by the bounds of a run of positions, as UpdateBounds widens it by one after
// another (min and max per axis; a NaN never replaces a figure, and stays once it is the first).
void MergeBounds(const Bounds& run, Bounds& bounds);
// Length of (x, y, z).
double VectorLength(const Point3& point);
// Whether any point widened bounds from their start values.
bool HasPoints(const Bounds& bounds);
// Half the length of the box's diagonal (halves first: a box near the largest doubles would
// overflow in the sums).
double HalfDiagonal(const Bounds& bounds);
