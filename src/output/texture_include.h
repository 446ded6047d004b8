#pragma once
// The texture include ("%st.inc"): one declared texture per material, in either dialect.
#include <string>

#include "material/materials.h"
#include "output/text_out.h"
#include "parallel/output_file.h"

// What the texture include needs to know of the conversion's options.
struct TextureOptions {
    bool megapov = false;      // image-mapped layers over the colour
    bool finish = false;       // a finish block from the shading values
    bool transparency = false; // transmit from the material's d or Tr
};

// Declares one texture per table entry into the open texture include out.
void WriteTextureInclude(OutputFile& out, const MaterialTable& table, const TextureOptions& options);
// One material's declaration in the dialect the options choose.
void AppendTextureDeclaration(std::string& out, const Material& material, const TextureOptions& options);
