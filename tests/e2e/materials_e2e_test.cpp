/*
 * Checks how materials get from an OBJ file and its libraries into the written scene files. Each
 * test writes small models into the temporary folder, runs the program there, and compares its
 * notes on standard error, its messages on standard output and the text of the texture include
 * (stem plus "t.inc") and mesh include. A material that no library defines shows up as a "Dummy
 * texture" note and a white texture. Where POV-Ray can run, one test also renders its result.
 */
#include "e2e_fixture.h"

TEST_F(EndToEnd, TwoHundredFiftyMaterialsAllDeclared)
{
    std::string mtl;
    std::string obj = "mtllib big.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\ng thing\n";
    for (int i = 0; i < 250; ++i) {
        mtl += "newmtl mat" + std::to_string(i) + "\nKd 0.5 0.5 0.5\n";
        obj += "usemtl mat" + std::to_string(i) + "\nf 1 2 3\n";
    }
    Write("big.mtl", mtl);
    Write("big.obj", obj + "usemtl extra\nf 1 2 3\n");
    const RunResult run = Run({"big.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    // The notes number materials from 0: the library's take 0 to 249, so the undefined "extra"
    // gets 250 and the total is 251.
    EXPECT_NE(run.err.find("Dummy texture 'extra' (250)\n"), std::string::npos);
    EXPECT_NE(run.err.find("Textures used: 251\n"), std::string::npos);
    const std::string textures = Read("bigt.inc");
    EXPECT_NE(textures.find("#declare mat249_texture =\n"), std::string::npos);
    EXPECT_NE(textures.find("#declare extra_texture =\n"), std::string::npos);
    // The closing braces are part of the match, so extra's faces must be the last group written.
    EXPECT_NE(Read("big.inc").find("        texture { extra_texture }\n    }\n}\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nComplete!\n"), std::string::npos);
}

TEST_F(EndToEnd, FacesBeforeAnyUsemtlGetTheDefaultPlaceholder)
{
    Write("d.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng tri\nf 1 2 3\nusemtl red\nf 3 2 1\n");
    for (const char* option : {"-ct", "-uv"}) {
        SCOPED_TRACE(option);
        const RunResult run = Run({option, "d.obj"});
        EXPECT_NE(run.err.find("Dummy texture 'default' (0)\n"), std::string::npos);
        EXPECT_NE(run.err.find("Dummy texture 'red' (1)\n"), std::string::npos);
    }
    // Both runs use the same stem, so the files read here are those of the last run, -uv.
    EXPECT_EQ(Read("dt.inc"), "#declare default_texture =\ntexture {\n"
                              "    pigment { color rgb < 1.00000,  1.00000,  1.00000> }\n}\n\n"
                              "#declare red_texture =\ntexture {\n"
                              "    pigment { color rgb < 1.00000,  1.00000,  1.00000> }\n}\n\n");
    // The number after each triangle is its material's: 0 for default, 1 for red, as in the notes
    // above. Corners count from 0 here, so "f 3 2 1" becomes <2, 1, 0>.
    EXPECT_NE(Read("d.inc").find("        <0, 1, 2>, 0, <2, 1, 0>, 1\n"), std::string::npos);
}

// (a '#' after a blank would begin a comment: this one is part of the name)
TEST_F(EndToEnd, MapNamesWithQuotesAndBackslashesStayInsideTheirStrings)
{
    Write("q.mtl", "newmtl odd\nKd 0.2 0.4 0.6\nmap_Kd maps\\odd\"name\\ # a backslash last would continue "
                   "the line\nmap_Bump .\\maps\\bump.TGA\n"
                   "newmtl interior\nmap_Kd x\" } }#declare y = 1; .png\n");
    Write("q.obj", "mtllib q.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\ng tri\nusemtl odd\nf 1/1 2/1 3/1\n"
                   "usemtl interior\nf 1/1 3/1 2/1\n");
    // The backslashes in the map name become slashes in the include, so odd"name is a folder, and
    // the image in it is called just ".png".
    std::filesystem::create_directories(dir / "maps" / "odd\"name");
    for (const char* image : {"maps/odd\"name/.png", "maps/bump.TGA", "x\" } }#declare y = 1; .png"})
        Write(image, "");
    const RunResult run = Run({"-uv", "q.obj"});
    EXPECT_EQ(run.exitStatus, 0);
    // Comparing from this heading to the end makes an extra, missing or reordered line fail. The
    // messages keep each name as the library spells it.
    EXPECT_EQ(run.out.substr(run.out.find("Target POV-Ray texture file")),
              "Target POV-Ray texture file: qt.inc\n\n"
              "Convert maps\\odd\"name\\. to PNG format, then put it in your POV path!\n"
              "Make sure .\\maps\\bump.TGA is in your POV path!\n"
              "Make sure x\" } }#declare y = 1; .png is in your POV path!\n\nComplete!\n");
    // A quote in a name is written as \" so that it cannot end the POV-Ray string and turn the
    // "#declare y" after it into a statement. "interior" is a POV-Ray keyword, hence the
    // underscore before it. With no Kd, its colour layer is white.
    EXPECT_EQ(Read("qt.inc"),
              "#declare odd_texture =\ntexture {\n"
              "    pigment { image_map { png \"maps/odd\\\"name/.png\" interpolate 2 } }\n"
              "    normal { bump_map { tga \"./maps/bump.TGA\" interpolate 2 } }\n}\n"
              "texture {\n    pigment { color rgbf < 0.20000,  0.40000,  0.60000, 1> }\n"
              "    normal { bump_map { tga \"./maps/bump.TGA\" interpolate 2 } }\n}\n\n"
              "#declare _interior_texture =\ntexture {\n"
              "    pigment { image_map { png \"x\\\" } }#declare y = 1; .png\" interpolate 2 } }\n}\n"
              "texture {\n    pigment { color rgbf < 1.00000,  1.00000,  1.00000, 1> }\n}\n\n");
    if (!CanRender()) return;
    // The files so far are empty, which POV-Ray could not load. The png: and tga: prefixes set the
    // format whatever the file name looks like.
    const RunResult images = RunShell(dir, "convert -size 2x2 xc:gray 'png:maps/odd\"name/.png' && "
                                           "convert -size 2x2 xc:gray tga:maps/bump.TGA && "
                                           "convert -size 2x2 xc:gray 'png:x\" } }#declare y = 1; .png'");
    ASSERT_EQ(images.exitStatus, 0) << images.err;
    const RunResult render = RenderWithPovray(dir, "q.pov", "q.png", 32, 24);
    EXPECT_EQ(render.exitStatus, 0) << render.err;
    EXPECT_TRUE(Exists("q.png"));
}

// Library names as exporters write them: a comment after the name, blanks escaped with a
// backslash, a folder of the project the model was moved out of; and a map named only by its
// extension, which the texture include leaves out, gets no "not found" line.
TEST_F(EndToEnd, LibraryNamesAsExportersWriteThem)
{
    struct Case {
        const char* mtllib;
        const char* library; // the file that holds the library
        // Text that standard error must hold; when empty, no "Material library" line may appear at
        // all.
        const char* errHolds;
    };
    const Case cases[] = {
        {"mtllib cube with white spaces.mtl # a comment", "cube with white spaces.mtl", ""},
        {"mtllib my\\ lib.mtl", "my lib.mtl", ""},
        {"mtllib scenes/box.mtl", "box.mtl",
         "Material library 'scenes/box.mtl' not found; read 'box.mtl' beside"},
        {"mtllib other.mtl my\\ lib.mtl #two", "my lib.mtl", "Material library 'other.mtl' not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mtllib);
        // Starts each case from an empty folder, so that neither a library nor an mt.inc left by
        // the case before can satisfy the checks.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Write(c.library, "newmtl red\nKd 1 0 0\nmap_Kd .tga\n");
        Write("m.obj",
              std::string(c.mtllib) + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red # painted\nf 1 2 3\n");
        const RunResult run = Run({"-uv", "m.obj"});
        EXPECT_EQ(run.exitStatus, 0);
        // Red proves that the library was read and that "# painted" was cut from the usemtl name:
        // a placeholder would be white.
        EXPECT_TRUE(Holds(Read("mt.inc"), "color rgb < 1.00000,  0.00000,  0.00000>")) << Read("mt.inc");
        EXPECT_EQ(run.err.find("Dummy texture"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Image file"), std::string::npos) << run.err;
        if (*c.errHolds) {
            EXPECT_TRUE(Holds(run.err, c.errHolds)) << run.err;
        } else {
            EXPECT_EQ(run.err.find("Material library"), std::string::npos) << run.err;
        }
    }
}
