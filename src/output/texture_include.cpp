#include "output/texture_include.h"

#include <algorithm>
#include <cmath>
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

// A map of the material as the texture include uses it.
struct MapUse {
    bool present = false; // named, with a stem
    bool exists = true;   // found, or not looked up (the name is then given as written)
    ImageMap image;
    std::string path; // the file POV-Ray is told to read
    std::string file; // where that is from the working folder
    const MapSettings* settings = nullptr;
    // a pattern of its alpha channel: where -imfchan m asks, or the image has one (looked at once)
    bool alpha = false;
};

MapUse UseOf(const std::string& name, const MapSettings& settings, const TextureOptions& options)
{
    MapUse use;
    if (name.empty()) return use;
    use.image = SplitImageName(name);
    use.present = !use.image.stem.empty();
    use.settings = &settings;
    use.path = use.file = PovPath(use.image.fileName);
    if (const FoundImage* found = options.images ? FoundImageOf(*options.images, name, settings) : nullptr) {
        use.exists = found->found;
        use.path = found->path;
        if (found->found) use.file = found->file;
    }
    return use;
}

void AppendNumber(std::string& out, double value)
{
    AppendFixed(out, value, 0, 5);
}

// The map's -o and -s: the image at UV u * s + o.
void AppendPlacement(std::string& out, const MapSettings& settings)
{
    if (settings.offset[0] != 0.0 || settings.offset[1] != 0.0) {
        out += " translate <";
        AppendNumber(out, -settings.offset[0]);
        out += ", ";
        AppendNumber(out, -settings.offset[1]);
        out += ", 0>";
    }
    const double su = settings.scale[0], sv = settings.scale[1];
    if ((su != 1.0 || sv != 1.0) && su != 0.0 && sv != 0.0 && std::isfinite(1.0 / su) &&
        std::isfinite(1.0 / sv)) {
        out += " scale <";
        AppendNumber(out, 1.0 / su);
        out += ", ";
        AppendNumber(out, 1.0 / sv);
        out += ", 1>";
    }
}

// "KIND { KEYWORD "FILE" interpolate 2 ... }" and the placement; extra goes inside the block.
void AppendImageBlock(std::string& out, const char* kind, const MapUse& use, const std::string& extra = {})
{
    out += kind;
    out += " { ";
    out += use.image.keyword;
    out += " \"";
    AppendPovFileName(out, use.path);
    out += "\" interpolate 2";
    if (use.settings->clamp) out += " once";
    out += extra;
    out += " }";
    AppendPlacement(out, *use.settings);
}

// The image map's pigment line; transmit: the share of light the image lets through, 0 opaque.
void AppendImageLine(std::string& out, const MapUse& use, double transmit)
{
    std::string extra;
    if (transmit > 0.0) {
        extra = " transmit all ";
        AppendFixed(extra, transmit, 8, 5);
    }
    out += "    pigment { ";
    AppendImageBlock(out, "image_map", use, extra);
    out += " }\n";
}

void AppendBumpLine(std::string& out, const MapUse& use)
{
    std::string extra;
    if (use.settings->hasBumpStrength) {
        extra = " bump_size ";
        AppendNumber(extra, use.settings->bumpStrength);
    }
    out += "    normal { ";
    AppendImageBlock(out, "bump_map", use, extra);
    out += " }\n";
}

// The pattern of a map for a texture_map: its grey, or its alpha channel (which POV-Ray's
// use_alpha reads as the transparency: 1 where the image is clear).
void AppendPattern(std::string& out, const MapUse& use)
{
    AppendImageBlock(out, "image_pattern", use, use.alpha ? " use_alpha" : "");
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

void AppendPov3Texture(std::string& out, const Material& m, const TextureOptions& options)
{
    out += "#declare ";
    out += m.name;
    out += "_texture =\n";
    const bool materialFinish = options.materialFinish;
    const double transmit = options.transparency ? Transmission(m) : 0.0;
    out += "texture {\n//     Texture map = '";
    out += m.mapKd;
    out += "'\n//     Bump map = '";
    out += m.mapBump;
    out += "'\n";
    AppendColourLine(out, m, transmit);
    if (materialFinish) AppendMaterialFinish(out, m);
    out += "}\n\n";
}

namespace {
// The maps of a material that its mesh2 texture uses.
struct Mesh2Maps {
    MapUse texture, bump, cutOut, specular, glow;
};

// One texture of the material, its maps taken to be there and its finish of the given parts:
// the image layer under the colour layer that filters it, or the colour alone.
void AppendLayers(std::string& out, const Material& m, const Mesh2Maps& maps, const TextureOptions& options,
                  FinishParts parts)
{
    const double transmit = options.transparency ? Transmission(m) : 0.0;
    if (maps.texture.present && maps.texture.settings->clamp) {
        // an image shown once leaves the rest of the surface clear in POV-Ray: a white layer
        // under it shows the colour there, as the MTL's edge colour would
        out += "texture {\n    pigment { ";
        if (transmit > 0.0) {
            out += "color rgbt <1, 1, 1, ";
            AppendFixed(out, transmit, 8, 5);
            out += "> }\n";
        } else {
            out += "color rgb 1 }\n";
        }
        if (options.materialFinish) AppendMaterialFinish(out, m, OverImage);
        out += "}\n";
    }
    out += "texture {\n";
    if (maps.texture.present) {
        AppendImageLine(out, maps.texture, transmit);
    } else {
        AppendColourLine(out, m, transmit);
    }
    if (maps.bump.present) AppendBumpLine(out, maps.bump);
    if (options.materialFinish) AppendMaterialFinish(out, m, parts);
    if (!maps.texture.present) {
        out += "}\n\n";
        return;
    }
    // the colour layer lies over the image and filters it: the picture is the image times Kd
    // (the MTL's rule), and the image layer alone lets light through under -tr
    out += "}\ntexture {\n    pigment { color rgbf <";
    AppendTriple(out, m.kd);
    out += ", 1> }\n";
    if (maps.bump.present) AppendBumpLine(out, maps.bump);
    if (options.materialFinish) AppendMaterialFinish(out, m, OverImage);
    out += "}\n\n";
}

// Declares name as the material's texture. A cut-out, a glow map and a specular map each switch
// between two textures by their image, declared first (name with "_cut1", "_glow0" ...): POV-Ray
// takes a layered texture in a texture_map only by its identifier.
void DeclareSwitched(std::string& out, const std::string& name, const Material& m, const Mesh2Maps& maps,
                     const TextureOptions& options, bool cut, bool glow, bool specular, FinishParts parts)
{
    // dark: low, light: high; an alpha pattern is the transparency, so clear gives low
    const auto pattern = [&](const MapUse& use, const std::string& low, const std::string& high) {
        out += "#declare ";
        out += name;
        out += " =\ntexture {\n    ";
        AppendPattern(out, use);
        const std::string& zero = use.alpha ? high : low;
        const std::string& one = use.alpha ? low : high;
        out += "\n    texture_map {\n        [0 " + zero + "]\n        [1 " + one + "]\n    }\n}\n\n";
    };
    if (cut) { // clear where the map is dark
        DeclareSwitched(out, name + "_cut1", m, maps, options, false, glow, specular, parts);
        pattern(maps.cutOut, "pigment { color rgbt 1 }", name + "_cut1");
        return;
    }
    if (glow || specular) {
        bool FinishParts::*part = glow ? &FinishParts::glow : &FinishParts::highlight;
        const std::string tag = glow ? "_glow" : "_shine";
        FinishParts off = parts;
        off.*part = false;
        DeclareSwitched(out, name + tag + "0", m, maps, options, false, false, glow && specular, off);
        DeclareSwitched(out, name + tag + "1", m, maps, options, false, false, glow && specular, parts);
        pattern(glow ? maps.glow : maps.specular, name + tag + "0", name + tag + "1");
        return;
    }
    out += "#declare ";
    out += name;
    out += " =\n";
    AppendLayers(out, m, maps, options, parts);
}

// An image or bump map found nowhere: the declaration is written with and without it, and
// POV-Ray takes the one its file_exists (which also searches the +L library paths) allows, so
// that the scene renders with the colour, or smooth, where the image cannot be found.
void DeclareVariants(std::string& out, const Material& m, const Mesh2Maps& maps,
                     const TextureOptions& options)
{
    for (MapUse Mesh2Maps::*map : {&Mesh2Maps::texture, &Mesh2Maps::bump}) {
        const MapUse& use = maps.*map;
        if (!use.present || use.exists) continue;
        out += "#if (file_exists(\"";
        AppendPovFileName(out, use.path);
        out += "\"))\n";
        Mesh2Maps with = maps;
        (with.*map).exists = true;
        DeclareVariants(out, m, with, options);
        out += "#else\n";
        Mesh2Maps without = maps;
        (without.*map).present = false;
        DeclareVariants(out, m, without, options);
        out += "#end\n";
        return;
    }
    DeclareSwitched(out, m.name + "_texture", m, maps, options, maps.cutOut.present, maps.glow.present,
                    maps.specular.present, {});
}
} // namespace

void AppendMesh2Texture(std::string& out, const Material& material, const TextureOptions& options)
{
    Mesh2Maps maps;
    maps.texture = UseOf(material.mapKd, material.kdMap, options);
    maps.bump = UseOf(material.mapBump, material.bumpMap, options);
    if (options.transparency) maps.cutOut = UseOf(material.mapD, material.dMap, options);
    if (options.materialFinish) {
        maps.specular = UseOf(material.mapKs, material.ksMap, options);
        maps.glow = UseOf(material.mapKe, material.keMap, options);
    }
    // cut-out, specular and glow maps found nowhere are left out (the warning says so)
    for (MapUse* use : {&maps.cutOut, &maps.specular, &maps.glow}) {
        use->present = use->present && use->exists;
        use->alpha = use->present && use->settings->alpha;
    }
    // a cut-out's own alpha channel is where it is clear; a specular or glow map with one (often
    // opaque all over) is read by its grey
    if (maps.cutOut.present && HasAlphaChannel(maps.cutOut.file)) maps.cutOut.alpha = true;
    Material m = material;
    if (maps.glow.present && !Emits(m)) m.ke = Point3{1.0, 1.0, 1.0}; // the image is the glow
    DeclareVariants(out, m, maps, options);
}

void AppendTextureDeclaration(std::string& out, const Material& material, const TextureOptions& options)
{
    WritersOf(options.dialect).appendTexture(out, material, options);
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
