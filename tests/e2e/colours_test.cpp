// Vertex colours (v x y z r g b): faces without a material of their own take the colours of
// their corners, blended across the face, in both dialects; faces with a material keep it.
#include "e2e_fixture.h"

namespace {
// Colours in 0..255 (255 is above 1): vertex 4 has none; vertex 5 repeats vertex 1's colour.
// Faces before any usemtl and of a usemtl no library defines take the colours; red keeps its own.
const char* const ColouredModel =
    "mtllib m.mtl\n"
    "v 0 0 0 255 0 0\nv 1 0 0 0 255 0\nv 0 1 0 0 0 255\nv 1 1 0\nv 2 2 0 255 0 0\n"
    "f 1 2 3\nf 2 4 3\nusemtl red\nf 2 5 4\nusemtl nowhere\nf 1 5 3\n";

std::string ColourTexture(int k, const char* rgb)
{
    return "#declare vc" + std::to_string(k) + "_texture =\ntexture {\n    pigment { color srgb <" + rgb +
           "> }\n}\n\n";
}

std::string PlainTexture(const char* name, const char* rgb)
{
    return std::string("#declare ") + name +
           "_texture =\ntexture {\n//     Texture map = ''\n"
           "//     Bump map = ''\n    pigment { color rgb <" +
           rgb + "> }\n}\n\n";
}

const char* const White = " 1.00000,  1.00000,  1.00000";
} // namespace

TEST_F(EndToEnd, FacesWithoutAMaterialTakeTheirVertexColoursInBothDialects)
{
    Write("m.mtl", "newmtl red\nKd 1 0 0\n");
    Write("m.obj", ColouredModel);
    const std::string colours = ColourTexture(0, White) + ColourTexture(1, " 1.00000,  0.00000,  0.00000") +
                                ColourTexture(2, " 0.00000,  1.00000,  0.00000") +
                                ColourTexture(3, " 0.00000,  0.00000,  1.00000");
    const std::string tail =
        "\n#declare poser_object =\nobject { object_1 }\n\n"
        "// max = <   2.000,    2.000,    0.000>, min = <   0.000,    0.000,    0.000>\n";

    ASSERT_EQ(Run({"-q", "m.obj"}).exitStatus, 0);
    EXPECT_EQ(Read("mt.inc"), PlainTexture("red", " 1.00000,  0.00000,  0.00000") +
                                  PlainTexture("default", White) + PlainTexture("nowhere", White) + colours);
    const char* const p0 = "< 0.00000,  0.00000,  0.00000>";
    const char* const p1 = "< 1.00000,  0.00000,  0.00000>";
    const char* const p2 = "< 0.00000,  1.00000,  0.00000>";
    const char* const p3 = "< 1.00000,  1.00000,  0.00000>";
    const char* const p4 = "< 2.00000,  2.00000,  0.00000>";
    const auto triangle = [](const char* a, const char* b, const char* c, const std::string& list) {
        return std::string("        triangle { ") + a + ", " + b + ", " + c + list + " }\n";
    };
    EXPECT_EQ(Read("m.inc"),
              "#include \"mt.inc\"\n\n\n#declare object_1 =\nunion {\n    mesh {\n" +
                  triangle(p1, p4, p3, "") + "\n        texture { red_texture }\n    }\n    mesh {\n" +
                  triangle(p0, p1, p2, " texture_list { vc1_texture vc2_texture vc3_texture }") +
                  triangle(p1, p3, p2, " texture_list { vc2_texture vc0_texture vc3_texture }") +
                  "\n        texture { default_texture }\n    }\n    mesh {\n" +
                  triangle(p0, p4, p2, " texture_list { vc1_texture vc1_texture vc3_texture }") +
                  "\n        texture { nowhere_texture }\n    }\n}\n\n" + tail);
    // srgb is read by the gamma in force: the scene sets it before the includes
    EXPECT_NE(Read("m.pov").find("#version 3.7;\n\nglobal_settings { assumed_gamma 1.0 }\n\n"
                                 "#include \"colors.inc\"\n\n#include \"m.inc\"\n\n// ------"),
              std::string::npos);

    ASSERT_EQ(Run({"-q", "-uv", "m.obj"}).exitStatus, 0);
    EXPECT_EQ(Read("m.inc"),
              std::string("#include \"mt.inc\"\n\n\n#declare object_1 =\nmesh2 {\n    vertex_vectors {\n"
                          "        5,\n        ") +
                  p0 + ", " + p1 + ", " + p2 + ",\n        " + p3 + ", " + p4 +
                  "\n    }\n\n\n    texture_list {\n        5,\n        texture { red_texture },\n"
                  "        texture { vc0_texture },\n        texture { vc1_texture },\n"
                  "        texture { vc2_texture },\n        texture { vc3_texture }\n    }\n\n"
                  "    face_indices {\n        4,\n"
                  "        <0, 1, 2>, 2, 3, 4, <1, 3, 2>, 3, 1, 4, <1, 4, 3>, 0, <0, 4, 2>, 2, 2, 4\n    }\n"
                  "    uv_mapping\n}\n\n" +
                  tail);
    const std::string megapovTextures = Read("mt.inc");
    EXPECT_EQ(megapovTextures.substr(megapovTextures.find("#declare vc0_texture")), colours);

    // -ct: the look of a placeholder, with the colour as its pigment
    ASSERT_EQ(Run({"-q", "-ct", "m.obj"}).exitStatus, 0);
    const std::string finished = Read("mt.inc");
    EXPECT_NE(finished.find("#declare vc3_texture =\ntexture {\n"
                            "    pigment { color srgb < 0.00000,  0.00000,  1.00000> }\n"
                            "    finish {\n        ambient  0.10000\n        diffuse  1.00000\n    }\n}\n\n"),
              std::string::npos)
        << finished;
}

// Colours on vertices whose faces all have materials of a library change nothing: every output is
// that of the same file without them.
TEST_F(EndToEnd, VertexColoursOfFacesWithMaterialsChangeNothing)
{
    Write("m.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    const std::string faces = "usemtl red\nf 1 2 3\nusemtl blue\nf 1 3 4\n";
    for (const char* option : {"-ct", "-uv"}) {
        SCOPED_TRACE(option);
        std::string outputs[2];
        for (const bool coloured : {false, true}) {
            Write("m.obj", std::string("mtllib m.mtl\n") +
                               (coloured ? "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\n"
                                           "v 1 1 0 0 0 1\nv 0 1 0 0.5 0.5 0.5\n"
                                         : "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n") +
                               faces);
            const RunResult run = Run({"-q", option, "m.obj"}); // the progress figures follow the size
            ASSERT_EQ(run.exitStatus, 0);
            outputs[coloured] =
                run.out + run.err + Read("m.inc") + Read("mt.inc") + Read("m.pov") + Read("mu.udo");
        }
        EXPECT_EQ(outputs[1], outputs[0]);
    }
}
