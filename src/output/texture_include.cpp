#include "output/texture_include.h"

#include "material/images.h"
#include "obj/text_scan.h"
#include "output/text_out.h"

namespace {
// Inside a POV-Ray string a '"' would end the literal, and a backslash is taken literally (a
// trailing one swallows the closing quote); forward slashes work as separators everywhere.
void AppendPovString(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += '/';
        } else {
            out += c;
        }
    }
}

void AppendTriple(std::string& out, const Point3& p)
{
    AppendFixed(out, p.x, 8, 5);
    out += ", ";
    AppendFixed(out, p.y, 8, 5);
    out += ", ";
    AppendFixed(out, p.z, 8, 5);
}

void AppendFinish(std::string& out, const Material& m)
{
    out += "    finish {\n        phong ";
    AppendFixed(out, VectorLength(m.ks), 8, 5);
    out += "\n        phong_size ";
    AppendFixed(out, m.ns, 8, 5);
    out += "\n        reflection <";
    AppendTriple(out, m.ks);
    out += ">\n        ambient <";
    AppendTriple(out, m.ka);
    out += ">\n    }\n";
}

void AppendMapLine(std::string& out, const char* head, const ImageMap& map)
{
    out += head;
    out += map.keyword;
    out += " \"";
    AppendPovString(out, map.fileName);
    out += "\" } }\n";
}

void AppendPov3Texture(std::string& out, const Material& m, bool finish)
{
    out += "texture {\n//     Texture map = '";
    out += m.mapKd;
    out += "'\n//     Bump map = '";
    out += m.mapBump;
    out += "'\n    pigment { color rgb <";
    AppendTriple(out, m.kd);
    out += "> }\n";
    if (finish) AppendFinish(out, m);
    out += "}\n\n";
}

void AppendMegaPovTexture(std::string& out, const Material& m, bool finish)
{
    ImageMap texture;
    ImageMap bump;
    if (!m.mapKd.empty()) texture = SplitImageName(m.mapKd);
    if (!m.mapBump.empty()) bump = SplitImageName(m.mapBump);
    const bool hasTexture = !texture.stem.empty();
    const bool hasBump = !bump.stem.empty();
    if (hasTexture) {
        out += "texture {\n";
        AppendMapLine(out, "    pigment { image_map { ", texture);
        if (hasBump) AppendMapLine(out, "    normal { bump_map { ", bump);
        if (finish) AppendFinish(out, m);
        out += "}\n";
    }
    out += "texture {\n";
    out += hasTexture ? "    pigment { color rgbf <" : "    pigment { color rgb <";
    AppendTriple(out, m.kd);
    out += hasTexture ? ", 0.25> }\n" : "> }\n";
    if (hasBump) AppendMapLine(out, "    normal { bump_map { ", bump);
    if (finish) AppendFinish(out, m);
    out += "}\n\n";
}
} // namespace

void AppendTextureDeclaration(std::string& out, const Material& material, const TextureOptions& options)
{
    out += "#declare ";
    out += material.name;
    out += "_texture =\n";
    if (options.megapov) {
        AppendMegaPovTexture(out, material, options.finish);
    } else {
        AppendPov3Texture(out, material, options.finish);
    }
}

void WriteTextureInclude(OutputFile& out, const MaterialTable& table, const TextureOptions& options)
{
    for (const Material& m : table.entries) {
        AppendTextureDeclaration(out.pending, m, options);
        FlushIfFull(out);
    }
}
