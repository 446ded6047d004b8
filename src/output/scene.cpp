#include "output/scene.h"

#include <cmath>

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
} // namespace

void WriteScene(OutputFile& scene, const std::string& base, const Bounds& bounds)
{
    const double cx = (bounds.max.x + bounds.min.x) / 2.0;
    const double cy = (bounds.max.y + bounds.min.y) / 2.0;
    const double cz = (bounds.max.z + bounds.min.z) / 2.0;
    const double dx = bounds.max.x - cx, dy = bounds.max.y - cy, dz = bounds.max.z - cz;
    double radius = std::sqrt(dx * dx + dy * dy + dz * dz);
    // POV-Ray refuses a camera that stands where it looks, as the numbers are written
    if (FixedValueAsRead(cz + 2.0 * radius, 3) == FixedValueAsRead(cz, 3)) radius = 1.0;
    std::string& out = scene.pending;
    out += "// Persistence of Vision Ray Tracer Scene Description File\n// File: ";
    out += base;
    out += ".pov\n// Vers: 3.1h0.1\n// Desc: Exported from Wavefront OBJ file\n"
           "//       by Meshferry by Ardley\n//       adjusted by Brennick\n"
           "//       UNTESTED! Still know bugs! See Readme.txt\n//       ";
    // No line end after the address: the scene head has always run its version line into this
    // comment, and it must stay there. "#version 3.1h0.1;" in force is a parse error in POV-Ray
    // 3.7 ("undeclared identifier 'h0'"); as a comment, 3.7 reads the scene by its own rules and
    // only warns that no #version came first.
    out += ContactAddress;
    out += "#version 3.1h0.1;\n\n#include \"colors.inc\"\n\n#include \"";
    out += base;
    out += ".inc\"\n\nglobal_settings { assumed_gamma 1.0 }\n\n"
           "// ----------------------------------------\ncamera {\n    location ";
    AppendCameraVector(out, cx, cy, cz + 2.0 * radius);
    out += "    look_at  ";
    AppendCameraVector(out, cx, cy, cz);
    out += "}\n\nsky_sphere { pigment { color SkyBlue } }\n\n"
           "light_source { <30, 30, 30> color White }\n\n"
           "// ----------------------------------------\n"
           "plane { y, -1 pigment {color rgb <0.7,0.5,0.3>}}\n\n"
           "object { poser_object }\n";
}
