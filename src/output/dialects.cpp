/*
 * Keeps one constant row of function pointers and settings for each output dialect and hands out a
 * reference to the row asked for.
 */
#include "output/dialects.h"

#include "output/mesh2.h"
#include "output/pov3_mesh.h"
#include "output/texture_include.h"

namespace {
// A mesh2 object's only note is the one on its faces left out.
void SayMesh2Notes(const std::string& name, const ObjectBuffers& buffers, const MaterialTable&, bool,
                   const ObjectNotes& known)
{
    // A negative leftOut means not counted yet; only then are the faces gone through here.
    ReportLeftOutFaces(name, known.leftOut >= 0 ? known.leftOut : CountLeftOutFaces(buffers));
}

constexpr DialectWriters Pov3Writers{"POV-Ray 3", AppendPov3Object, SayPov3Notes, AppendPov3Texture, 224,
                                     false};
constexpr DialectWriters Mesh2Writers{"Megapov", AppendMesh2Object, SayMesh2Notes, AppendMesh2Texture, 96,
                                      true};
} // namespace

const DialectWriters& WritersOf(Dialect dialect)
{
    // Both rows have static storage, so callers may keep the reference.
    return dialect == Dialect::Mesh2 ? Mesh2Writers : Pov3Writers;
}
