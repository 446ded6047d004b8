#include "output/udo.h"

#include <charconv>

#include "mesh/object_edges.h"

void WriteUdoHeader(OutputFile& udo, const std::string& base)
{
    udo.pending += "IncludeFile '";
    udo.pending += base;
    udo.pending += ".inc'\nName 'poser_object'\n\n";
}

void AppendUdoVertices(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                       const std::shared_ptr<const void>& keep)
{
    std::string head = "\n[" + name + ":Vertices]\n";
    const std::int64_t vertexCount = ObjectVertexCount(buffers);
    AppendInt(head, vertexCount);
    head += '\n';
    AppendText(text, head);
    AppendRanges(text, vertexCount, [keep, &buffers](std::int64_t begin, std::int64_t end, std::string& out) {
        BatchedText lines(out);
        for (std::int64_t i = begin; i < end; ++i) {
            const Point3& p = ObjectVertex(buffers, static_cast<std::int32_t>(i));
            // Asked for anew on each line, because NextInBatch may flush and start again at the
            // front of the buffer.
            char* const at = NextInBatch(lines);
            lines.at = at + FormatColumns10_5(at, p.x, p.y, p.z);
        }
        // BatchedText does not flush itself when it goes, so without this the last lines would be
        // lost.
        FlushBatch(lines);
    });
}

namespace {
void AppendEdgeHead(std::string& out, const std::string& name, const ObjectBuffers& buffers)
{
    out += "\n[";
    out += name;
    out += ":Edges]\n";
    AppendInt(out, buffers.edgeCount);
    out += '\n';
}

// Appends the lines of up to ItemsPerPiece more edges of the walk; false once there are none.
bool AppendEdgeLines(std::string& out, const ObjectBuffers& buffers, EdgeWalk& walk)
{
    Edge edges[ItemsPerPiece];
    const std::size_t count = NextEdges(buffers, walk, edges, ItemsPerPiece);
    BatchedText lines(out);
    for (std::size_t k = 0; k < count; ++k) {
        char* at = NextInBatch(lines);
        at = std::to_chars(at, at + 12, LocalVertex(buffers, edges[k].first)).ptr;
        *at++ = ' ';
        at = std::to_chars(at, at + 12, LocalVertex(buffers, edges[k].second)).ptr;
        *at++ = '\n';
        lines.at = at;
    }
    FlushBatch(lines);
    // A last, partly filled round still returns true; the next call finds no edges, appends
    // nothing and ends the caller's loop.
    return count > 0;
}
} // namespace

void AppendUdoEdgesToFind(OrderedText& text, const std::string& name, ObjectBuffers& buffers,
                          const std::shared_ptr<const void>& keep)
{
    AppendTask(text, [keep, name, &buffers](PieceText& out) {
        RecordFaceEdges(buffers, 0);
        AppendEdgeHead(out.text, name, buffers);
        // the list goes to the file as it is made once it may (with one thread, at once)
        EdgeWalk walk;
        while (AppendEdgeLines(out.text, buffers, walk))
            if (out.text.size() >= FlushThreshold) WriteIfFront(out);
    });
}

void AppendUdoEdges(OrderedText& text, const std::string& name, const ObjectBuffers& buffers)
{
    // the edges come in the order of the faces that met them, so one walk lists them all
    std::string lines;
    AppendEdgeHead(lines, name, buffers);
    EdgeWalk walk;
    while (AppendEdgeLines(lines, buffers, walk)) {
        if (lines.size() < FlushThreshold) continue;
        AppendText(text, lines);
        lines.clear();
    }
    // The rest below the threshold, which is the head alone for an object without edges.
    AppendText(text, lines);
}
