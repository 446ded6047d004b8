#pragma once
// One finished object as POV-Ray 3 meshes, one per material, in the mesh include.
#include <memory>
#include <string>

#include "material/materials.h"
#include "obj/object_buffers.h"
#include "obj/smooth_normals.h"
#include "output/text_out.h"
#include "output/written_faces.h"
#include "parallel/ordered_text.h"

// Writes the declaration of name; a face whose material lies outside the table goes into the mesh
// of material 0. With notes, prints the object's counts and the materials used on standard error.
// Faces that smooth gives normals become smooth triangles. The text is made by the workers when
// there are any.
void WritePov3Object(OutputFile& include, const std::string& name, const ObjectBuffers& buffers,
                     const MaterialTable& table, bool notes = true,
                     const SmoothNormals& smooth = NoSmoothNormals, Workers* workers = nullptr);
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
