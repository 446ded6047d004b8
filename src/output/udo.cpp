#include "output/udo.h"

#include <charconv>

#include "obj/faces.h"

void WriteUdoHeader(OutputFile& udo, const std::string& base)
{
    udo.pending += "IncludeFile '";
    udo.pending += base;
    udo.pending += ".inc'\nName 'poser_object'\n\n";
}

void WriteUdoObject(OutputFile& udo, const std::string& name, const ObjectBuffers& buffers, Workers* workers)
{
    Workers none;
    OrderedText text(udo, workers != nullptr ? *workers : none);
    const TextGuard guard{text};
    AppendUdoVertices(text, name, buffers);
    AppendUdoEdges(text, name, buffers);
    FinishText(text);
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
            char* const at = NextInBatch(lines);
            lines.at = at + FormatColumns10_5(at, p.x, p.y, p.z);
        }
        FlushBatch(lines);
    });
}

namespace {
void AppendEdgeHead(std::string& out, const std::string& name, const ObjectBuffers& buffers)
{
    out += "\n[";
    out += name;
    out += ":Edges]\n";
    AppendInt(out, static_cast<std::int64_t>(buffers.edges.size()));
    out += '\n';
}

void AppendEdgeLines(std::string& out, const ObjectBuffers& buffers, std::int64_t begin, std::int64_t end)
{
    BatchedText lines(out);
    for (std::int64_t k = begin; k < end; ++k) {
        const Edge& edge = buffers.edges[static_cast<std::size_t>(k)];
        char* at = NextInBatch(lines);
        at = std::to_chars(at, at + 12, LocalVertex(buffers, edge.first)).ptr;
        *at++ = ' ';
        at = std::to_chars(at, at + 12, LocalVertex(buffers, edge.second)).ptr;
        *at++ = '\n';
        lines.at = at;
    }
    FlushBatch(lines);
}
} // namespace

void AppendUdoEdgesToFind(OrderedText& text, const std::string& name, ObjectBuffers& buffers,
                          const std::shared_ptr<const void>& keep)
{
    AppendTask(text, [keep, name, &buffers](PieceText& out) {
        RecordFaceEdges(buffers, 0);
        AppendEdgeHead(out.text, name, buffers);
        const auto count = static_cast<std::int64_t>(buffers.edges.size());
        // the list goes to the file as it is made once it may (with one thread, at once)
        for (std::int64_t begin = 0; begin < count; begin += ItemsPerPiece) {
            AppendEdgeLines(out.text, buffers, begin,
                            begin + ItemsPerPiece < count ? begin + ItemsPerPiece : count);
            if (out.text.size() >= FlushThreshold) Spill(out);
        }
    });
}

void AppendUdoEdges(OrderedText& text, const std::string& name, const ObjectBuffers& buffers)
{
    std::string head;
    AppendEdgeHead(head, name, buffers);
    AppendText(text, head);
    AppendRanges(text, static_cast<std::int64_t>(buffers.edges.size()),
                 [&buffers](std::int64_t begin, std::int64_t end, std::string& out) {
                     AppendEdgeLines(out, buffers, begin, end);
                 });
}
