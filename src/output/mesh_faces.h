#pragma once
// What the two mesh writers share: which faces can be written, and the coordinates that POV-Ray
// will read back from the text we write.
#include <cstdint>
#include <string>
#include <vector>

#include "material/materials.h"
#include "mesh/object_buffers.h"

// What a writer says on standard error of the object it writes: all its notes, only the line on
// the faces left out, or nothing (when that has been said already, in file order, and the text
// is made afterwards).
enum class WriterNotes : std::uint8_t { All, LeftOutOnly, None };

// How an object is declared: what its writer says of it, whether an object with nothing to write
// is declared all the same (as an empty union, of which POV-Ray warns), and whether materials
// that let light through refract (-tr: such an object gets the interior of its material's Ni).
struct DeclarationOptions {
    WriterNotes notes = WriterNotes::All;
    bool declareEmpty = true;
    bool refraction = false;
};

// Counts for an object's notes found without a pass over its faces; -1 where they must be counted.
struct ObjectNotes {
    std::int64_t leftOut = -1;   // faces left out
    std::int64_t materials = -1; // distinct materials of the faces
};

// Faces of an object picked out in stored order: every face, with no list kept, or those listed.
struct FaceSelection {
    bool all = true;
    std::vector<std::uint32_t> listed; // without all: indices into the object's faces
};
// The face in place i of the selection.
inline std::size_t SelectedFace(const FaceSelection& selection, std::int64_t i)
{
    return selection.all ? static_cast<std::size_t>(i) : selection.listed[static_cast<std::size_t>(i)];
}
// For a selection built face by face, every face before f picked so far: f is not picked, so the
// faces picked are listed from here on.
void LeaveOutFace(FaceSelection& selection, std::size_t f);

// True when every corner of face names a vertex that the object owns or has borrowed.
bool HasValidVertices(const ObjectBuffers& buffers, const Face& face);
// Prints the one line on standard error for an object some of whose faces could not be written.
void ReportLeftOutFaces(const std::string& name, std::int64_t leftOut);
// The faces of the object that HasValidVertices refuses.
std::int64_t CountLeftOutFaces(const ObjectBuffers& buffers);
// The material a face is written with: one outside a table of tableSize entries is material 0.
std::int32_t TableMaterial(const Face& face, std::size_t tableSize);
// Collects the distinct materials of an object's faces in table order: note each face's material
// (faces come in runs of one material, so only a change adds an entry), then settle the list.
void NoteMaterial(std::vector<std::int32_t>& used, std::int32_t material);
void SettleMaterials(std::vector<std::int32_t>& used);
// The place of material in a settled list, which holds it.
std::size_t PlaceOfMaterial(const std::vector<std::int32_t>& used, std::int32_t material);
// POV-Ray drops a triangle whose edge cross product is exactly zero, and refuses a mesh left
// with none; the test is made on the coordinates as POV-Ray reads them.
bool IsDegenerate(const Point3& p1, const Point3& p2, const Point3& p3);
// Appends "interior { ior N }" for a material that refracts (POV-Ray takes no interior inside a
// texture: it goes on the object); indent before it, a line end after it.
void AppendInterior(std::string& out, const Material& material, const char* indent);
// Unit normal of the triangle's plane (by its winding); <0, 0, 1> for a degenerate triangle.
Point3 GeometricNormal(const Point3& p0, const Point3& p1, const Point3& p2);
// A normal that POV-Ray reads back as zero from its "%8.5f" text: it warns of each and puts
// <1, 0, 0> in its place. Such a corner takes its face's own normal instead.
bool IsZeroAsWritten(const Point3& normal);
// Whether one of the object's normals (own or borrowed) is written as zero: most objects have
// none, and their faces need no look at it.
bool HasZeroNormals(const ObjectBuffers& buffers);
// Whether a face with normals at every corner names such a normal at one of them.
bool HasZeroNormal(const ObjectBuffers& buffers, const Face& face);
// The geometric normal of a face whose vertices are valid.
Point3 FaceNormal(const ObjectBuffers& buffers, const Face& face);

// Per material of the table (indexed as TableMaterial gives them): 1 when its faces take the
// colours of their vertices (a placeholder, in a file with vertex colours). Empty when no face
// of the object can: the writers then pass over the test.
std::vector<char> PaintedMaterials(const ObjectBuffers& buffers, const MaterialTable& table);
// The colour numbers of the face's corners, when it takes its vertices' colours: its written
// material is painted and one of its corners has a colour (the others are white, 0).
bool FaceColours(const ObjectBuffers& buffers, const std::vector<char>& painted, std::int32_t material,
                 const Face& face, std::uint32_t (&colours)[3]);
// The declared name of colour number k's texture, "vc%u_texture", written at at; returns its end.
char* PutColourTextureName(char* at, std::uint32_t k);
// The longest such name.
constexpr std::size_t LongestColourTextureName = 2 + 10 + 8;
