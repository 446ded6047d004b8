/*
 * Turns small OBJ models into POV-Ray and UDO text and compares the result with the text expected,
 * down to spaces and empty lines. Add passes statements one at a time through the conversion's own
 * text handling, so indices, borrowing and the splitting of faces act as in a real run; the
 * writers then read the buffers and the material table without changing them. Pov3 and Mesh2 also
 * catch what goes to stderr, such as the note on faces left out. An object has to be written
 * before NextObject, which empties the buffers for the one after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "conversion_paths.h"
#include "material/materials.h"
#include "obj/faces.h"
#include "output/mesh2.h"
#include "output/pov3_mesh.h"
#include "output/scene.h"
#include "output/udo.h"

namespace {
// An object read by the conversion's statement handling, as the conversion run would make it.
struct Model {
    // Declared first, as members are initialised in this order and the two references bind to what
    // it points to. Moving a Model hands over the pointer and not the state, so the references
    // stay good and Square can return one by value.
    std::unique_ptr<ConversionState> state = NewTextState();
    ObjectBuffers& buffers = state->buffers;
    MaterialTable& table = state->table;
};

void Add(Model& model, const std::string& keyword, const std::string& rest, std::int32_t material = 0)
{
    // Set directly rather than by a usemtl line, so that a face can carry an index that the table
    // doesn't have. It is set anew on each call: a face added without a material gets 0, whatever
    // came before.
    model.state->reading.currentMaterial = material;
    HandleObjText(*model.state, keyword + " " + rest + "\n");
}

// The object is written and the next one read after it.
void NextObject(Model& model)
{
    StartNextObject(*model.state);
}

Model Square(int materials)
{
    Model model;
    // The corners of the unit square at z = 0, as vertices 1 to 4 counter-clockwise; a face that
    // names them in rising order faces +z.
    for (const char* v : {"0 0 0", "1 0 0", "1 1 0", "0 1 0"}) Add(model, "v", v);
    for (int m = 0; m < materials; ++m) AppendMaterial(model.table, "m" + std::to_string(m));
    return model;
}

struct Written {
    std::string text;
    std::string err;
};

Written Pov3(const Model& model, const std::string& name = "obj")
{
    testing::internal::CaptureStderr();
    std::string text = Pov3Declaration(name, model.buffers, model.table);
    // The capture ends before the function returns: gtest allows one at a time, and a second
    // CaptureStderr while one is open aborts the test program.
    return {std::move(text), testing::internal::GetCapturedStderr()};
}

Written Mesh2(const Model& model, const std::string& name = "obj")
{
    testing::internal::CaptureStderr();
    std::string text = Mesh2Declaration(name, model.buffers, model.table);
    return {std::move(text), testing::internal::GetCapturedStderr()};
}

const char* const P0 = "< 0.00000,  0.00000,  0.00000>";
const char* const P1 = "< 1.00000,  0.00000,  0.00000>";
const char* const P2 = "< 1.00000,  1.00000,  0.00000>";
const char* const P3 = "< 0.00000,  1.00000,  0.00000>";
const char* const N0 = "< 0.00000,  0.00000,  1.00000>";
} // namespace

TEST(WritePov3Object, SingleMaterialIsOneMeshAtColumnZero)
{
    Model model = Square(1);
    Add(model, "vn", "0 0 1");
    Add(model, "vt", "0 0");
    // Four corners make the fan 1-2-3 and 1-3-4. The second triangle has no normal at corner 4, so
    // it is written flat as a whole, though its other two corners have one.
    Add(model, "f", "1//1 2//1 3//1 4");
    const Written w = Pov3(model);
    EXPECT_EQ(w.err,
              "\nPrinting object obj: 2 faces, 4 groupverts, 1 groupnorms, 1 texcoords\nTextures used: 1\n");
    EXPECT_EQ(w.text, std::string("\n#declare obj =\nmesh {\n") + "    smooth_triangle { " + P0 + ", " + N0 +
                          ", " + P1 + ", " + N0 + ", " + P2 + ", " + N0 + " }\n" + "    triangle { " + P0 +
                          ", " + P2 + ", " + P3 + " }\n" + "\n    texture { m0_texture }\n}\n\n");
}

TEST(WritePov3Object, SeveralMaterialsAreAUnionInMaterialOrder)
{
    Model model = Square(4);
    // Materials come out by their place in the table, 1 before 3, not in the order the faces name
    // them; within the mesh of m3 the two faces keep the file's order.
    Add(model, "f", "1 2 3", 3);
    Add(model, "f", "1 3 4", 1);
    Add(model, "f", "2 3 4", 3);
    const Written w = Pov3(model);
    EXPECT_EQ(w.err,
              "\nPrinting object obj: 3 faces, 4 groupverts, 0 groupnorms, 0 texcoords\nTextures used: 2\n");
    EXPECT_EQ(w.text,
              std::string("\n#declare obj =\nunion {\n    mesh {\n") + "        triangle { " + P0 + ", " +
                  P2 + ", " + P3 + " }\n\n        texture { m1_texture }\n    }\n    mesh {\n" +
                  "        triangle { " + P0 + ", " + P1 + ", " + P2 + " }\n" + "        triangle { " + P1 +
                  ", " + P2 + ", " + P3 + " }\n\n        texture { m3_texture }\n    }\n}\n\n");
}

TEST(WritePov3Object, MaterialOutsideTheTableBecomesMaterialZero)
{
    Model model = Square(2);
    // The table ends at m1, so both faces fall back to m0; they then share one mesh, and the text
    // has no union.
    Add(model, "f", "1 2 3", 5);
    Add(model, "f", "1 3 4", 7);
    const Written w = Pov3(model);
    EXPECT_EQ(FaceAt(model.buffers.faces, 0).material, 5); // the writer reads the model, never changes it
    EXPECT_EQ(FaceAt(model.buffers.faces, 1).material, 7);
    EXPECT_EQ(w.text, std::string("\n#declare obj =\nmesh {\n    triangle { ") + P0 + ", " + P1 + ", " + P2 +
                          " }\n    triangle { " + P0 + ", " + P2 + ", " + P3 +
                          " }\n\n    texture { m0_texture }\n}\n\n");
}

TEST(WritePov3Object, ObjectsWithNothingToDrawAreEmptyUnions)
{
    struct Case {
        const char* name;
        const char* faces;
        const char* err;
    };
    const Case cases[] = {
        {"no faces", "",
         "\nPrinting object obj: 0 faces, 4 groupverts, 0 groupnorms, 0 texcoords\nTextures used: 0\n"},
        {"degenerate as written", "1 2 2",
         "\nPrinting object obj: 1 faces, 4 groupverts, 0 groupnorms, 0 texcoords\nTextures used: 1\n"},
        {"corner beyond the file", "1 2 9",
         "\nPrinting object obj: 1 faces, 4 groupverts, 0 groupnorms, 0 texcoords\nTextures used: 1\n"
         "Left out 1 faces of object obj: a corner names a vertex that the file does not have\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = Square(1);
        testing::internal::CaptureStderr();
        if (*c.faces) Add(model, "f", c.faces);
        const std::string parseErr = testing::internal::GetCapturedStderr();
        const Written w = Pov3(model);
        // What reading and writing print is joined, so the case doesn't depend on which of them
        // reports a face.
        EXPECT_EQ(parseErr + w.err, c.err);
        // The name is declared even with nothing to draw, so a later use of it in the scene still
        // resolves.
        EXPECT_EQ(w.text, "\n#declare obj =\nunion {\n}\n\n");
    }
}

TEST(WritePov3Object, DegenerateMeshIsLeftOutAndLayoutFollowsMeshesWritten)
{
    Model model = Square(2);
    Add(model, "v", "0.000001 0.000001 0"); // rounds to the origin as written
    Add(model, "f", "1 2 3", 0);
    Add(model, "f", "1 5 2", 1); // collinear only after rounding
    const Written w = Pov3(model);
    // The report goes by the faces read and counts two textures; the layout goes by the meshes
    // written. The mesh of m1 is dropped, as vertex 5 comes out as 0.00000 like vertex 1, which
    // leaves one mesh and no union.
    EXPECT_EQ(w.err,
              "\nPrinting object obj: 2 faces, 5 groupverts, 0 groupnorms, 0 texcoords\nTextures used: 2\n");
    EXPECT_EQ(w.text, std::string("\n#declare obj =\nmesh {\n    triangle { ") + P0 + ", " + P1 + ", " + P2 +
                          " }\n\n    texture { m0_texture }\n}\n\n");
}

TEST(WritePov3Object, DegenerateTrianglesStayInAMeshWithAProperOne)
{
    Model model = Square(1);
    Add(model, "f", "1 2 2"); // degenerate, before and after the proper triangle
    Add(model, "f", "1 2 3");
    Add(model, "f", "4 4 4");
    const Written w = Pov3(model);
    // One proper triangle keeps the mesh, and then the degenerate ones are written with it, in
    // their places; they aren't filtered one by one.
    EXPECT_EQ(w.text, std::string("\n#declare obj =\nmesh {\n") + "    triangle { " + P0 + ", " + P1 + ", " +
                          P1 + " }\n    triangle { " + P0 + ", " + P1 + ", " + P2 + " }\n    triangle { " +
                          P3 + ", " + P3 + ", " + P3 + " }\n\n    texture { m0_texture }\n}\n\n");
}

TEST(WritePov3Object, BorrowedVerticesAreWrittenAndCounted)
{
    Model model = Square(1);
    NextObject(model);
    Add(model, "v", "5 5 5");
    // One vertex of its own and two borrowed make 3 groupverts, not the 5 read from the file so
    // far.
    Add(model, "f", "5 1 2");
    const Written w = Pov3(model);
    EXPECT_EQ(w.err,
              "\nPrinting object obj: 1 faces, 3 groupverts, 0 groupnorms, 0 texcoords\nTextures used: 1\n");
    EXPECT_NE(w.text.find(std::string("triangle { < 5.00000,  5.00000,  5.00000>, ") + P0 + ", " + P1 + " }"),
              std::string::npos);
}

// Record texts are kept for the faces written lately: records that share a place there (indices
// 4096 apart) in one triangle, texts too long to keep, and records named again after others took
// their place must all come out as printf writes them.
TEST(WritePov3Object, TrianglesNamingRecordsFarApartAndLongCoordinatesAreWrittenExactly)
{
    Model model = Square(1);
    for (int i = 4; i < 8200; ++i) {
        // This becomes vertex i + 1 of the file. For multiples of 7 the x value is past 1e21 and
        // so has more than 20 digits before the point: vertex 4103 comes from i = 4102 = 7 * 586.
        const double big = i % 7 == 0 ? 1e21 * i : i * 0.25;
        Add(model, "v", std::to_string(big) + " " + std::to_string(-i * 0.5) + " 0");
    }
    Add(model, "vn", "0 0 1");
    Add(model, "vn", "-123456789012 0.5 1e30");
    const auto vectorText = [](const Point3& p) {
        char text[1500];
        std::snprintf(text, sizeof text, "<%8.5f, %8.5f, %8.5f>", p.x, p.y, p.z);
        return std::string(text);
    };
    // The expected text is made from the value stored, not from the number in the loop, as
    // to_string keeps six decimals. Indices count from 1, records from 0.
    const auto vertex = [&](int index) { return vectorText(RecordAt(model.buffers.vertices, index - 1)); };
    const auto normal = [&](int index) { return vectorText(RecordAt(model.buffers.normals, index - 1)); };
    // 1, 4097 and 8193 are 4096 apart and so share one place. The second row names them in another
    // order, the third moves on to 7 and 4103, another such pair, and the fourth comes back to the
    // first row's corners.
    const int triangles[][3] = {
        {1, 4097, 8193}, {4097, 1, 8193}, {7, 4103, 14}, {1, 4097, 8193}, {8190, 3, 8191}};
    std::string lines;
    for (const auto& t : triangles) {
        Add(model, "f",
            std::to_string(t[0]) + "//1 " + std::to_string(t[1]) + "//2 " + std::to_string(t[2]) + "//2");
        lines += "    smooth_triangle { " + vertex(t[0]) + ", " + normal(1) + ", " + vertex(t[1]) + ", " +
                 normal(2) + ", " + vertex(t[2]) + ", " + normal(2) + " }\n";
    }
    Add(model, "f", "1 4097 8193");
    lines += "    triangle { " + vertex(1) + ", " + vertex(4097) + ", " + vertex(8193) + " }\n";
    EXPECT_EQ(Pov3(model).text, "\n#declare obj =\nmesh {\n" + lines + "\n    texture { m0_texture }\n}\n\n");
}

TEST(WriteMesh2Object, ListsWrapAndLeaveTheirEmptyLines)
{
    Model model;
    for (int i = 0; i < 7; ++i) Add(model, "v", std::to_string(i) + " " + std::to_string(i * i) + " 1");
    for (int i = 0; i < 2; ++i) Add(model, "vn", "0 0 1");
    for (int i = 0; i < 5; ++i) Add(model, "vt", std::to_string(i) + " 0.5");
    AppendMaterial(model.table, "skin");
    // Index 1 in the table but the sole texture in use, so it is number 0 in the texture list and
    // in face_indices.
    AppendMaterial(model.table, "eyes");
    // Seven corners fan out into five triangles from the first corner. The third is corners 1, 4
    // and 5: normals 1, 2, 1 become <0, 1, 0> and UVs 1, 4, 5 become <0, 3, 4>. Both normals are
    // listed although they are equal, as records are told apart by index. The lists wrap after
    // three vectors, or after four of the shorter entries.
    Add(model, "f", "1/1/1 2/2/1 3/3/2 4/4/2 5/5/1 6/1/1 7/2/2", 1);
    const Written w = Mesh2(model);
    EXPECT_EQ(w.err, "");
    EXPECT_EQ(w.text,
              "\n#declare obj =\nmesh2 {\n    vertex_vectors {\n        7,\n"
              "        < 0.00000,  0.00000,  1.00000>, < 1.00000,  1.00000,  1.00000>, "
              "< 2.00000,  4.00000,  1.00000>,\n"
              "        < 3.00000,  9.00000,  1.00000>, < 4.00000, 16.00000,  1.00000>, "
              "< 5.00000, 25.00000,  1.00000>,\n"
              "        < 6.00000, 36.00000,  1.00000>\n    }\n\n"
              "    normal_vectors {\n        2,\n"
              "        < 0.00000,  0.00000,  1.00000>, < 0.00000,  0.00000,  1.00000>\n    }\n\n"
              "    uv_vectors {\n        5,\n"
              "        < 0.00000,  0.50000>, < 1.00000,  0.50000>, < 2.00000,  0.50000>, "
              "< 3.00000,  0.50000>,\n        < 4.00000,  0.50000>\n    }\n"
              "\n    texture_list {\n        1,\n" // only what the faces use
              "        texture { eyes_texture }\n    }\n"
              "\n    face_indices {\n        5,\n"
              "        <0, 1, 2>, 0, <0, 2, 3>, 0, <0, 3, 4>, 0, <0, 4, 5>, 0,\n        <0, 5, 6>, 0\n    }\n"
              "\n    normal_indices {\n        5,\n"
              "        <0, 0, 1>, <0, 1, 1>, <0, 1, 0>, <0, 0, 0>,\n        <0, 0, 1>\n    }\n"
              "\n    uv_indices {\n        5,\n"
              "        <0, 1, 2>, <0, 2, 3>, <0, 3, 4>, <0, 4, 0>,\n        <0, 0, 1>\n    }\n"
              "    uv_mapping\n}\n\n");
}

TEST(WriteMesh2Object, TextureListHoldsTheMaterialsUsedInTableOrder)
{
    Model model = Square(6);
    Add(model, "f", "1 2 3", 4);
    Add(model, "f", "1 3 4", 1);
    Add(model, "f", "2 3 4", 4);
    Add(model, "f", "1 2 4", 9); // outside the table: material 0
    const Written w = Mesh2(model);
    EXPECT_NE(w.text.find("    texture_list {\n        3,\n        texture { m0_texture },\n"
                          "        texture { m1_texture },\n        texture { m4_texture }\n    }\n"),
              std::string::npos)
        << w.text;
    // The materials used, 0, 1 and 4, become textures 0, 1 and 2, and the number after a face is
    // that place in the list: material 4 gives 2 and the fallback for 9 gives 0.
    EXPECT_NE(w.text.find("<0, 1, 2>, 2, <0, 2, 3>, 1, <1, 2, 3>, 2, <0, 1, 3>, 0\n"), std::string::npos)
        << w.text;
}

TEST(WritePov3Object, MeshesInTableOrderOfTheMaterialsUsed)
{
    Model model = Square(1000);
    Add(model, "f", "1 2 3", 700);
    Add(model, "f", "1 3 4", 3);
    Add(model, "f", "2 3 4", 700);
    const Written w = Pov3(model);
    EXPECT_NE(w.err.find("Textures used: 2\n"), std::string::npos);
    const std::size_t m3 = w.text.find("texture { m3_texture }");
    const std::size_t m700 = w.text.find("texture { m700_texture }");
    ASSERT_NE(m3, std::string::npos);
    ASSERT_NE(m700, std::string::npos);
    EXPECT_LT(m3, m700);
    // A mesh ends with its texture line, so the triangle of m3 has to lie before that line and the
    // one of m700 after it.
    EXPECT_LT(w.text.find(std::string("triangle { ") + P0 + ", " + P2 + ", " + P3), m3);
    EXPECT_GT(w.text.find(std::string("triangle { ") + P0 + ", " + P1 + ", " + P2), m3);
}

TEST(WriteMesh2Object, FacesWithoutNormalsOrUvsGetTheirOwnEntries)
{
    Model model = Square(1);
    Add(model, "vn", "0 0 1");
    Add(model, "vt", "0.5 0.5");
    Add(model, "f", "1/1/1 2/1/1 3/1/1");
    Add(model, "f", "3 2 1"); // no normals, no UVs: facing -z
    const Written w = Mesh2(model);
    // Once a mesh2 has normal indices it needs an entry for each face, so the bare face gets a
    // computed normal behind the records read. From corner 3 the edges (0, -1, 0) and (-1, -1, 0)
    // have a cross product with z = 0 * -1 - (-1 * -1) = -1. Its UV entry, <0, 0>, is added in the
    // same way.
    EXPECT_NE(w.text.find("    normal_vectors {\n        2,\n        < 0.00000,  0.00000,  1.00000>, "
                          "< 0.00000,  0.00000, -1.00000>\n    }\n\n"),
              std::string::npos);
    EXPECT_NE(
        w.text.find(
            "    uv_vectors {\n        2,\n        < 0.50000,  0.50000>, < 0.00000,  0.00000>\n    }\n"),
        std::string::npos);
    EXPECT_NE(w.text.find("\n    normal_indices {\n        2,\n        <0, 0, 0>, <1, 1, 1>\n    }\n"),
              std::string::npos);
    EXPECT_NE(w.text.find("\n    uv_indices {\n        2,\n        <0, 0, 0>, <1, 1, 1>\n    }\n"),
              std::string::npos);
}

TEST(WriteMesh2Object, WithoutNormalsOrUvsNeitherListNorIndices)
{
    Model model = Square(1);
    Add(model, "vn", "0 0 1"); // read but used by no face
    Add(model, "vt", "0 0");
    Add(model, "f", "1 2 3");
    const Written w = Mesh2(model);
    // Vertex 4 is listed though no face names it, and vertex indices stay as they are; normals and
    // UVs that no face uses are dropped together with their index lists.
    EXPECT_EQ(w.text, "\n#declare obj =\nmesh2 {\n    vertex_vectors {\n        4,\n"
                      "        < 0.00000,  0.00000,  0.00000>, < 1.00000,  0.00000,  0.00000>, "
                      "< 1.00000,  1.00000,  0.00000>,\n        < 0.00000,  1.00000,  0.00000>\n    }\n\n"
                      "\n    texture_list {\n        1,\n        texture { m0_texture }\n    }\n"
                      "\n    face_indices {\n        1,\n        <0, 1, 2>, 0\n    }\n    uv_mapping\n}\n\n");
}

// A face left out (a corner names no vertex) is simply not there in either dialect: wherever it
// lies among the faces, and whatever the materials, the text is that of the object without it.
TEST(WriteObjects, FacesLeftOutAnywhereLeaveTheTextOfTheObjectWithoutThem)
{
    // The kinds of face are mixed: with normals, with UVs, with both and with neither. The mesh2
    // writer makes extra entries for those that lack them, and a left-out face must not shift or
    // add any.
    const char* const faces[] = {"1/1/1 2/1/1 3/1/1", "3 2 1", "1/1 3/1 4/1", "2//1 3//1 4//1", "4 1 2"};
    const int count = static_cast<int>(std::size(faces));
    struct Case {
        int materials;
        std::vector<int> leftOutBefore; // a bad face goes before each of these faces (count: at the end)
    };
    const Case cases[] = {{1, {0}}, {1, {2}}, {1, {count}}, {1, {0, 1, 2, 3, 4, count}},
                          {2, {0}}, {2, {3}}, {2, {count}}, {2, {1, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.materials << " materials, " << c.leftOutBefore.size()
                                        << " faces left out, the first before face " << c.leftOutBefore[0]);
        const auto build = [&](bool withBad) {
            Model model = Square(c.materials);
            Add(model, "vn", "0 0 1");
            Add(model, "vt", "0.5 0.5");
            testing::internal::CaptureStderr();
            // Runs one step past the last face, so that a bad face can go at the end, where before
            // equals count; no proper face is added in that step.
            for (int f = 0; f <= count; ++f) {
                for (const int before : c.leftOutBefore)
                    if (withBad && before == f) Add(model, "f", "1 2 9", f % c.materials);
                if (f < count) Add(model, "f", faces[f], f % c.materials);
            }
            testing::internal::GetCapturedStderr();
            return model;
        };
        const Model with = build(true);
        const Model without = build(false);
        EXPECT_EQ(Pov3(with).text, Pov3(without).text);
        EXPECT_EQ(Mesh2(with).text, Mesh2(without).text);
        EXPECT_NE(Mesh2(with).err, Mesh2(without).err); // the note on the faces left out
    }
}

TEST(WriteMesh2Object, NoFaceToWriteIsAnEmptyUnion)
{
    Model model = Square(1);
    EXPECT_EQ(Mesh2(model).text, "\n#declare obj =\nunion {\n}\n\n");
    testing::internal::CaptureStderr();
    // Indices count from 1, so 0 names no vertex, just like one beyond the end.
    Add(model, "f", "1 2 0");
    testing::internal::GetCapturedStderr();
    const Written w = Mesh2(model);
    EXPECT_EQ(w.text, "\n#declare obj =\nunion {\n}\n\n");
    EXPECT_EQ(w.err, "Left out 1 faces of object obj: a corner names a vertex that the file does not have\n");
}

TEST(WriteMesh2Object, BorrowedRecordsFollowOwnOnes)
{
    Model model = Square(1);
    Add(model, "vt", "0.25 0.25");
    NextObject(model);
    Add(model, "v", "5 5 5");
    Add(model, "vt", "0.75 0.75");
    // Vertices and UVs get local places separately: vertices 5, 3, 1 become 0, 1, 2 with the
    // object's own first, while UV 2 is its own and UV 1 borrowed, so the UVs 2, 1, 2 become <0,
    // 1, 0>.
    Add(model, "f", "5/2 3/1 1/2");
    const Written w = Mesh2(model);
    EXPECT_NE(w.text.find("vertex_vectors {\n        3,\n        < 5.00000,  5.00000,  5.00000>, " +
                          std::string(P2) + ", " + P0 + "\n"),
              std::string::npos);
    EXPECT_NE(w.text.find("uv_vectors {\n        2,\n        < 0.75000,  0.75000>, < 0.25000,  0.25000>\n"),
              std::string::npos);
    EXPECT_NE(w.text.find("face_indices {\n        1,\n        <0, 1, 2>, 0\n"), std::string::npos);
    EXPECT_NE(w.text.find("uv_indices {\n        1,\n        <0, 1, 0>\n"), std::string::npos);
}

TEST(WriteUdo, HeaderSectionsAndPadding)
{
    Model model;
    Add(model, "v", "-1.5 2 3");
    Add(model, "v", "12345.5 -1000 0");
    Add(model, "v", "0 0 0");
    Add(model, "f", "1 2 3");
    OutputFile udo;
    WriteUdoHeader(udo, "dir/figure");
    // Has to come before NextObject, which would empty hip and leave no edges to write.
    udo.pending += UdoSections("hip", model.buffers);
    NextObject(model);
    Add(model, "v", "1 1 1");
    Add(model, "f", "4 1 2"); // borrows two vertices of hip
    udo.pending += UdoSections("chest", model.buffers);
    // The columns are at least 10 wide, the first one padded on its right. 12345.50000 takes 11
    // characters and pushes the rest of its row along instead of being cut. Edges hold places
    // within the section, from 0: in chest its own vertex is 0 and the two borrowed from hip,
    // listed again, are 1 and 2. The closing edge from 2 to 0 is not written.
    EXPECT_EQ(udo.pending, "IncludeFile 'dir/figure.inc'\nName 'poser_object'\n\n"
                           "\n[hip:Vertices]\n3\n"
                           "-1.50000      2.00000    3.00000\n"
                           "12345.50000 -1000.00000    0.00000\n"
                           "0.00000       0.00000    0.00000\n"
                           "\n[hip:Edges]\n2\n0 1\n1 2\n"
                           "\n[chest:Vertices]\n3\n"
                           "1.00000       1.00000    1.00000\n"
                           "-1.50000      2.00000    3.00000\n"
                           "12345.50000 -1000.00000    0.00000\n"
                           "\n[chest:Edges]\n2\n0 1\n1 2\n");
}

TEST(WriteScene, FramesTheMirroredBoundsFromPositiveZ)
{
    // OBJ is right-handed: the model is mirrored in x, and so are the camera and the light; the
    // floor lies a thousandth of the box's diagonal (at least 0.001) under the lowest vertex, as
    // written rounded down; a model beyond 10 units of the origin gets its own light
    struct Case {
        Bounds bounds;
        const char* location;
        const char* lookAt;
        const char* light;
        const char* floor;
    };
    const char* const fixedLight = "<30, 30, 30>";
    // In the first case the box has its centre at (0, 1, 2) and a diagonal of 3.464, the root of
    // 12, which is also the camera's distance: 2 + 3.464 = 5.464. A box of next to no size gets a
    // distance of 2 instead, as in 3 + 2 = 5. A light of its own stands off the centre by 30 or by
    // 1.5 times the diagonal, whichever is more: 1.5 * 300 = 450 in the fifth case, 30 in the
    // last.
    const Case cases[] = {
        {Bounds{{1, 2, 3}, {-1, 0, 1}}, "< 0.000,  1.000,  5.464>", "< 0.000,  1.000,  2.000>", fixedLight,
         "-0.004"},
        {Bounds{}, "< 0.000,  0.000, 3464101.615>", "< 0.000,  0.000,  0.000>", fixedLight,
         "-1"}, // no vertex
        {Bounds{{1, 2, 3}, {1, 2, 3}}, "<-1.000,  2.000,  5.000>", "<-1.000,  2.000,  3.000>", fixedLight,
         "1.999"},
        {Bounds{{0, 0, 0.0002}, {0, 0, 0}}, "< 0.000,  0.000,  2.000>", "< 0.000,  0.000,  0.000>",
         fixedLight, "-0.001"},
        {Bounds{{100, 200, 50}, {-100, 0, -50}}, "< 0.000, 100.000, 300.000>", "< 0.000, 100.000,  0.000>",
         "<450.000, 550.000, 450.000>", "-0.300"},
        {Bounds{{1001, 1, 1}, {1000, -0.25, 0}}, "<-1000.500,  0.375,  2.387>", "<-1000.500,  0.375,  0.500>",
         "<-970.500, 30.375, 30.500>", "-0.252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        OutputFile scene;
        WriteScene(scene, "dir/figure", c.bounds);
        EXPECT_EQ(scene.pending,
                  std::string(
                      "// Persistence of Vision Ray Tracer Scene Description File\n// File: dir/figure.pov\n"
                      "// Vers: 3.7\n// Desc: Exported from the Wavefront OBJ file 'dir/figure.obj'\n"
                      "//       by meshferry " MESHFERRY_VERSION "\n"
                      "//       meshferry@example.org\n#version 3.7;\n\n"
                      "#include \"colors.inc\"\n\n#include \"dir/figure.inc\"\n\n"
                      "global_settings { assumed_gamma 1.0 }\n\n"
                      "// ----------------------------------------\ncamera {\n    location ") +
                      c.location + "\n    right    x*image_width/image_height\n    look_at  " + c.lookAt +
                      "\n}\n\nsky_sphere { pigment { color SkyBlue } }\n\n"
                      "light_source { " +
                      c.light +
                      " color White }\n\n"
                      "// ----------------------------------------\n"
                      "plane { y, " +
                      c.floor +
                      " pigment {color rgb <0.7,0.5,0.3>}}\n\nobject { poser_object scale <-1, 1, 1> }\n");
    }
}
