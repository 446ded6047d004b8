// Persistence of Vision Ray Tracer Scene Description File
// File: lamp.pov
// Vers: 3.7
// Desc: Exported from the Wavefront OBJ file 'lamp.obj'
//       with the material library 'lamp.mtl'
//       by meshferry 1.0.0
//       meshferry@example.org
#version 3.7;

#include "colors.inc"

#include "lamp.inc"

global_settings { assumed_gamma 1.0 }

// ----------------------------------------
camera {
    location < 0.000,  0.100,  3.286>
    right    x*image_width/image_height
    look_at  < 0.000,  0.100,  0.000>
}

sky_sphere { pigment { color SkyBlue } }

light_source { <30, 30, 30> color White }

// ----------------------------------------
plane { y, -1.004 pigment {color rgb <0.7,0.5,0.3>}}

object { poser_object scale <-1, 1, 1> }
