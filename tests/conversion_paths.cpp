/*
 * Drives the conversion's reading and writing from tests without files. OBJ text goes through
 * HandleObjText, where it is scanned and then handled against a ConversionState whose buffers
 * gather the object's records; HandleObjLines and HandleFace feed it. Once the faces are read, the
 * declaration functions pass those buffers to the writers, and TextOf collects what they append.
 * StartNextObject comes between two objects read into the same state.
 */
#include "conversion_paths.h"

#include "convert/statement_dispatch.h"
#include "mesh/object_edges.h"
#include "obj/statement_scan.h"
#include "output/mesh2.h"
#include "output/pov3_mesh.h"
#include "output/udo.h"
#include "parallel/ordered_text.h"

std::unique_ptr<ConversionState> NewTextState()
{
    auto state = std::make_unique<ConversionState>();
    state->options.quiet = true;
    return state;
}

void HandleObjText(ConversionState& state, std::string_view text)
{
    ScannedBlock block;
    block.text.assign(text.begin(), text.end());
    ScanBlock(block);
    HandleBlock(state, block);
}

void HandleObjLines(ConversionState& state, std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The line feed stays with its line, and a last line without one is taken whole: "v 0 0
        // 0\ng a" gives blocks of 8 and 3 characters.
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        HandleObjText(state, text.substr(0, length));
        text.remove_prefix(length);
    }
}

void HandleFace(ConversionState& state, const std::string& rest, std::int32_t material)
{
    // Set on the state, not for this face alone: the material is still current after the call.
    state.reading.currentMaterial = material;
    HandleObjText(state, "f " + rest + "\n");
}

void StartNextObject(ConversionState& state)
{
    ResetForNextObject(state.buffers);
    // ResetForNextObject gets the buffers alone, so this flag of the reader has to be cleared
    // here.
    state.reading.inFaces = false;
}

namespace {
// The text that append adds to an ordered text in memory, once every piece is made.
template <typename Append> std::string TextOf(Workers* workers, const Append& append)
{
    OutputFile out;
    out.inMemory = true;
    Workers none;
    // out and none are declared before text, which takes them by reference, so both are destroyed
    // after it.
    OrderedText text(out, workers != nullptr ? *workers : none);
    const TextGuard guard{text};
    append(text);
    FinishText(text);
    return out.pending;
}
} // namespace

std::string Pov3Declaration(const std::string& name, const ObjectBuffers& buffers, const MaterialTable& table,
                            WriterNotes notes, const SmoothNormals& smooth, Workers* workers)
{
    return TextOf(workers, [&](OrderedText& text) {
        AppendPov3Object(text, name, buffers, table, smooth, nullptr, DeclarationOptions{notes});
    });
}

std::string Mesh2Declaration(const std::string& name, const ObjectBuffers& buffers,
                             const MaterialTable& table, const SmoothNormals& smooth, Workers* workers)
{
    return TextOf(workers, [&](OrderedText& text) {
        AppendMesh2Object(text, name, buffers, table, smooth, nullptr, DeclarationOptions{});
    });
}

std::string UdoSections(const std::string& name, ObjectBuffers& buffers, Workers* workers)
{
    return TextOf(workers, [&](OrderedText& text) {
        AppendUdoVertices(text, name, buffers);
        AppendUdoEdgesToFind(text, name, buffers, nullptr);
    });
}
