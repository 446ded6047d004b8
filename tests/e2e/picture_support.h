#pragma once
// What the picture tests share: models made for them, rendering a conversion with POV-Ray, and
// reading the picture's pixels.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "e2e_fixture.h"

// One quad of the OBJ text, its corners relative indices to four new vertices.
inline std::string Quad(const double (&corners)[4][3])
{
    std::string obj;
    for (const auto& c : corners)
        obj += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    return obj + "f -4 -3 -2 -1\n";
}

// The square x, y in [-size, size] at depth z, facing +z (towards the camera).
inline std::string Square(double size, double z)
{
    return Quad({{-size, -size, z}, {size, -size, z}, {size, size, z}, {-size, size, z}});
}

struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb; // 3 bytes a pixel, rows from the top
    int At(int x, int y, int channel) const
    {
        return static_cast<unsigned char>(rgb[static_cast<std::size_t>((y * width + x) * 3 + channel)]);
    }
};

class Pictures : public EndToEnd {
  protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        CanRender(); // a test that cannot render is skipped (or failed) before its body
    }
    // Converts m.obj with the options and renders it; no warning in POV-Ray's log.
    Picture Render(const std::vector<std::string>& options, int width, int height)
    {
        std::vector<std::string> arguments = options;
        arguments.push_back("m.obj");
        const RunResult run = Run(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.out;
        std::filesystem::remove(dir / "m.png");
        const RunResult render = RenderWithPovray(dir, "m.pov", "m.png", width, height);
        EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
        EXPECT_EQ((render.out + render.err).find("Warning:"), std::string::npos) << Tail(render.err);
        EXPECT_EQ(RunShell(dir, "convert m.png -depth 8 rgb:m.rgb").exitStatus, 0);
        return Picture{width, height, Read("m.rgb")};
    }
    // Renders scene (NAME.pov) in folder (relative to dir) as POV-Ray runs there; no warning.
    Picture RenderIn(const std::string& folder, const std::string& name, int width, int height)
    {
        const std::filesystem::path at = dir / folder;
        const RunResult render = RenderWithPovray(at, name + ".pov", name + ".png", width, height);
        EXPECT_EQ(render.exitStatus, 0) << Tail(render.err);
        EXPECT_EQ((render.out + render.err).find("Warning:"), std::string::npos) << Tail(render.err);
        EXPECT_EQ(RunShell(at, "convert " + name + ".png -depth 8 rgb:" + name + ".rgb").exitStatus, 0);
        return Picture{width, height, ReadWhole(at / (name + ".rgb"))};
    }
    // An image of width x height pixels made by ImageMagick's convert with the drawing arguments.
    void MakeImage(const std::string& name, const std::string& arguments)
    {
        ASSERT_EQ(RunShell(dir, "convert " + arguments + " png24:'" + name + "'").exitStatus, 0) << name;
    }
};

// A square facing the camera whose UVs cover the image once.
inline const std::string MappedSquare =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "f 1/1 2/2 3/3 4/4\n";
// Dark pixels (all channels below 60) among the square's middle, and the runs of dark and light
// along a row of its upper half.
struct Darkness {
    double share = 0.0;
    int runs = 0;
};
// Mean of one channel over columns x0 up to x1 and rows y0 up to y1.
inline double MeanOf(const Picture& picture, int channel, int x0, int x1, int y0, int y1)
{
    double sum = 0.0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count) sum += picture.At(x, y, channel);
    return sum / count;
}

// Mean of one channel over the middle third of the picture.
inline double MiddleMean(const Picture& picture, int channel)
{
    return MeanOf(picture, channel, picture.width / 3, 2 * picture.width / 3, picture.height / 3,
                  2 * picture.height / 3);
}
inline Darkness DarknessOf(const Picture& picture)
{
    // the square fills about x 42..118 and y 20..100 of a 160 x 120 picture
    Darkness d;
    int dark = 0, all = 0;
    for (int y = 26; y < 94; ++y)
        for (int x = 48; x < 112; ++x, ++all)
            dark += picture.At(x, y, 0) < 60 && picture.At(x, y, 1) < 60 && picture.At(x, y, 2) < 60;
    d.share = static_cast<double>(dark) / all;
    bool last = false;
    for (int x = 48; x < 112; ++x) {
        const bool now = picture.At(x, 40, 0) < 60; // the upper row of squares
        d.runs += x == 48 || now != last;
        last = now;
    }
    return d;
}

// A sphere of radius 1 round the origin with its normals, as quads of 24 rings and 48 segments.
inline std::string Sphere()
{
    constexpr int Rings = 24, Segments = 48;
    std::string obj, normals;
    for (int i = 0; i <= Rings; ++i)
        for (int j = 0; j < Segments; ++j) {
            const double theta = M_PI * i / Rings, phi = 2 * M_PI * j / Segments;
            const std::string xyz = std::to_string(std::sin(theta) * std::cos(phi)) + " " +
                                    std::to_string(std::cos(theta)) + " " +
                                    std::to_string(std::sin(theta) * std::sin(phi)) + "\n";
            obj += "v " + xyz;
            normals += "vn " + xyz;
        }
    obj += normals;
    for (int i = 0; i < Rings; ++i)
        for (int j = 0; j < Segments; ++j) {
            const int a = i * Segments + j + 1, b = i * Segments + (j + 1) % Segments + 1;
            obj += "f";
            for (const int k : {a, b, b + Segments, a + Segments})
                obj += " " + std::to_string(k) + "//" + std::to_string(k);
            obj += "\n";
        }
    return obj;
}

// The linear light of one 8-bit sRGB channel.
inline double Linear(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(const Picture& picture, int x, int y)
{
    return 0.2126 * Linear(picture.At(x, y, 0)) + 0.7152 * Linear(picture.At(x, y, 1)) +
           0.0722 * Linear(picture.At(x, y, 2));
}

// The pixels of the model in a picture of it in unlit magenta (illum 0, Kd 1 0 1).
inline std::vector<std::pair<int, int>> MagentaPixels(const Picture& picture)
{
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y, 0) > 200 && picture.At(x, y, 1) < 60 && picture.At(x, y, 2) > 200)
                pixels.emplace_back(x, y);
    return pixels;
}
