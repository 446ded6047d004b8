#include "output/pov3_mesh.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "obj/faces.h"
#include "output/written_faces.h"

namespace {
// Every record's "<x, y, z>" text, formatted once per object however many faces use it; in
// blocks of ItemsPerPiece records, made side by side.
struct VectorTextBlock {
    std::string text;
    std::vector<std::uint32_t> offsets; // record i of the block spans offsets[i] .. offsets[i + 1]
};
struct VectorTexts {
    std::vector<VectorTextBlock> blocks;
};

std::string_view TextOf(const VectorTexts& texts, std::int32_t local)
{
    const auto at = static_cast<std::uint64_t>(local);
    const VectorTextBlock& block = texts.blocks[at / ItemsPerPiece];
    const auto i = static_cast<std::size_t>(at % ItemsPerPiece);
    return std::string_view(block.text).substr(block.offsets[i], block.offsets[i + 1] - block.offsets[i]);
}

// The records' texts: vertices then normals (the object's own, then the smooth ones computed for
// it), all blocks made side by side.
struct RecordTexts {
    VectorTexts vertices;
    VectorTexts normals;
};

template <typename Record>
void FormatBlock(VectorTextBlock& block, std::int64_t begin, std::int64_t end, const Record& record)
{
    block.offsets.reserve(static_cast<std::size_t>(end - begin + 1));
    block.offsets.push_back(0);
    for (std::int64_t i = begin; i < end; ++i) {
        const Point3& p = record(i);
        AppendVector8_5(block.text, p.x, p.y, p.z);
        block.offsets.push_back(static_cast<std::uint32_t>(block.text.size()));
    }
}

RecordTexts FormatRecords(const ObjectBuffers& buffers, const SmoothNormals& computed, Workers& workers)
{
    RecordTexts texts;
    const std::int64_t vertexCount = ObjectVertexCount(buffers);
    const std::int64_t own = ObjectNormalCount(buffers);
    const std::int64_t normalCount = own + static_cast<std::int64_t>(computed.normals.size());
    const auto blocksOf = [](std::int64_t count) { return (count + ItemsPerPiece - 1) / ItemsPerPiece; };
    texts.vertices.blocks.resize(static_cast<std::size_t>(blocksOf(vertexCount)));
    texts.normals.blocks.resize(static_cast<std::size_t>(blocksOf(normalCount)));
    const auto vertexBlocks = static_cast<std::int64_t>(texts.vertices.blocks.size());
    RunAll(workers, vertexBlocks + static_cast<std::int64_t>(texts.normals.blocks.size()),
           [&](std::int64_t b) {
               const bool vertices = b < vertexBlocks;
               const std::int64_t k = vertices ? b : b - vertexBlocks;
               const std::int64_t count = vertices ? vertexCount : normalCount;
               const std::int64_t begin = k * ItemsPerPiece;
               const std::int64_t end = begin + ItemsPerPiece < count ? begin + ItemsPerPiece : count;
               if (vertices) {
                   FormatBlock(texts.vertices.blocks[static_cast<std::size_t>(k)], begin, end,
                               [&buffers](std::int64_t i) -> const Point3& {
                                   return ObjectVertex(buffers, static_cast<std::int32_t>(i));
                               });
               } else {
                   FormatBlock(texts.normals.blocks[static_cast<std::size_t>(k)], begin, end,
                               [&buffers, &computed, own](std::int64_t i) -> const Point3& {
                                   return i < own ? ObjectNormal(buffers, static_cast<std::int32_t>(i))
                                                  : computed.normals[static_cast<std::size_t>(i - own)];
                               });
               }
           });
    return texts;
}

void AppendTriangle(std::string& out, const ObjectBuffers& buffers, std::size_t f,
                    const VectorTexts& vertices, const VectorTexts& normals, const SmoothNormals& computed,
                    bool inUnion)
{
    const Face& face = buffers.faces[f];
    const bool own = HasAllNormals(face);
    const bool smooth = own || HasSmoothNormals(computed, f);
    const auto ownCount = static_cast<std::int32_t>(ObjectNormalCount(buffers));
    std::string_view parts[6];
    std::size_t length = 0;
    for (int k = 0; k < 3; ++k) {
        parts[2 * k] = TextOf(vertices, LocalVertex(buffers, face.corners[k].vertex));
        if (smooth) {
            parts[2 * k + 1] =
                TextOf(normals, own ? LocalNormal(buffers, face.corners[k].normal)
                                    : ownCount + computed.cornerNormal[3 * f + static_cast<std::size_t>(k)]);
        }
        length += parts[2 * k].size() + parts[2 * k + 1].size();
    }
    // the whole line sized at once and copied in: appending its dozen pieces one by one costs more
    const std::string_view indent = inUnion ? "    " : "";
    const std::string_view head = smooth ? "    smooth_triangle { " : "    triangle { ";
    const std::string_view tail = " }\n";
    const std::size_t separators = smooth ? 5 : 2;
    const std::size_t start = out.size();
    out.resize(start + indent.size() + head.size() + length + 2 * separators + tail.size());
    char* at = out.data() + start;
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    put(indent);
    put(head);
    for (int k = 0; k < 6; ++k) {
        if (parts[k].empty()) continue;
        if (k > 0) put(", ");
        put(parts[k]);
    }
    put(tail);
}

// The faces to write, grouped by material: group m is faces[start[m]] up to faces[start[m + 1]],
// in stored order. POV-Ray drops a degenerate triangle by itself but refuses a mesh left without
// any, so a material's mesh is written, degenerate triangles and all, when it has one proper
// triangle, and left out otherwise. One counting pass keeps the writer linear.
struct MaterialGroups {
    std::vector<std::int64_t> start;
    std::vector<std::uint32_t> faces;
    int meshes = 0; // groups that are not empty
};

// The materials that the object's faces use, in table order (a file without materials has one
// slot all the same): the work per object follows its faces, never the size of the whole table.
struct UsedMaterials {
    std::vector<std::int32_t> materials;
    std::size_t tableSize = 1;
};

UsedMaterials FindUsedMaterials(const ObjectBuffers& buffers, std::size_t tableSize, bool notes)
{
    UsedMaterials used;
    used.tableSize = tableSize;
    for (const Face& face : buffers.faces) NoteMaterial(used.materials, WrittenMaterial(face, tableSize));
    SettleMaterials(used.materials);
    if (notes) std::fprintf(stderr, "Textures used: %d\n", static_cast<int>(used.materials.size()));
    return used;
}

std::size_t PlaceOfFace(const UsedMaterials& used, const Face& face)
{
    return PlaceOfMaterial(used.materials, WrittenMaterial(face, used.tableSize));
}

MaterialGroups GroupKeptFaces(const ObjectBuffers& buffers, const UsedMaterials& used,
                              const std::string& name)
{
    const std::size_t places = used.materials.size();
    MaterialGroups groups;
    groups.start.assign(places + 1, 0);
    std::vector<char> valid(buffers.faces.size(), 0);
    std::vector<char> hasProper(places, 0);
    std::int64_t leftOut = 0;
    for (std::size_t f = 0; f < buffers.faces.size(); ++f) {
        const Face& face = buffers.faces[f];
        if (!HasValidVertices(buffers, face)) {
            ++leftOut;
            continue;
        }
        valid[f] = 1;
        const std::size_t m = PlaceOfFace(used, face);
        ++groups.start[m + 1];
        if (hasProper[m]) continue;
        // the coordinates that POV-Ray reads back from the text we write
        const auto corner = [&](int k) {
            const Point3& p = ObjectVertex(buffers, LocalVertex(buffers, face.corners[k].vertex));
            return Point3{FixedValueAsRead(p.x, 5), FixedValueAsRead(p.y, 5), FixedValueAsRead(p.z, 5)};
        };
        hasProper[m] = !IsDegenerate(corner(0), corner(1), corner(2));
    }
    ReportLeftOutFaces(name, leftOut);
    for (std::size_t m = 0; m < places; ++m) {
        if (!hasProper[m]) groups.start[m + 1] = 0;
        groups.meshes += groups.start[m + 1] > 0;
        groups.start[m + 1] += groups.start[m];
    }
    groups.faces.resize(static_cast<std::size_t>(groups.start.back()));
    std::vector<std::int64_t> fill(groups.start.begin(), groups.start.end() - 1);
    for (std::size_t f = 0; f < buffers.faces.size(); ++f) {
        if (!valid[f]) continue;
        const std::size_t m = PlaceOfFace(used, buffers.faces[f]);
        if (!hasProper[m]) continue;
        groups.faces[static_cast<std::size_t>(fill[m]++)] = static_cast<std::uint32_t>(f);
    }
    return groups;
}
} // namespace

void WritePov3Object(OutputFile& include, const std::string& name, const ObjectBuffers& buffers,
                     const MaterialTable& table, bool notes, const SmoothNormals& smooth, Workers* workers)
{
    if (notes)
        std::fprintf(stderr,
                     "\nPrinting object %s: %lld faces, %lld groupverts, %lld groupnorms, %lld texcoords\n",
                     name.c_str(), static_cast<long long>(buffers.faces.size()),
                     static_cast<long long>(ObjectVertexCount(buffers)),
                     static_cast<long long>(ObjectNormalCount(buffers)),
                     static_cast<long long>(ObjectTexCoordCount(buffers)));
    Workers none;
    Workers& pool = workers != nullptr ? *workers : none;
    const UsedMaterials used =
        FindUsedMaterials(buffers, table.entries.empty() ? 1 : table.entries.size(), notes);
    const MaterialGroups groups = GroupKeptFaces(buffers, used, name);

    std::string& out = include.pending;
    out += "\n#declare ";
    out += name;
    out += " =\n";
    if (groups.meshes == 0) { // POV-Ray refuses a mesh without triangles
        out += "union {\n}\n\n";
        FlushIfFull(include);
        return;
    }
    const RecordTexts records = FormatRecords(buffers, smooth, pool);
    const VectorTexts& vertices = records.vertices;
    const VectorTexts& normals = records.normals;
    OrderedText text(include, pool);
    const TextGuard guard{text};
    const bool inUnion = groups.meshes > 1;
    if (inUnion) AppendText(text, "union {\n");
    for (std::size_t place = 0; place < used.materials.size(); ++place) {
        const auto m = static_cast<std::size_t>(used.materials[place]);
        const std::int64_t first = groups.start[place];
        if (first == groups.start[place + 1]) continue;
        AppendText(text, inUnion ? "    mesh {\n" : "mesh {\n");
        AppendRanges(text, groups.start[place + 1] - first,
                     [&, first, inUnion](std::int64_t begin, std::int64_t end, std::string& lines) {
                         for (std::int64_t k = first + begin; k < first + end; ++k)
                             AppendTriangle(lines, buffers, groups.faces[static_cast<std::size_t>(k)],
                                            vertices, normals, smooth, inUnion);
                     });
        std::string tail = inUnion ? "\n        texture { " : "\n    texture { ";
        if (m < table.entries.size()) tail += table.entries[m].name;
        tail += inUnion ? "_texture }\n    }\n" : "_texture }\n";
        AppendText(text, tail);
    }
    AppendText(text, "}\n\n");
    FinishText(text);
}
