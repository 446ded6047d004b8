#pragma once
// The conversion's own paths, driven from tests: OBJ text read as the conversion reads a block
// of its file, and finished objects declared by the writers the conversion calls.
#include <memory>
#include <string>
#include <string_view>

#include "convert/conversion_threads.h"
#include "convert/convert_file.h"
#include "geometry/smooth_normals.h"
#include "output/mesh_faces.h"
#include "parallel/workers.h"

// A conversion's state with nothing open and no workers, quiet, ready for HandleObjText.
std::unique_ptr<ConversionState> NewTextState();
// Reads text as one block of the OBJ file: scanned (ScanBlock), then handled statement by
// statement against state (HandleBlock), runs taken whole where the conversion takes them. The
// text may not end the object being read (a v, g or s after its faces): with no mesh include,
// there is no writer to hand it to.
void HandleObjText(ConversionState& state, std::string_view text);
// The same, each line a block of its own.
void HandleObjLines(ConversionState& state, std::string_view text);
// The faces of a statement "f rest" with material, as HandleObjText reads it.
void HandleFace(ConversionState& state, const std::string& rest, std::int32_t material = 0);
// Ends the object being read without writing it: the next records belong to the next object.
void StartNextObject(ConversionState& state);

// The object's declaration in the mesh include, as the conversion appends it (AppendPov3Object,
// AppendMesh2Object) to a text in memory, made by workers when there are any.
std::string Pov3Declaration(const std::string& name, const ObjectBuffers& buffers, const MaterialTable& table,
                            WriterNotes notes = WriterNotes::All,
                            const SmoothNormals& smooth = NoSmoothNormals, Workers* workers = nullptr);
std::string Mesh2Declaration(const std::string& name, const ObjectBuffers& buffers,
                             const MaterialTable& table, const SmoothNormals& smooth = NoSmoothNormals,
                             Workers* workers = nullptr);
// The object's vertex and edge sections of the UDO file, its edges found first (as the
// conversion finds them, once the object's faces are all read).
std::string UdoSections(const std::string& name, ObjectBuffers& buffers, Workers* workers = nullptr);
