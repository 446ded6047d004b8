#pragma once
// One finished object as POV-Ray 3 meshes, one per material, in the mesh include.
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
// An object with no triangle to write is declared as an empty union only with declareEmpty;
// returns whether it was declared.
bool AppendPov3Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                      const MaterialTable& table, WriterNotes notes, const SmoothNormals& smooth,
                      const std::shared_ptr<const void>& keep, bool declareEmpty = true);
// Prints the notes that writing the object prints (notes: all of them, else the faces left out)
// without writing it, on this thread alone; counts that known gives are not counted again.
void SayPov3Notes(const std::string& name, const ObjectBuffers& buffers, const MaterialTable& table,
                  bool notes, const ObjectNotes& known = {});
