#include "output/texture_include.h"

#include <algorithm>
#include <cstdint>

#include "material/images.h"

#include "output/finish.h"
#include "output/mesh_faces.h"
#include "output/text_out.h"

namespace {
void AppendTriple(std::string& out, const Point3& p)
{
    AppendFixed(out, p.x, 8, 5);
    out += ", ";
    AppendFixed(out, p.y, 8, 5);
    out += ", ";
    AppendFixed(out, p.z, 8, 5);
}

// transmit: the share of light the image lets through, or 0 for an opaque map
void AppendMapLine(std::string& out, const char* head, const ImageMap& map, double transmit = 0.0)
{
    out += head;
    out += map.keyword;
    out += " \"";
    AppendPovFileName(out, PovPath(map.fileName));
    if (transmit > 0.0) {
        out += "\" transmit all ";
        AppendFixed(out, transmit, 8, 5);
        out += " } }\n";
    } else {
        out += "\" } }\n";
    }
}

void AppendColourLine(std::string& out, const Material& m, double transmit)
{
    if (transmit > 0.0) {
        out += "    pigment { color rgbt <";
        AppendTriple(out, m.kd);
        out += ", ";
        AppendFixed(out, transmit, 8, 5);
        out += "> }\n";
    } else {
        out += "    pigment { color rgb <";
        AppendTriple(out, m.kd);
        out += "> }\n";
    }
}

} // namespace

void AppendPov3Texture(std::string& out, const Material& m, bool materialFinish, double transmit)
{
    out += "texture {\n//     Texture map = '";
    out += m.mapKd;
    out += "'\n//     Bump map = '";
    out += m.mapBump;
    out += "'\n";
    AppendColourLine(out, m, transmit);
    if (materialFinish) AppendMaterialFinish(out, m);
    out += "}\n\n";
}

void AppendMesh2Texture(std::string& out, const Material& m, bool materialFinish, double transmit)
{
    ImageMap texture;
    ImageMap bump;
    if (!m.mapKd.empty()) texture = SplitImageName(m.mapKd);
    if (!m.mapBump.empty()) bump = SplitImageName(m.mapBump);
    const bool hasTexture = !texture.stem.empty();
    const bool hasBump = !bump.stem.empty();
    if (hasTexture) {
        out += "texture {\n";
        AppendMapLine(out, "    pigment { image_map { ", texture, transmit);
        if (hasBump) AppendMapLine(out, "    normal { bump_map { ", bump);
        if (materialFinish) AppendMaterialFinish(out, m);
        out += "}\n";
    }
    out += "texture {\n";
    if (hasTexture) {
        // the colour layer lies over the image and filters it: the picture is the image times Kd
        // (the MTL's rule), and the image layer alone lets light through under -tr
        out += "    pigment { color rgbf <";
        AppendTriple(out, m.kd);
        out += ", 1> }\n";
    } else {
        AppendColourLine(out, m, transmit);
    }
    if (hasBump) AppendMapLine(out, "    normal { bump_map { ", bump);
    if (materialFinish) AppendMaterialFinish(out, m, hasTexture);
    out += "}\n\n";
}

void AppendTextureDeclaration(std::string& out, const Material& material, const TextureOptions& options)
{
    out += "#declare ";
    out += material.name;
    out += "_texture =\n";
    const double transmit = options.transparency ? Transmission(material) : 0.0;
    WritersOf(options.dialect).appendTexture(out, material, options.materialFinish, transmit);
}

void WriteTextureInclude(OutputFile& out, const MaterialTable& table, const TextureOptions& options)
{
    for (const Material& m : table.entries) {
        AppendTextureDeclaration(out.pending, m, options);
        FlushIfFull(out);
    }
}

void WriteColourTextures(OutputFile& out, const VertexColours& colours, const MaterialTable& table,
                         const TextureOptions& options)
{
    if (!DeclaresColourTextures(colours, table)) return;
    // the faces of a placeholder took the colours: its look, with the colour as the pigment
    const Material placeholder;
    for (std::uint32_t k = 0; k <= colours.distinct.size(); ++k) {
        std::string& text = out.pending;
        char name[LongestColourTextureName];
        text += "#declare ";
        text.append(name, PutColourTextureName(name, k));
        text += " =\ntexture {\n    pigment { color srgb <";
        AppendTriple(text, ColourOfNumber(colours, k));
        text += "> }\n";
        if (options.materialFinish) AppendMaterialFinish(text, placeholder);
        text += "}\n\n";
        FlushIfFull(out);
    }
}

bool DeclaresColourTextures(const VertexColours& colours, const MaterialTable& table)
{
    // without a placeholder, every face keeps its material
    return !colours.distinct.empty() &&
           (table.paintedFallback >= 0 || std::any_of(table.entries.begin(), table.entries.end(),
                                                      [](const Material& m) { return m.wasPlaceholder; }));
}
