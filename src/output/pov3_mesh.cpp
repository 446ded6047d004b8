#include "output/pov3_mesh.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "output/mesh_faces.h"

namespace {
// The "<x, y, z>" texts of recently written records, by object-local index: nearby faces mostly
// name the same records, so each is formatted about once per run of faces, and no text is kept for
// every record of the object. A slot is valid for one object only (its generation); a text too
// long for a slot is formatted again each time.
constexpr std::size_t TextCacheSlots = 4096;
constexpr std::size_t CachedTextRoom = 43;
struct CachedText {
    std::uint64_t key = 0; // generation << 32 | index; generation 0 is never used
    std::uint8_t length = 0;
    char text[CachedTextRoom];
};
struct RecordTextCache {
    CachedText vertices[TextCacheSlots];
    CachedText normals[TextCacheSlots];
};

// Each thread's own cache, made when it first writes triangles.
RecordTextCache& ThreadTextCache()
{
    thread_local std::unique_ptr<RecordTextCache> cache;
    if (!cache) cache = std::make_unique<RecordTextCache>();
    return *cache;
}

std::atomic<std::uint32_t> lastGeneration{0};

// A new generation for an object's texts (0 is skipped when the count wraps).
std::uint32_t NewTextGeneration()
{
    std::uint32_t generation = lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    while (generation == 0) generation = lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    return generation;
}

// Writes the text of record index at at (which has room for VectorBufferSize characters) and
// returns its end.
template <typename Record>
char* PutRecordText(char* at, CachedText* slots, std::uint32_t generation, std::int32_t index,
                    const Record& record)
{
    const std::uint64_t key = std::uint64_t{generation} << 32 | static_cast<std::uint32_t>(index);
    CachedText& slot = slots[static_cast<std::uint32_t>(index) & (TextCacheSlots - 1)];
    if (slot.key == key) {
        CopyShortText(at, slot.text, slot.length);
        return at + slot.length;
    }
    const Point3& p = record(index);
    const std::size_t length = FormatVector8_5(at, p.x, p.y, p.z);
    if (length <= CachedTextRoom) {
        std::memcpy(slot.text, at, length);
        slot.length = static_cast<std::uint8_t>(length);
        slot.key = key;
    }
    return at + length;
}

// The longest triangle line: indent, head, six vectors, five separators, the texture list of
// vertex colours, tail.
constexpr std::size_t LongestTriangleLine =
    4 + 22 + 6 * VectorBufferSize + 5 * 2 + 16 + 3 * (LongestColourTextureName + 1) + 2 + 3;
static_assert(LongestTriangleLine <= sizeof(BatchedText::buffer));

// The faces to write, grouped by material: group m is places start[m] up to start[m + 1] of faces,
// in stored order. POV-Ray drops a degenerate triangle by itself but refuses a mesh left without
// any, so a material's mesh is written, degenerate triangles and all, when it has one proper
// triangle, and left out otherwise. One counting pass keeps the writer linear.
struct MaterialGroups {
    std::vector<std::int64_t> start;
    FaceSelection faces; // all of them when every face is written, in one group
    int meshes = 0;      // groups that are not empty
};

// What the pieces of one object's meshes read, kept until the last of them is made.
struct Pov3Pieces {
    MaterialGroups groups;
    std::uint32_t generation = 0; // of the record texts cached for the object
    bool zeroNormals = false;     // a normal of the object is written as zero
    std::vector<char> painted;    // materials whose faces take their vertices' colours
    std::size_t tableSize = 1;
};

void AppendTriangle(BatchedText& batch, const ObjectBuffers& buffers, std::size_t f,
                    const SmoothNormals& computed, bool inUnion, RecordTextCache& cache,
                    const Pov3Pieces& pieces)
{
    const std::uint32_t generation = pieces.generation;
    const bool zeroNormals = pieces.zeroNormals;
    const Face& face = FaceAt(buffers.faces, f);
    const bool own = HasAllNormals(face);
    const bool smooth = own || HasSmoothNormals(computed, f);
    const auto ownCount = static_cast<std::int32_t>(ObjectNormalCount(buffers));
    char* at = NextInBatch(batch, LongestTriangleLine);
    const auto put = [&at](std::string_view text) {
        CopyShortText(at, text.data(), text.size());
        at += text.size();
    };
    if (inUnion) put("    ");
    put(smooth ? "    smooth_triangle { " : "    triangle { ");
    const auto vertex = [&buffers](std::int32_t local) -> const Point3& {
        return ObjectVertex(buffers, local);
    };
    const auto normal = [&buffers, &computed, ownCount](std::int32_t local) -> const Point3& {
        return local < ownCount ? ObjectNormal(buffers, local)
                                : computed.normals[static_cast<std::size_t>(local - ownCount)];
    };
    for (int k = 0; k < 3; ++k) {
        if (k > 0) put(", ");
        at = PutRecordText(at, cache.vertices, generation, LocalVertex(buffers, face.corners[k].vertex),
                           vertex);
        if (smooth) {
            put(", ");
            const std::int32_t local =
                own ? LocalNormal(buffers, face.corners[k].normal)
                    : ownCount + computed.cornerNormal[3 * f + static_cast<std::size_t>(k)];
            if (own && zeroNormals && IsZeroAsWritten(normal(local))) {
                // a zero normal is no direction: the corner takes its face's own
                const Point3 n = FaceNormal(buffers, face);
                at += FormatVector8_5(at, n.x, n.y, n.z);
            } else {
                at = PutRecordText(at, cache.normals, generation, local, normal);
            }
        }
    }
    std::uint32_t colours[3];
    if (!pieces.painted.empty() &&
        FaceColours(buffers, pieces.painted, TableMaterial(face, pieces.tableSize), face, colours)) {
        // each corner its own colour, which POV-Ray blends across the triangle
        put(" texture_list {");
        for (const std::uint32_t colour : colours) {
            *at++ = ' ';
            at = PutColourTextureName(at, colour);
        }
        put(" }");
    }
    put(" }\n");
    batch.at = at;
}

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
    return static_cast<std::int64_t>((FaceCount(buffers.faces) + FacesPerRange - 1) / FacesPerRange);
}

std::size_t MaterialSlots(const MaterialTable& table)
{
    return table.entries.empty() ? 1 : table.entries.size();
}

void SayObjectCounts(const std::string& name, const ObjectBuffers& buffers)
{
    std::fprintf(stderr,
                 "\nPrinting object %s: %lld faces, %lld groupverts, %lld groupnorms, %lld texcoords\n",
                 name.c_str(), static_cast<long long>(FaceCount(buffers.faces)),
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
            std::min(FaceCount(buffers.faces), static_cast<std::size_t>(r + 1) * FacesPerRange);
        for (std::size_t f = static_cast<std::size_t>(r) * FacesPerRange; f < end; ++f)
            NoteMaterial(list, TableMaterial(FaceAt(buffers.faces, f), tableSize));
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
    return PlaceOfMaterial(used.materials, TableMaterial(face, used.tableSize));
}

// A face's place among the used materials when the object has more than one (or LeftOut).
constexpr std::uint32_t LeftOut = UINT32_MAX;

// Lists the faces of each place that has a mesh, in face order: counts holds each range's faces
// of each place (ranges of FacesPerRange faces, places of groups.start), placeOf each face's
// place (unused with one place: then every face with valid vertices has place 0).
void ListGroupedFaces(const ObjectBuffers& buffers, const std::vector<std::uint32_t>& placeOf,
                      const std::vector<char>& hasProper, std::vector<std::int64_t>& counts, Workers& workers,
                      MaterialGroups& groups)
{
    const std::size_t places = groups.start.size() - 1;
    const bool onePlace = places == 1;
    const std::size_t ranges = places == 0 ? 0 : counts.size() / places;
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
    groups.faces.all = false;
    groups.faces.listed.resize(static_cast<std::size_t>(groups.start.back()));
    RunAll(workers, static_cast<std::int64_t>(ranges), [&](std::int64_t range) {
        const auto r = static_cast<std::size_t>(range);
        const std::size_t end = std::min(FaceCount(buffers.faces), (r + 1) * FacesPerRange);
        for (std::size_t f = r * FacesPerRange; f < end; ++f) {
            std::uint32_t m = 0;
            if (onePlace) {
                if (!HasValidVertices(buffers, FaceAt(buffers.faces, f))) continue;
            } else {
                m = placeOf[f];
                if (m == LeftOut) continue;
            }
            if (!hasProper[m]) continue;
            groups.faces.listed[static_cast<std::size_t>(fill[r * places + m]++)] =
                static_cast<std::uint32_t>(f);
        }
    });
}

MaterialGroups GroupKeptFaces(const ObjectBuffers& buffers, const UsedMaterials& used,
                              const std::string& name, bool leftOutNote, Workers& workers)
{
    const std::size_t places = used.materials.size();
    const auto ranges = static_cast<std::size_t>(FaceRanges(buffers));
    // with one material a face's place is known without keeping it: written or left out
    const bool onePlace = places == 1;
    std::vector<std::uint32_t> placeOf(onePlace ? 0 : FaceCount(buffers.faces));
    // per range and place: faces, and whether one of them is a proper triangle
    std::vector<std::int64_t> counts(ranges * places, 0);
    std::vector<char> proper(ranges * places, 0);
    std::vector<std::int64_t> leftOut(ranges, 0);
    RunAll(workers, static_cast<std::int64_t>(ranges), [&](std::int64_t range) {
        const auto r = static_cast<std::size_t>(range);
        const std::size_t end = std::min(FaceCount(buffers.faces), (r + 1) * FacesPerRange);
        for (std::size_t f = r * FacesPerRange; f < end; ++f) {
            const Face& face = FaceAt(buffers.faces, f);
            if (!HasValidVertices(buffers, face)) {
                if (!onePlace) placeOf[f] = LeftOut;
                ++leftOut[r];
                continue;
            }
            const std::size_t m = onePlace ? 0 : PlaceOfFace(used, face);
            if (!onePlace) placeOf[f] = static_cast<std::uint32_t>(m);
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
    if (onePlace && allLeftOut == 0) return groups;
    ListGroupedFaces(buffers, placeOf, hasProper, counts, workers, groups);
    return groups;
}
} // namespace

bool AppendPov3Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                      const MaterialTable& table, const SmoothNormals& smooth,
                      const std::shared_ptr<const void>& keep, const DeclarationOptions& options)
{
    const bool all = options.notes == WriterNotes::All;
    if (all) SayObjectCounts(name, buffers);
    const UsedMaterials used = FindUsedMaterials(buffers, MaterialSlots(table), all, *text.workers);
    const auto pieces = std::make_shared<Pov3Pieces>();
    pieces->groups = GroupKeptFaces(buffers, used, name, options.notes != WriterNotes::None, *text.workers);
    const MaterialGroups& groups = pieces->groups;
    std::string head = "\n#declare " + name + " =\n";
    if (groups.meshes == 0) { // POV-Ray refuses a mesh without triangles
        if (options.declareEmpty) AppendText(text, head + "union {\n}\n\n");
        return options.declareEmpty;
    }
    pieces->generation = NewTextGeneration();
    pieces->zeroNormals = HasZeroNormals(buffers);
    pieces->painted = PaintedMaterials(buffers, table);
    pieces->tableSize = used.tableSize;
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
                         RecordTextCache& cache = ThreadTextCache();
                         BatchedText batch(lines);
                         for (std::int64_t k = first + begin; k < first + end; ++k)
                             AppendTriangle(batch, buffers, SelectedFace(pieces->groups.faces, k), smooth,
                                            inUnion, cache, *pieces);
                         FlushBatch(batch);
                     });
        std::string tail = inUnion ? "\n        texture { " : "\n    texture { ";
        if (m < table.entries.size()) tail += table.entries[m].name;
        tail += "_texture }\n";
        if (options.refraction && m < table.entries.size() && Refracts(table.entries[m]))
            AppendInterior(tail, table.entries[m], inUnion ? "        " : "    ");
        if (inUnion) tail += "    }\n";
        AppendText(text, tail);
    }
    AppendText(text, "}\n\n");
    return true;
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
