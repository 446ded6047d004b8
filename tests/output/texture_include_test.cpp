/*
 * Builds materials by hand and compares the POV-Ray texture text and the finish values made from
 * them with those expected. The declaration tests compare whole strings, spaces and line ends
 * included; the finish tests look at the numbers of FinishOf directly, before they are rounded to
 * text. The Pov3Mesh dialect gives a plain colour with the map names in comments, while Mesh2 puts
 * a colour layer over an image when there is one.
 */
#include "output/texture_include.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "output/finish.h"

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
    // A material with nothing but a name: its Kd is white from the start, and the comments for the
    // maps are written even when there is no map.
    Material eyes;
    eyes.name = "eyes";
    EXPECT_EQ(Declaration(eyes, Dialect::Pov3Mesh, false),
              "#declare eyes_texture =\ntexture {\n//     Texture map = ''\n"
              "//     Bump map = ''\n"
              "    pigment { color rgb < 1.00000,  1.00000,  1.00000> }\n}\n\n");
    // Inside comments the paths go out as given, with backslashes and the double quote untouched;
    // in the image lines of Mesh2 they are changed, as the cases further down show.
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
    // no illum: a highlight from Ks and Ns; Ka plays no part; Kd is the whole reflectance
    const std::string finish = "    finish {\n        ambient  0.10000\n        diffuse  1.00000\n"
                               "        specular  0.00750\n        roughness  0.82399\n    }\n";
    EXPECT_EQ(Declaration(m, Dialect::Pov3Mesh, true),
              "#declare skin_texture =\ntexture {\n//     Texture map = ''\n"
              "//     Bump map = ''\n"
              "    pigment { color rgb < 0.80000,  0.60000,  0.50000> }\n" +
                  finish + "}\n\n");
    m.mapKd = "skin.tga";
    // In POV-Ray a normal belongs to its own layer, so the bump line is expected in both; without
    // it the upper layer would be shaded as if flat.
    m.mapBump = "bump.png";
    // the colour layer over the image has no highlight of its own: POV-Ray would add both
    EXPECT_EQ(Declaration(m, Dialect::Mesh2, true),
              "#declare skin_texture =\ntexture {\n"
              "    pigment { image_map { tga \"skin.tga\" interpolate 2 } }\n"
              "    normal { bump_map { png \"bump.png\" interpolate 2 } }\n" +
                  finish +
                  "}\ntexture {\n"
                  "    pigment { color rgbf < 0.80000,  0.60000,  0.50000, 1> }\n"
                  "    normal { bump_map { png \"bump.png\" interpolate 2 } }\n"
                  "    finish {\n        ambient  0.10000\n        diffuse  1.00000\n    }\n}\n\n");
}

TEST(TextureDeclaration, MegaPovLayersAndImageLines)
{
    struct Case {
        const char* mapKd;
        const char* mapBump;
        const char* expected; // between the declaration line and the final empty line
    };
    // Left open, without its closing brace, so that a bump line can still be put inside; the
    // filtered layer below is complete because no case of the table has a bump map.
    const char* colour = "texture {\n    pigment { color rgb < 0.80000,  0.60000,  0.50000> }\n";
    const char* filtered = "texture {\n    pigment { color rgbf < 0.80000,  0.60000,  0.50000, 1> }\n}\n";
    // The extension picks the image type in capitals too, and .psd or no extension at all becomes
    // .png in the name as well. Backslashes turn into slashes and a double quote gets a backslash
    // before it, as both would otherwise be read as part of POV-Ray's string syntax. A name that
    // is nothing but an extension, ".tga", counts as no map.
    const Case cases[] = {
        {"", "", ""},
        {"skin.tga", "", "texture {\n    pigment { image_map { tga \"skin.tga\" interpolate 2 } }\n}\n*"},
        {"skin.bmp", "", "texture {\n    pigment { image_map { bmp \"skin.bmp\" interpolate 2 } }\n}\n*"},
        {"skin.BMP", "",
         "texture {\n    pigment { image_map { bmp \"skin.BMP\" interpolate 2 } }\n}\n*"}, // as written
        {"skin.jpg", "", "texture {\n    pigment { image_map { jpeg \"skin.jpg\" interpolate 2 } }\n}\n*"},
        {"Skin.TIFF", "", "texture {\n    pigment { image_map { tiff \"Skin.TIFF\" interpolate 2 } }\n}\n*"},
        {"skin.psd", "", "texture {\n    pigment { image_map { png \"skin.png\" interpolate 2 } }\n}\n*"},
        {"skin", "", "texture {\n    pigment { image_map { png \"skin.png\" interpolate 2 } }\n}\n*"},
        {".tga", "", ""},
        {"C:/maps/skin.tga", "",
         "texture {\n    pigment { image_map { tga \"C:/maps/skin.tga\" interpolate 2 } }\n}\n*"},
        {"maps.old/skin", "",
         "texture {\n    pigment { image_map { png \"maps.png\" interpolate 2 } }\n}\n*"},
        {".\\maps\\skin.jpg", "",
         "texture {\n    pigment { image_map { jpeg \"./maps/skin.jpg\" interpolate 2 } }\n}\n*"},
        {"a\"b.png", "", "texture {\n    pigment { image_map { png \"a\\\"b.png\" interpolate 2 } }\n}\n*"},
        {"trail\\.png", "",
         "texture {\n    pigment { image_map { png \"trail/.png\" interpolate 2 } }\n}\n*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapKd);
        std::string expected = c.expected;
        // The star marks where the colour layer goes over an image: its filter of 1 lets the image
        // through, tinted by Kd. A case without a star has no image and gets the plain colour
        // instead.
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
                  "    normal { bump_map { gif \"bump.gif\" interpolate 2 } }\n}\n\n");
}

// Reflection only under the illumination models that have it (3 to 7); emission from a Ke that
// is not black.
// The finish as the illumination models and the physically based keywords mean it.
TEST(Finish, IlluminationModelsAndPhysicallyBasedKeywords)
{
    struct Case {
        const char* what;
        int illum;                      // -1: none given
        double ns, ks, pr, pm, pc, pcr; // -1: not given
        double diffuse;
        bool highlight;
        double reflection; // red channel of the mirror; 0: none
        double metallic;
        bool coat, unlit;
    };
    // Diffuse is what the mirror or the metal leaves: 1 - 0.9 under illum 3, 1 - 1 for Pm 1. A
    // metal mirrors its Kd, so the red channel gives 0.8 for Pm 1 and 0.8 * 0.5 = 0.4 for Pm 0.5;
    // the coat takes 0.04 and leaves 0.96.
    const Case cases[] = {
        {"no illum: highlight", -1, 100, 0.9, -1, -1, -1, -1, 1.0, true, 0.0, 0.0, false, false},
        {"illum 1: no highlight", 1, 100, 0.9, -1, -1, -1, -1, 1.0, false, 0.0, 0.0, false, false},
        {"illum 2: highlight", 2, 100, 0.9, -1, -1, -1, -1, 1.0, true, 0.0, 0.0, false, false},
        {"illum 3: mirror of Ks, diffuse lowered", 3, 100, 0.9, -1, -1, -1, -1, 0.1, true, 0.9, 0.0, false,
         false},
        {"illum 7", 7, 100, 0.9, -1, -1, -1, -1, 0.1, true, 0.9, 0.0, false, false},
        {"illum 8: no mirror", 8, 100, 0.9, -1, -1, -1, -1, 1.0, true, 0.0, 0.0, false, false},
        {"illum 0: the colour alone", 0, 100, 0.9, -1, -1, -1, -1, 0.0, false, 0.0, 0.0, false, true},
        {"Ns 0: no highlight", 2, 0, 0.9, -1, -1, -1, -1, 1.0, false, 0.0, 0.0, false, false},
        {"Ks black: no highlight", 2, 100, 0.0, -1, -1, -1, -1, 1.0, false, 0.0, 0.0, false, false},
        {"Pr in place of Ns 0", 2, 0, 0.9, 0.3, -1, -1, -1, 1.0, true, 0.0, 0.0, false, false},
        {"Pm 1: a metal, mirroring Kd", 2, 100, 0.9, -1, 1, -1, -1, 0.0, true, 0.8, 1.0, false, false},
        {"Pm 0.5, Ks black: half rough", 2, 0, 0.0, -1, 0.5, -1, -1, 0.5, true, 0.4, 0.5, false, false},
        {"Pc: a clear coat", 2, 100, 0.9, -1, -1, 1, 0.1, 0.96, true, 0.04, 0.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Material m = MaterialOf("m", "", "");
        m.illum = c.illum;
        m.ns = c.ns;
        m.ks = Point3{c.ks, c.ks, c.ks};
        m.pr = c.pr, m.pm = c.pm, m.pc = c.pc, m.pcr = c.pcr;
        const FinishValues f = FinishOf(m);
        EXPECT_NEAR(f.diffuse, c.diffuse, 1e-9);
        EXPECT_EQ(f.highlight, c.highlight);
        EXPECT_NEAR(f.mirrors ? f.reflection.x : 0.0, c.reflection, 1e-9);
        EXPECT_NEAR(f.metallic, c.metallic, 1e-9);
        EXPECT_EQ(f.coat, c.coat);
        EXPECT_EQ(f.unlit, c.unlit);
        // the fill light whatever Ka, but none on an unlit surface, which emission shows
        EXPECT_EQ(f.ambient, c.unlit ? 0.0 : 0.1);
        // No row sets Ke, so illum 0 alone can give emission here.
        EXPECT_EQ(f.emits, c.unlit);
        if (f.highlight) {
            EXPECT_GT(f.specular, 0.0);
            // The rows with a highlight and no metal all have Ks 0.9, which caps them at 0.27; the
            // 1e-12 leaves room for rounding.
            EXPECT_LE(f.specular, c.metallic > 0.0 ? 1.0 : 0.3 * std::max(c.ks, 0.5) + 1e-12);
            EXPECT_GE(f.roughness, 0.0005);
            EXPECT_LE(f.roughness, 1.0);
        }
    }
}

// As Ns grows the highlight narrows (POV-Ray's roughness falls) and brightens, up to 0.3 of Ks;
// Ke is the light given off, which POV-Ray takes times the pigment.
TEST(Finish, HighlightNarrowsWithNsAndEmissionGivesKe)
{
    Material m = MaterialOf("m", "", "");
    m.ks = Point3{0.5, 0.5, 0.5};
    // Start values that the first Ns is sure to meet, as roughness is at most 1. The comparisons
    // allow equality because both values can stop at a limit: roughness ends at 0.0005 and
    // specular is held to 0.3 * 0.5 = 0.15.
    double lastRoughness = 2.0, lastSpecular = 0.0;
    for (const double ns : {1.0, 10.0, 50.0, 100.0, 250.0, 500.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(ns);
        m.ns = ns;
        const FinishValues f = FinishOf(m);
        ASSERT_TRUE(f.highlight);
        EXPECT_LE(f.roughness, lastRoughness);
        EXPECT_GE(f.specular, lastSpecular);
        EXPECT_LE(f.specular, 0.15 + 1e-12);
        lastRoughness = f.roughness;
        lastSpecular = f.specular;
    }
    EXPECT_EQ(lastRoughness, 0.0005);
    // Emission is Ke divided by Kd, since POV-Ray multiplies it by the pigment again: 1.6 / 0.8 =
    // 2 and 0.25 / 0.5 = 0.5. Green is 0 over 0 and must give 0, not a NaN.
    m.ke = Point3{1.6, 0.0, 0.25};
    m.kd = Point3{0.8, 0.0, 0.5};
    const FinishValues f = FinishOf(m);
    ASSERT_TRUE(f.emits);
    EXPECT_TRUE(Emits(m));
    EXPECT_NEAR(f.emission.x, 2.0, 1e-12);
    EXPECT_EQ(f.emission.y, 0.0);
    EXPECT_NEAR(f.emission.z, 0.5, 1e-12);
}
