#pragma once
// The scene file that renders the converted model at once.
#include <string>

#include "mesh/points.h"
#include "output/text_out.h"
#include "parallel/output_file.h"

// Contact address on the scene's comment head.
constexpr const char* ContactAddress = "meshferry@example.org";

// Writes the whole scene: head, includes, a camera framing bounds, sky, light, floor, the model.
// With zUp the model was made with z up: the scene turns it to POV-Ray's y up, and frames it so.
// gammaFirst: the gamma is set before the includes (their textures use srgb colours).
void WriteScene(OutputFile& scene, const std::string& base, const Bounds& bounds, bool zUp = false,
                bool gammaFirst = false);
