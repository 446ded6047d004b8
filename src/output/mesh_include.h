#pragma once
// The frame of the mesh include ("%s.inc") around the object declarations: the include line of
// the texture include, the copied comments, the union of all objects and the bounds comment.
#include <string>
#include <string_view>

#include <cstdint>
#include <vector>

#include "mesh/points.h"
#include "obj/object_names.h"
#include "output/text_out.h"
#include "parallel/ordered_text.h"

// The first line, including textureInclude, and the empty line after it.
void WriteMeshIncludeHead(OutputFile& include, const std::string& textureInclude);
// A comment of the OBJ file, copied where the output stands: "// " and its text, after the
// pieces added before; line is storage for it, reused from comment to comment.
void AppendCommentCopy(OrderedText& include, std::string_view text, std::string& line);
// The union poser_object of the objects in slots 0 to groups.current that are declared (one
// object alone stands as itself when anyFaces: a union of one member makes POV-Ray warn), then the
// bounds comment.
void WriteMeshIncludeTail(OutputFile& include, const GroupNameTable& groups,
                          const std::vector<std::uint8_t>& declared, const Bounds& bounds, bool anyFaces);
