#pragma once
// One finished object as a mesh2 with vertex, normal and UV lists, for UV-mapped textures.
#include <memory>
#include <string>

#include "material/materials.h"
#include "obj/object_buffers.h"
#include "obj/smooth_normals.h"
#include "output/text_out.h"
#include "output/written_faces.h"
#include "parallel/ordered_text.h"

// Writes the declaration of name into the mesh include; the texture list holds the materials
// that its faces use, in table order.
// Faces that smooth gives normals take them from the normal list. The lists are made by the
// workers when there are any.
void WriteMesh2Object(OutputFile& include, const std::string& name, const ObjectBuffers& buffers,
                      const MaterialTable& table, const SmoothNormals& smooth = NoSmoothNormals,
                      Workers* workers = nullptr);
// The same declaration added to text, whose pieces may still be made after the call: they read
// buffers and smooth, which keep holds alive (null when the caller finishes text before they go).
// With WriterNotes::None it says nothing of the faces left out. An object with no face to write
// is declared as an empty union only with declareEmpty; returns whether it was declared.
bool AppendMesh2Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                       const MaterialTable& table, const SmoothNormals& smooth,
                       const std::shared_ptr<const void>& keep, WriterNotes notes = WriterNotes::All,
                       bool declareEmpty = true);
