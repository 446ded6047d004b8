#pragma once
// The scene file that renders the converted model at once.
#include <string>
#include <vector>

#include "mesh/points.h"
#include "output/text_out.h"
#include "parallel/output_file.h"

// Contact address on the scene's comment head.
constexpr const char* ContactAddress = "meshferry@example.org";

// What the scene does beyond the format's camera, light and floor.
struct SceneOptions {
    bool zUp = false;        // the model was made with z up: the scene turns it to POV-Ray's y up
    bool gammaFirst = false; // the gamma is set before the includes (their textures use srgb colours)
    // some material gives off light (-ct with a Ke): radiosity carries it to what the surfaces
    // face, under a grey fill in place of the sky's colour
    bool radiosity = false;
    // the files the scene was made from, named in its header: the OBJ file and its libraries
    std::string source;
    std::vector<std::string> libraries;
    // the name the scene includes the mesh include by (".inc" added); empty: the base name
    std::string includeBase;
    // -view: the camera turned round the model's vertical axis by azimuth degrees from the front
    // (+z) and raised by elevation degrees, at the distance that frames the bounding sphere
    bool view = false;
    double azimuth = 0.0, elevation = 25.0;
};

// Writes the whole scene: head, includes, a camera framing bounds, sky, light, floor, the model.
void WriteScene(OutputFile& scene, const std::string& base, const Bounds& bounds,
                const SceneOptions& options = {});
