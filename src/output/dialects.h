#pragma once
// The two dialects of the mesh include and the texture include: POV-Ray 3 meshes with flat
// textures, or mesh2 objects with UV-mapped image textures (-uv). Each is one row of writers,
// chosen once from the options; callers ask the row, never which dialect it is.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/smooth_normals.h"
#include "material/materials.h"
#include "mesh/object_buffers.h"
#include "output/mesh_faces.h"
#include "parallel/ordered_text.h"

enum class Dialect : std::uint8_t { Pov3Mesh, Mesh2 };

struct TextureOptions;

struct DialectWriters {
    const char* formatName; // in the console's "Exporting '%s' to %s format..." line
    // Adds the object's declaration to the mesh include's text (see AppendPov3Object); whether
    // it was declared.
    bool (*appendObject)(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                         const MaterialTable& table, const SmoothNormals& smooth,
                         const std::shared_ptr<const void>& keep, const DeclarationOptions& options);
    // Prints what appendObject would print of the object (counts: all its notes, else the faces
    // left out), before its text is made elsewhere; counts that known gives are not counted again.
    void (*sayObjectNotes)(const std::string& name, const ObjectBuffers& buffers, const MaterialTable& table,
                           bool counts, const ObjectNotes& known);
    // Appends the declaration of one material's texture ("#declare NAME_texture = ...") as the
    // options ask.
    void (*appendTexture)(std::string& out, const Material& material, const TextureOptions& options);
    std::size_t textPerFace; // about the bytes of mesh include text of one face
    bool mapsImages;         // the textures show the MTL's image maps, which are then reported
};

// The row of dialect's writers.
const DialectWriters& WritersOf(Dialect dialect);
