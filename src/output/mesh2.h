#pragma once
// One finished object as a mesh2 with vertex, normal and UV lists, for UV-mapped textures.
#include <memory>
#include <string>

#include "geometry/smooth_normals.h"
#include "material/materials.h"
#include "mesh/object_buffers.h"
#include "output/text_out.h"
#include "output/mesh_faces.h"
#include "parallel/ordered_text.h"

// The same declaration added to text, whose pieces may still be made after the call: they read
// buffers and smooth, which keep holds alive (null when the caller finishes text before they go).
// With WriterNotes::None it says nothing of the faces left out. An object with no face to write
// is declared as an empty union only with declareEmpty; returns whether it was declared.
bool AppendMesh2Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                       const MaterialTable& table, const SmoothNormals& smooth,
                       const std::shared_ptr<const void>& keep, WriterNotes notes = WriterNotes::All,
                       bool declareEmpty = true);
