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

struct Bounds {
    Point3 max{-1000000.0, -1000000.0, -1000000.0};
    Point3 min{1000000.0, 1000000.0, 1000000.0};
};
