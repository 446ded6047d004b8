#include "output/udo.h"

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
        AppendFixed(out, p.x, -10, 5);
        out += ' ';
        AppendFixed(out, p.y, 10, 5);
        out += ' ';
        AppendFixed(out, p.z, 10, 5);
        out += '\n';
        FlushIfFull(udo);
    }
    out += "\n[";
    out += name;
    out += ":Edges]\n";
    AppendInt(out, static_cast<std::int64_t>(buffers.edges.size()));
    out += '\n';
    for (const Edge& edge : buffers.edges) {
        AppendInt(out, LocalVertex(buffers, edge.first));
        out += ' ';
        AppendInt(out, LocalVertex(buffers, edge.second));
        out += '\n';
        FlushIfFull(udo);
    }
}
