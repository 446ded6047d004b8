#pragma once
// One finished object as POV-Ray 3 meshes, one per material, in the mesh include.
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
// One mesh per material; a face whose material lies outside the table goes into the mesh of
// material 0, and faces that smooth gives normals become smooth triangles. With WriterNotes::All
// it prints the object's counts and the materials used on standard error. Returns whether the
// object was declared.
bool AppendPov3Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                      const MaterialTable& table, const SmoothNormals& smooth,
                      const std::shared_ptr<const void>& keep, const DeclarationOptions& options);
// Prints the notes that writing the object prints (notes: all of them, else the faces left out)
// without writing it, on this thread alone; counts that known gives are not counted again.
void SayPov3Notes(const std::string& name, const ObjectBuffers& buffers, const MaterialTable& table,
                  bool notes, const ObjectNotes& known = {});
