#pragma once
// The texture include ("%st.inc"): one declared texture per material, in either dialect.
#include <string>

#include "geometry/vertex_colours.h"
#include "material/images.h"
#include "material/materials.h"
#include "output/dialects.h"
#include "output/text_out.h"
#include "parallel/output_file.h"

// What the texture include needs to know of the conversion's options.
struct TextureOptions {
    Dialect dialect = Dialect::Pov3Mesh;
    bool materialFinish = false; // a finish block from the shading values (-ct)
    bool transparency = false;   // transmit from the material's d or Tr, and map_d's cut-outs
    // where the maps' images were found; null: each is named as written and taken to be there
    const ImageFinder* images = nullptr;
};

// Declares one texture per table entry into the open texture include out.
void WriteTextureInclude(OutputFile& out, const MaterialTable& table, const TextureOptions& options);
// One material's texture declaration in POV-Ray 3: the MTL's image names as comments, the flat
// colour.
void AppendPov3Texture(std::string& out, const Material& material, const TextureOptions& options);
// One material's texture declaration (or declarations, the last the material's) for mesh2 objects: its image
// map (map_Kd) and bump map (map_Bump) UV-mapped, under the colour layer that filters them; map_d cuts it out
// under -tr, and under -ct map_Ks and map_Ke switch its highlight and glow.
void AppendMesh2Texture(std::string& out, const Material& material, const TextureOptions& options);
// One material's declaration in the dialect the options choose.
void AppendTextureDeclaration(std::string& out, const Material& material, const TextureOptions& options);
// Declares the texture of every vertex colour of the file ("vc%u_texture", 0 white) after the
// materials' when faces of a placeholder material took them; its pigment uses POV-Ray's srgb, as
// the programs that write the colours show them.
void WriteColourTextures(OutputFile& out, const VertexColours& colours, const MaterialTable& table,
                         const TextureOptions& options);
// Whether WriteColourTextures declares any.
bool DeclaresColourTextures(const VertexColours& colours, const MaterialTable& table);
