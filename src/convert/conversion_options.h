#pragma once
// What the command line asks of each conversion.
#include <string>

#include "output/dialects.h"

struct ConversionOptions {
    Dialect dialect = Dialect::Pov3Mesh; // -uv: mesh2 objects and image-mapped textures
    bool materialFinish = false;         // -ct: finish blocks in the texture include
    bool quiet = false;                  // -q: no progress figure and no per-object notes on standard error
    std::string outputFolder;            // -o DIR: where the outputs go; empty: next to the input
    bool transparency = false;           // -tr: transmit from the MTL's d and Tr
    bool zUp = false;                    // -zup: the model was made with z up; the scene turns it
    bool smooth = false;                 // -sm: smooth normals for faces that have none
    double smoothAngle = 60.0;           // -sm=DEGREES: faces further apart than this stay sharp
    int threads = 1;                     // -j N: threads one conversion may use
    bool view = false;                   // -view=AZIMUTH[,ELEVATION]: the camera's place, in degrees
    double azimuth = 0.0, elevation = 25.0;
    bool lines = false;      // -lines[=RADIUS]: l and p elements as cylinders and spheres
    double lineRadius = 0.0; // RADIUS in the model's units; 0: a share of the model's size
    // the process ends after this conversion: what it holds need not be given back one piece at
    // a time (the operating system takes it whole)
    bool lastConversion = false;
};
