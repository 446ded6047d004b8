#include "output/udo.h"

#include <charconv>

void WriteUdoHeader(OutputFile& udo, const std::string& base)
{
    udo.pending += "IncludeFile '";
    udo.pending += base;
    udo.pending += ".inc'\nName 'poser_object'\n\n";
}

void WriteUdoObject(OutputFile& udo, const std::string& name, const ObjectBuffers& buffers)
{
    std::string& out = udo.pending;
    out += "\n[";
    out += name;
    out += ":Vertices]\n";
    const std::int64_t vertexCount = ObjectVertexCount(buffers);
    AppendInt(out, vertexCount);
    out += '\n';
    for (std::int64_t i = 0; i < vertexCount; ++i) {
        const Point3& p = ObjectVertex(buffers, static_cast<std::int32_t>(i));
        char line[3 * FixedBufferSize + 3]; // "%-10.5f %10.5f %10.5f\n", appended at once
        std::size_t length = FormatFixed(line, p.x, -10, 5);
        line[length++] = ' ';
        length += FormatFixed(line + length, p.y, 10, 5);
        line[length++] = ' ';
        length += FormatFixed(line + length, p.z, 10, 5);
        line[length++] = '\n';
        out.append(line, length);
        FlushIfFull(udo);
    }
    out += "\n[";
    out += name;
    out += ":Edges]\n";
    AppendInt(out, static_cast<std::int64_t>(buffers.edges.size()));
    out += '\n';
    for (const Edge& edge : buffers.edges) {
        char line[32];
        char* at = std::to_chars(line, line + 12, LocalVertex(buffers, edge.first)).ptr;
        *at++ = ' ';
        at = std::to_chars(at, at + 12, LocalVertex(buffers, edge.second)).ptr;
        *at++ = '\n';
        out.append(line, at);
        FlushIfFull(udo);
    }
}
