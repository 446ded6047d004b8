/*
 * Writes the text that frames the object declarations in the mesh include. Head and tail go
 * straight into the file's pending text, while copied comments pass through the ordered text, so
 * that must be finished before the tail is written.
 */
#include "output/mesh_include.h"

void WriteMeshIncludeHead(OutputFile& include, const std::string& textureInclude)
{
    include.pending += "#include \"";
    AppendPovFileName(include.pending, textureInclude);
    include.pending += "\"\n\n";
}

void AppendCommentCopy(OrderedText& include, std::string_view text, std::string& line)
{
    line.assign("// ");
    line += text;
    line += '\n';
    AppendText(include, line);
}

void WriteMeshIncludeTail(OutputFile& include, const GroupNameTable& groups,
                          const std::vector<std::uint8_t>& declared, const Bounds& bounds, bool anyFaces)
{
    std::string& out = include.pending;
    std::vector<std::int32_t> members;
    // A slot past the end of declared counts as declared: with current 2 and declared {1, 0}, the
    // members are 0 and 2.
    for (std::int32_t slot = 0; slot <= groups.current; ++slot)
        if (static_cast<std::size_t>(slot) >= declared.size() ||
            declared[static_cast<std::size_t>(slot)] != 0)
            members.push_back(slot);
    // With no members the union branch still declares poser_object, which the scene file names.
    if (members.size() == 1 && anyFaces) {
        out += "\n#declare poser_object =\nobject { ";
        out += groups.names[static_cast<std::size_t>(members[0])];
        out += " }\n";
    } else {
        out += "\n#declare poser_object =\nunion {\n";
        for (const std::int32_t slot : members) {
            out += "    object { ";
            out += groups.names[static_cast<std::size_t>(slot)];
            out += " }\n";
            FlushIfFull(include);
        }
        out += "}\n";
    }
    out += "\n// max = <";
    const double values[6] = {bounds.max.x, bounds.max.y, bounds.max.z,
                              bounds.min.x, bounds.min.y, bounds.min.z};
    // The maximum comes first, so k = 3 closes it and opens the minimum.
    for (int k = 0; k < 6; ++k) {
        if (k == 3)
            out += ">, min = <";
        else if (k > 0)
            out += ", ";
        AppendFixed(out, values[k], 8, 3);
    }
    out += ">\n";
}
