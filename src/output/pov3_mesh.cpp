#include "output/pov3_mesh.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
    block.text.reserve(static_cast<std::size_t>(end - begin) * 32); // "<x, y, z>" of the usual sizes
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
        CopyShortText(at, text.data(), text.size());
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

// Faces per range of the face passes that the workers share.
constexpr std::size_t FacesPerRange = 16384;

std::int64_t FaceRanges(const ObjectBuffers& buffers)
{
    return static_cast<std::int64_t>((buffers.faces.size() + FacesPerRange - 1) / FacesPerRange);
}

std::size_t MaterialSlots(const MaterialTable& table)
{
    return table.entries.empty() ? 1 : table.entries.size();
}

void SayObjectCounts(const std::string& name, const ObjectBuffers& buffers)
{
    std::fprintf(stderr,
                 "\nPrinting object %s: %lld faces, %lld groupverts, %lld groupnorms, %lld texcoords\n",
                 name.c_str(), static_cast<long long>(buffers.faces.size()),
                 static_cast<long long>(ObjectVertexCount(buffers)),
                 static_cast<long long>(ObjectNormalCount(buffers)),
                 static_cast<long long>(ObjectTexCoordCount(buffers)));
}

UsedMaterials FindUsedMaterials(const ObjectBuffers& buffers, std::size_t tableSize, bool notes,
                                Workers& workers)
{
    UsedMaterials used;
    used.tableSize = tableSize;
    std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(FaceRanges(buffers)));
    RunAll(workers, FaceRanges(buffers), [&](std::int64_t r) {
        std::vector<std::int32_t>& list = lists[static_cast<std::size_t>(r)];
        const std::size_t end =
            std::min(buffers.faces.size(), static_cast<std::size_t>(r + 1) * FacesPerRange);
        for (std::size_t f = static_cast<std::size_t>(r) * FacesPerRange; f < end; ++f)
            NoteMaterial(list, WrittenMaterial(buffers.faces[f], tableSize));
        SettleMaterials(list);
    });
    for (const std::vector<std::int32_t>& list : lists)
        used.materials.insert(used.materials.end(), list.begin(), list.end());
    SettleMaterials(used.materials);
    if (notes) std::fprintf(stderr, "Textures used: %d\n", static_cast<int>(used.materials.size()));
    return used;
}

std::size_t PlaceOfFace(const UsedMaterials& used, const Face& face)
{
    return PlaceOfMaterial(used.materials, WrittenMaterial(face, used.tableSize));
}

MaterialGroups GroupKeptFaces(const ObjectBuffers& buffers, const UsedMaterials& used,
                              const std::string& name, bool leftOutNote, Workers& workers)
{
    constexpr std::uint32_t LeftOut = UINT32_MAX;
    const std::size_t places = used.materials.size();
    const auto ranges = static_cast<std::size_t>(FaceRanges(buffers));
    std::vector<std::uint32_t> placeOf(buffers.faces.size());
    // per range and place: faces, and whether one of them is a proper triangle
    std::vector<std::int64_t> counts(ranges * places, 0);
    std::vector<char> proper(ranges * places, 0);
    std::vector<std::int64_t> leftOut(ranges, 0);
    RunAll(workers, static_cast<std::int64_t>(ranges), [&](std::int64_t range) {
        const auto r = static_cast<std::size_t>(range);
        const std::size_t end = std::min(buffers.faces.size(), (r + 1) * FacesPerRange);
        for (std::size_t f = r * FacesPerRange; f < end; ++f) {
            const Face& face = buffers.faces[f];
            if (!HasValidVertices(buffers, face)) {
                placeOf[f] = LeftOut;
                ++leftOut[r];
                continue;
            }
            const std::size_t m = PlaceOfFace(used, face);
            placeOf[f] = static_cast<std::uint32_t>(m);
            ++counts[r * places + m];
            if (proper[r * places + m]) continue;
            // the coordinates that POV-Ray reads back from the text we write
            const auto corner = [&](int k) {
                const Point3& p = ObjectVertex(buffers, LocalVertex(buffers, face.corners[k].vertex));
                return Point3{FixedValueAsRead(p.x, 5), FixedValueAsRead(p.y, 5), FixedValueAsRead(p.z, 5)};
            };
            proper[r * places + m] = !IsDegenerate(corner(0), corner(1), corner(2));
        }
    });
    std::int64_t allLeftOut = 0;
    for (const std::int64_t count : leftOut) allLeftOut += count;
    if (leftOutNote) ReportLeftOutFaces(name, allLeftOut);
    MaterialGroups groups;
    groups.start.assign(places + 1, 0);
    std::vector<char> hasProper(places, 0);
    for (std::size_t m = 0; m < places; ++m) {
        std::int64_t total = 0;
        for (std::size_t r = 0; r < ranges; ++r) {
            total += counts[r * places + m];
            hasProper[m] = hasProper[m] || proper[r * places + m];
        }
        groups.start[m + 1] = hasProper[m] ? total : 0;
        groups.meshes += groups.start[m + 1] > 0;
        groups.start[m + 1] += groups.start[m];
    }
    // where each range's faces of each place go: after those of the earlier ranges
    std::vector<std::int64_t>& fill = counts;
    for (std::size_t m = 0; m < places; ++m) {
        std::int64_t at = groups.start[m];
        for (std::size_t r = 0; r < ranges; ++r) {
            const std::int64_t count = fill[r * places + m];
            fill[r * places + m] = at;
            at += count;
        }
    }
    groups.faces.resize(static_cast<std::size_t>(groups.start.back()));
    RunAll(workers, static_cast<std::int64_t>(ranges), [&](std::int64_t range) {
        const auto r = static_cast<std::size_t>(range);
        const std::size_t end = std::min(buffers.faces.size(), (r + 1) * FacesPerRange);
        for (std::size_t f = r * FacesPerRange; f < end; ++f) {
            const std::uint32_t m = placeOf[f];
            if (m == LeftOut || !hasProper[m]) continue;
            groups.faces[static_cast<std::size_t>(fill[r * places + m]++)] = static_cast<std::uint32_t>(f);
        }
    });
    return groups;
}
} // namespace

void WritePov3Object(OutputFile& include, const std::string& name, const ObjectBuffers& buffers,
                     const MaterialTable& table, bool notes, const SmoothNormals& smooth, Workers* workers)
{
    Workers none;
    OrderedText text(include, workers != nullptr ? *workers : none);
    const TextGuard guard{text};
    AppendPov3Object(text, name, buffers, table, notes ? WriterNotes::All : WriterNotes::LeftOutOnly, smooth,
                     nullptr);
    FinishText(text);
}

namespace {
// What the pieces of one object's meshes read, kept until the last of them is made.
struct Pov3Pieces {
    MaterialGroups groups;
    RecordTexts records;
};
} // namespace

void AppendPov3Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                      const MaterialTable& table, WriterNotes notes, const SmoothNormals& smooth,
                      const std::shared_ptr<const void>& keep)
{
    const bool all = notes == WriterNotes::All;
    if (all) SayObjectCounts(name, buffers);
    const UsedMaterials used = FindUsedMaterials(buffers, MaterialSlots(table), all, *text.workers);
    const auto pieces = std::make_shared<Pov3Pieces>();
    pieces->groups = GroupKeptFaces(buffers, used, name, notes != WriterNotes::None, *text.workers);
    const MaterialGroups& groups = pieces->groups;
    std::string head = "\n#declare " + name + " =\n";
    if (groups.meshes == 0) { // POV-Ray refuses a mesh without triangles
        AppendText(text, head + "union {\n}\n\n");
        return;
    }
    pieces->records = FormatRecords(buffers, smooth, *text.workers);
    const bool inUnion = groups.meshes > 1;
    if (inUnion) head += "union {\n";
    AppendText(text, head);
    for (std::size_t place = 0; place < used.materials.size(); ++place) {
        const auto m = static_cast<std::size_t>(used.materials[place]);
        const std::int64_t first = groups.start[place];
        if (first == groups.start[place + 1]) continue;
        AppendText(text, inUnion ? "    mesh {\n" : "mesh {\n");
        AppendRanges(text, groups.start[place + 1] - first,
                     [pieces, keep, &buffers, &smooth, first, inUnion](std::int64_t begin, std::int64_t end,
                                                                       std::string& lines) {
                         for (std::int64_t k = first + begin; k < first + end; ++k)
                             AppendTriangle(lines, buffers, pieces->groups.faces[static_cast<std::size_t>(k)],
                                            pieces->records.vertices, pieces->records.normals, smooth,
                                            inUnion);
                     });
        std::string tail = inUnion ? "\n        texture { " : "\n    texture { ";
        if (m < table.entries.size()) tail += table.entries[m].name;
        tail += inUnion ? "_texture }\n    }\n" : "_texture }\n";
        AppendText(text, tail);
    }
    AppendText(text, "}\n\n");
}

void SayPov3Notes(const std::string& name, const ObjectBuffers& buffers, const MaterialTable& table,
                  bool notes, const ObjectNotes& known)
{
    if (notes) {
        SayObjectCounts(name, buffers);
        if (known.materials >= 0) {
            std::fprintf(stderr, "Textures used: %d\n", static_cast<int>(known.materials));
        } else {
            Workers none;
            FindUsedMaterials(buffers, MaterialSlots(table), true, none);
        }
    }
    ReportLeftOutFaces(name, known.leftOut >= 0 ? known.leftOut : CountLeftOutFaces(buffers));
}
