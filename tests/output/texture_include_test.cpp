#include "output/texture_include.h"

#include <gtest/gtest.h>

namespace {
Material MaterialOf(const std::string& name, const std::string& mapKd, const std::string& mapBump)
{
    Material m;
    m.name = name;
    m.kd = Point3{0.8, 0.6, 0.5};
    m.mapKd = mapKd;
    m.mapBump = mapBump;
    return m;
}

std::string Declaration(const Material& m, Dialect dialect, bool materialFinish)
{
    std::string out;
    AppendTextureDeclaration(out, m, TextureOptions{dialect, materialFinish});
    return out;
}

} // namespace

TEST(TextureDeclaration, Pov3DialectIsAPlainColourWithMapsAsComments)
{
    Material eyes;
    eyes.name = "eyes";
    EXPECT_EQ(Declaration(eyes, Dialect::Pov3Mesh, false),
              "#declare eyes_texture =\ntexture {\n//     Texture map = ''\n"
              "//     Bump map = ''\n"
              "    pigment { color rgb < 1.00000,  1.00000,  1.00000> }\n}\n\n");
    EXPECT_EQ(Declaration(MaterialOf("skin", "C:\\maps\\skin.jpg", "b\"q.png"), Dialect::Pov3Mesh, false),
              "#declare skin_texture =\ntexture {\n//     Texture map = 'C:\\maps\\skin.jpg'\n"
              "//     Bump map = 'b\"q.png'\n"
              "    pigment { color rgb < 0.80000,  0.60000,  0.50000> }\n}\n\n");
}

TEST(TextureDeclaration, FinishBlockFromShadingValues)
{
    Material m = MaterialOf("skin", "", "");
    m.ks = Point3{0.3, 0.4, 0.0};
    m.ka = Point3{0.1, 0.2, 0.3};
    m.ns = 12.5;
    // no illum: Ks gives highlights, no mirror; Ka scales POV-Ray's default ambient of 0.1
    const std::string finish = "    finish {\n        phong  0.50000\n        phong_size 12.50000\n"
                               "        ambient < 0.01000,  0.02000,  0.03000>\n    }\n";
    EXPECT_EQ(Declaration(m, Dialect::Pov3Mesh, true),
              "#declare skin_texture =\ntexture {\n//     Texture map = ''\n"
              "//     Bump map = ''\n"
              "    pigment { color rgb < 0.80000,  0.60000,  0.50000> }\n" +
                  finish + "}\n\n");
    m.mapKd = "skin.tga";
    m.mapBump = "bump.png";
    EXPECT_EQ(Declaration(m, Dialect::Mesh2, true),
              "#declare skin_texture =\ntexture {\n"
              "    pigment { image_map { tga \"skin.tga\" } }\n"
              "    normal { bump_map { png \"bump.png\" } }\n" +
                  finish +
                  "}\ntexture {\n"
                  "    pigment { color rgbf < 0.80000,  0.60000,  0.50000, 1> }\n"
                  "    normal { bump_map { png \"bump.png\" } }\n" +
                  finish + "}\n\n");
}

TEST(TextureDeclaration, MegaPovLayersAndImageLines)
{
    struct Case {
        const char* mapKd;
        const char* mapBump;
        const char* expected; // between the declaration line and the final empty line
    };
    const char* colour = "texture {\n    pigment { color rgb < 0.80000,  0.60000,  0.50000> }\n";
    const char* filtered = "texture {\n    pigment { color rgbf < 0.80000,  0.60000,  0.50000, 1> }\n}\n";
    const Case cases[] = {
        {"", "", ""},
        {"skin.tga", "", "texture {\n    pigment { image_map { tga \"skin.tga\" } }\n}\n*"},
        {"skin.bmp", "", "texture {\n    pigment { image_map { bmp \"skin.bmp\" } }\n}\n*"},
        {"skin.BMP", "", "texture {\n    pigment { image_map { bmp \"skin.BMP\" } }\n}\n*"}, // as written
        {"skin.jpg", "", "texture {\n    pigment { image_map { jpeg \"skin.jpg\" } }\n}\n*"},
        {"Skin.TIFF", "", "texture {\n    pigment { image_map { tiff \"Skin.TIFF\" } }\n}\n*"},
        {"skin.psd", "", "texture {\n    pigment { image_map { png \"skin.png\" } }\n}\n*"},
        {"skin", "", "texture {\n    pigment { image_map { png \"skin.png\" } }\n}\n*"},
        {".tga", "", ""},
        {"C:/maps/skin.tga", "", "texture {\n    pigment { image_map { tga \"C:/maps/skin.tga\" } }\n}\n*"},
        {"maps.old/skin", "", "texture {\n    pigment { image_map { png \"maps.png\" } }\n}\n*"},
        {".\\maps\\skin.jpg", "", "texture {\n    pigment { image_map { jpeg \"./maps/skin.jpg\" } }\n}\n*"},
        {"a\"b.png", "", "texture {\n    pigment { image_map { png \"a\\\"b.png\" } }\n}\n*"},
        {"trail\\.png", "", "texture {\n    pigment { image_map { png \"trail/.png\" } }\n}\n*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapKd);
        std::string expected = c.expected;
        const auto star = expected.find('*');
        if (star == std::string::npos) {
            expected += std::string(colour) + "}\n";
        } else {
            expected.replace(star, 1, filtered);
        }
        EXPECT_EQ(Declaration(MaterialOf("skin", c.mapKd, c.mapBump), Dialect::Mesh2, false),
                  "#declare skin_texture =\n" + expected + "\n");
    }
    EXPECT_EQ(Declaration(MaterialOf("skin", "", "bump.gif"), Dialect::Mesh2, false),
              "#declare skin_texture =\n" + std::string(colour) +
                  "    normal { bump_map { gif \"bump.gif\" } }\n}\n\n");
}

// Reflection only under the illumination models that have it (3 to 7); emission from a Ke that
// is not black.
TEST(TextureDeclaration, FinishReflectsOnlyUnderReflectingIllumModels)
{
    struct Case {
        int illum;
        Point3 ke;
        bool reflects;
        const char* emission; // the emission line, or "" for none
    };
    const Case cases[] = {
        {-1, {}, false, ""}, {2, {}, false, ""},
        {3, {}, true, ""},   {7, {}, true, ""},
        {8, {}, false, ""},  {2, {1, 1, 1}, false, "        emission < 1.00000,  1.00000,  1.00000>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.illum);
        Material m = MaterialOf("m", "", "");
        m.ks = Point3{0.9, 0.9, 0.9};
        m.ka = Point3{1, 1, 1};
        m.illum = c.illum;
        m.ke = c.ke;
        const std::string text = Declaration(m, Dialect::Pov3Mesh, true);
        EXPECT_EQ(text.find("reflection < 0.90000,  0.90000,  0.90000>") != std::string::npos, c.reflects);
        EXPECT_NE(text.find("        ambient < 0.10000,  0.10000,  0.10000>\n"), std::string::npos) << text;
        if (*c.emission) {
            EXPECT_NE(text.find(c.emission), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("emission"), std::string::npos) << text;
        }
    }
}
