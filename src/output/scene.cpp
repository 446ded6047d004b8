#include "output/scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/words.h"

namespace {
void AppendCameraVector(std::string& out, double x, double y, double z)
{
    out += '<';
    AppendFixed(out, x, 6, 3);
    out += ", ";
    AppendFixed(out, y, 6, 3);
    out += ", ";
    AppendFixed(out, z, 6, 3);
    out += ">\n";
}

// The fixed light at <30, 30, 30> sits inside a model that reaches beyond 10 units from the
// origin; such models get a light outside their box, above and in front, at the same angle.
void AppendLight(std::string& out, const Bounds& bounds, const Point3& centre, double halfDiagonal)
{
    const double distance = std::hypot(centre.x, centre.y, centre.z);
    if (!HasPoints(bounds) || distance + halfDiagonal <= 10.0) {
        out += "light_source { <30, 30, 30> color White }\n";
        return;
    }
    const double k = std::max(30.0, 3.0 * halfDiagonal);
    out += "light_source { <";
    AppendFixed(out, centre.x + k, 0, 3);
    out += ", ";
    AppendFixed(out, centre.y + k, 0, 3);
    out += ", ";
    AppendFixed(out, centre.z + k, 0, 3);
    out += "> color White }\n";
}

// The floor a little under the model's lowest point, so that it neither cuts the model nor meets
// a flat base in the same plane (which speckles): a thousandth of the box's diagonal lower (at
// least 0.001), rounded down to the thousandths it is written with.
// Where the camera stands on the z axis through the centre: twice the box's half diagonal in
// front of it. POV-Ray refuses a camera that stands where it looks, as the numbers are written:
// for a flat or a tiny model, or far from the origin where such a step vanishes in the written
// digits, the step grows until it shows (behind the model when in front it would pass the largest
// double).
double CameraZ(double cz, double halfDiagonal)
{
    const double look = FixedValueAsRead(cz, 3);
    if (FixedValueAsRead(cz + 2.0 * halfDiagonal, 3) != look) return cz + 2.0 * halfDiagonal;
    for (double step = 2.0; step < 1e308; step *= 2.0) {
        if (FixedValueAsRead(cz + step, 3) != look && std::isfinite(cz + step)) return cz + step;
        if (FixedValueAsRead(cz - step, 3) != look && std::isfinite(cz - step) && cz + step > 1e300)
            return cz - step;
    }
    return cz - 1e308;
}

double FloorHeight(double lowest, double halfDiagonal)
{
    const double lowered = lowest - std::max(0.001, halfDiagonal / 500.0);
    const double written = FixedValueAsRead(lowered, 3);
    return written > lowered ? FixedValueAsRead(written - 0.001, 3) : written;
}
} // namespace

namespace {
// A number as POV-Ray reads it back exactly: the shortest text of the double.
void AppendExact(std::string& out, double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc{} ? end : buffer);
}

constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

// The unit vector from the centre towards azimuth and elevation (degrees) in the model's
// coordinates (y up, 0 azimuth the front, +z), as the scene has it: mirrored in x.
Point3 Towards(double azimuth, double elevation)
{
    const double a = azimuth * DegreesToRadians, e = elevation * DegreesToRadians;
    return Point3{0.0 - std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
}

void AppendVector(std::string& out, const Point3& p)
{
    out += '<';
    AppendExact(out, p.x);
    out += ", ";
    AppendExact(out, p.y);
    out += ", ";
    AppendExact(out, p.z);
    out += '>';
}

// The camera and light of -view. The camera stands where the bounding sphere (radius, round the
// centre) fits the picture's height and width with 10 % to spare, whatever their ratio: POV-Ray's
// field of view is 2 atan(1/2) high at a right of the picture's width over its height, and the
// narrower of the two sides decides. The light stands above, to the camera's side and behind
// it, so that the lit side faces the camera and the shadow falls on the floor.
// The radius framed: at least a step that the centre's coordinates can take (a model far from the
// origin would otherwise get a camera where it looks).
double FramedRadius(const Point3& centre, double radius)
{
    const double far = std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z)});
    return std::max({radius, 1e-9 * far, 1e-6});
}

void AppendView(std::string& out, const Point3& centre, double radius, const SceneOptions& options)
{
    const double r = FramedRadius(centre, radius);
    const Point3 to = Towards(options.azimuth, options.elevation);
    out += "// ----------------------------------------\ncamera {\n    right    x*image_width/image_height\n"
           "    location ";
    AppendVector(out, centre);
    out += " + ";
    AppendExact(out, 1.1 * r);
    out += " / sin(atan(0.5 * min(1, image_width/image_height))) * ";
    AppendVector(out, to);
    out += "\n    look_at  ";
    AppendVector(out, centre);
    out += "\n}\n\n";
}

void AppendViewLight(std::string& out, const Point3& centre, double radius, const SceneOptions& options)
{
    const double r = FramedRadius(centre, radius);
    const double distance = std::max(52.0, 3.0 * 1.1 * r / std::sin(std::atan(0.5)) + r);
    const Point3 to = Towards(options.azimuth - 45.0, std::clamp(options.elevation + 30.0, 35.0, 80.0));
    out += "light_source { ";
    AppendVector(out,
                 Point3{centre.x + distance * to.x, centre.y + distance * to.y, centre.z + distance * to.z});
    out += " color White }\n";
}

// Radiosity, for a scene whose surfaces give off light: POV-Ray 3.7 then drops every ambient, and
// the emitting surfaces light what they face. The sky would light the model as a blue lamp all
// round, so the camera and mirrors see the sky's colour on a sphere that radiosity does not see,
// and radiosity a grey one of the ambient's 0.1 inside it, which the camera and mirrors do not
// see. Both are far outside the camera, the light and the model. The settings keep a room's
// render within about 4x of its time without radiosity on one thread, smooth to the eye.
void AppendRadiosity(std::string& out, const Point3& centre, double halfDiagonal)
{
    out += "global_settings {\n    radiosity {\n        pretrace_start 0.08\n        pretrace_end 0.01\n"
           "        count 200\n        nearest_count 20\n        error_bound 1\n        recursion_limit 2\n"
           "        low_error_factor 0.5\n        gray_threshold 0\n        minimum_reuse 0.015\n"
           "        brightness 1\n        adc_bailout 0.005\n    }\n}\n\n";
    const double radius = 100.0 * (std::hypot(centre.x, centre.y, centre.z) + 6.0 * halfDiagonal + 60.0);
    std::string r;
    AppendFixed(r, radius, 0, 3);
    std::string inner;
    AppendFixed(inner, radius * 0.99, 0, 3);
    out += "sphere { 0, " + r +
           " hollow pigment { color SkyBlue } finish { ambient 0 diffuse 0 emission 1 } no_shadow "
           "no_radiosity }\n";
    out += "sphere { 0, " + inner +
           " hollow pigment { color rgb 0.1 } finish { ambient 0 diffuse 0 emission 1 } no_shadow no_image "
           "no_reflection }\n\n";
}

// The box of the model as rotate <-90, 0, 0> turns it: y takes z, z takes -y.
Bounds TurnedUp(const Bounds& bounds)
{
    Bounds turned = bounds;
    turned.max.y = bounds.max.z;
    turned.min.y = bounds.min.z;
    turned.max.z = 0.0 - bounds.min.y; // 0.0 - keeps a zero from turning into -0.000
    turned.min.z = 0.0 - bounds.max.y;
    return turned;
}
} // namespace

void WriteScene(OutputFile& scene, const std::string& base, const Bounds& read, const SceneOptions& options)
{
    const bool zUp = options.zUp, gammaFirst = options.gammaFirst;
    const Bounds bounds = zUp && HasPoints(read) ? TurnedUp(read) : read;
    // halves first: a box near the largest doubles would overflow to inf in the sums
    const double cx = bounds.max.x / 2.0 + bounds.min.x / 2.0;
    const double cy = bounds.max.y / 2.0 + bounds.min.y / 2.0;
    const double cz = bounds.max.z / 2.0 + bounds.min.z / 2.0;
    const double halfDiagonal = HalfDiagonal(bounds);
    // OBJ is right-handed, POV-Ray left-handed: the scene mirrors the model in x (the mesh include
    // keeps the coordinates as read), and the camera looks at the mirrored centre
    const double mx = 0.0 - cx; // 0.0 - keeps a centre of zero from being written "-0.000"
    std::string& out = scene.pending;
    out += "// Persistence of Vision Ray Tracer Scene Description File\n// File: ";
    out += base;
    // the program, its version and the files it read (control bytes, which would end the
    // comment, shown as '?')
    out += ".pov\n// Vers: 3.7\n// Desc: Exported from the Wavefront OBJ file '";
    out += ForTerminal(options.source.empty() ? base + ".obj" : options.source);
    out += "'\n";
    for (const std::string& library : options.libraries) {
        out += "//       with the material library '";
        out += ForTerminal(library);
        out += "'\n";
    }
    out += "//       by meshferry " MESHFERRY_VERSION "\n//       ";
    // the language version comes before any other directive: POV-Ray 3.7 warns of a scene
    // without one, and reads its image maps' gamma by it
    out += ContactAddress;
    out += "\n#version 3.7;\n\n";
    // srgb colours are read by the gamma in force: it must be set before the includes use them
    if (gammaFirst) out += "global_settings { assumed_gamma 1.0 }\n\n";
    out += "#include \"colors.inc\"\n\n#include \"";
    AppendPovFileName(out, (options.includeBase.empty() ? base : options.includeBase) + ".inc");
    out += gammaFirst ? "\"\n\n" : "\"\n\nglobal_settings { assumed_gamma 1.0 }\n\n";
    if (options.view && HasPoints(bounds)) {
        AppendView(out, Point3{mx, cy, cz}, halfDiagonal, options);
    } else {
        // the picture's own proportions: POV-Ray's default right is 4:3 whatever the size
        out += "// ----------------------------------------\ncamera {\n    location ";
        AppendCameraVector(out, mx, cy, CameraZ(cz, halfDiagonal));
        out += "    right    x*image_width/image_height\n    look_at  ";
        AppendCameraVector(out, mx, cy, cz);
        out += "}\n\n";
    }
    if (options.radiosity) {
        AppendRadiosity(out, Point3{mx, cy, cz}, halfDiagonal);
    } else {
        out += "sky_sphere { pigment { color SkyBlue } }\n\n";
    }
    if (options.view && HasPoints(bounds)) {
        AppendViewLight(out, Point3{mx, cy, cz}, halfDiagonal, options);
    } else {
        AppendLight(out, bounds, Point3{mx, cy, cz}, halfDiagonal);
    }
    out += "\n// ----------------------------------------\nplane { y, ";
    if (HasPoints(bounds)) {
        AppendFixed(out, FloorHeight(bounds.min.y, halfDiagonal), 0, 3);
    } else {
        out += "-1";
    }
    out += zUp ? " pigment {color rgb <0.7,0.5,0.3>}}\n\nobject { poser_object rotate <-90, 0, 0> scale <-1, "
                 "1, 1> }\n"
               : " pigment {color rgb <0.7,0.5,0.3>}}\n\nobject { poser_object scale <-1, 1, 1> }\n";
}
