#pragma once
// One finished object as a mesh2 with vertex, normal and UV lists, for UV-mapped textures.
#include <memory>
#include <string>

#include "geometry/smooth_normals.h"
#include "material/materials.h"
#include "mesh/object_buffers.h"
#include "output/mesh_faces.h"
#include "output/text_out.h"
#include "parallel/ordered_text.h"

// Adds the declaration of name to text, whose pieces may still be made after the call: they read
// buffers and smooth, which keep holds alive (null when the caller finishes text before they go).
// The texture list holds the materials that its faces use, in table order; faces that smooth
// gives normals take them from the normal list. Its one note is on the faces left out (none with
// WriterNotes::None). Returns whether the object was declared.
bool AppendMesh2Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                       const MaterialTable& table, const SmoothNormals& smooth,
                       const std::shared_ptr<const void>& keep, const DeclarationOptions& options);
