#pragma once
// The finish block of -ct: a material's shading values as a modelling program shows them, under
// POV-Ray 3.7's light.
#include <string>

#include "material/materials.h"

// What the finish block says of a material.
struct FinishValues {
    double ambient = 0.1; // the scene's fill light (POV-Ray's own default), whatever Ka
    double diffuse = 1.0; // Kd is the surface's reflectance; lowered by what it mirrors
    bool unlit = false;   // illum 0: the colour alone, as emission (no ambient, no diffuse)
    bool highlight = false;
    double specular = 0.0, roughness = 1.0; // the highlight of Ks and Ns (or Pr)
    double metallic = 0.0;                  // Pm: the highlight and the mirror take the colour
    bool coat = false;                      // Pc: a second, colourless highlight
    double coatPhong = 0.0, coatPhongSize = 1.0;
    bool mirrors = false;
    Point3 reflection{}; // per channel: Ks, a clear coat, and a metal's own colour
    bool emits = false;
    Point3 emission{}; // Ke
};

// The finish of material m.
FinishValues FinishOf(const Material& m);
// Whether a material gives off light of its own (Ke other than black): the scene then lights
// with radiosity.
bool Emits(const Material& m);
// Which parts of the finish a block holds: the colour layer that filters an image layer below it
// has no highlight or mirror (POV-Ray adds those of every layer, so they stand in the image
// layer's block alone); a specular map or a glow map switches the highlight or the glow.
struct FinishParts {
    bool highlight = true;
    bool mirror = true;
    bool glow = true;
};
constexpr FinishParts OverImage{false, false, true};
// Appends the finish block ("    finish {" to "    }") of m.
void AppendMaterialFinish(std::string& out, const Material& m, FinishParts parts = {});
