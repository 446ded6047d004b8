#include "output/mesh2.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "obj/faces.h"
#include "output/mesh_faces.h"

namespace {
// Entry separator of the wrapped lists, written at at (groupSize entries to a line, the count on
// its own line); returns its end.
char* WriteSeparator(char* at, std::int64_t i, int groupSize)
{
    if (i > 0) *at++ = ',';
    if (i % groupSize == 0) {
        std::memcpy(at, "\n        ", 9);
        return at + 9;
    }
    *at++ = ' ';
    return at;
}

void AppendSeparator(std::string& out, std::int64_t i, int groupSize)
{
    char text[16];
    out.append(text, WriteSeparator(text, i, groupSize));
}

// Separator and "<x, y, z>", as the next entry.
void PutVectorEntry(BatchedText& entries, std::int64_t i, const Point3& v)
{
    char* at = WriteSeparator(NextInBatch(entries), i, 3);
    entries.at = at + FormatVector8_5(at, v.x, v.y, v.z);
}

// Separator and "<a, b, c>", as the next entry.
void PutTripleEntry(BatchedText& entries, std::int64_t i, std::int64_t a, std::int64_t b, std::int64_t c)
{
    entries.at = FormatIndexTriple(WriteSeparator(NextInBatch(entries), i, 4), a, b, c);
}

void AppendListHead(std::string& out, const char* head, std::int64_t count)
{
    out += head;
    AppendInt(out, count);
    out += ',';
}

struct WrittenFaces {
    FaceSelection faces;
    std::int64_t count = 0; // faces written
    std::int64_t withNormals = 0;
    std::int64_t withTexCoords = 0;
    // the materials the faces use, in table order: the object's texture_list, indexed by place
    std::vector<std::int32_t> materials;
    // then the vertex colours that faces take (their numbers, in order), after the materials
    std::vector<std::uint32_t> colours;
    std::vector<char> painted; // materials whose faces take their vertices' colours
};

// What the pieces of one mesh2 read, kept until the last of them is made.
struct Mesh2Pieces {
    WrittenFaces written;
    std::vector<std::uint32_t> extraFaces; // the faces that get a geometric normal, in written order
    bool zeroNormals = false;              // a normal of the object is written as zero
    std::size_t tableSize = 0;
    std::shared_ptr<const void> keep; // what holds the object's records
};
using SharedPieces = std::shared_ptr<const Mesh2Pieces>;

WrittenFaces SelectFaces(const ObjectBuffers& buffers, const MaterialTable& table,
                         const SmoothNormals& smooth, const std::string& name, bool leftOutNote)
{
    WrittenFaces written;
    written.painted = PaintedMaterials(buffers, table);
    std::int64_t leftOut = 0;
    for (std::size_t f = 0; f < FaceCount(buffers.faces); ++f) {
        const Face& face = FaceAt(buffers.faces, f);
        if (!HasValidVertices(buffers, face)) {
            LeaveOutFace(written.faces, f);
            ++leftOut;
            continue;
        }
        if (!written.faces.all) written.faces.listed.push_back(static_cast<std::uint32_t>(f));
        ++written.count;
        written.withNormals += HasAllNormals(face) || HasSmoothNormals(smooth, f);
        written.withTexCoords += HasAllTexCoords(face);
        std::uint32_t colours[3];
        if (!written.painted.empty() &&
            FaceColours(buffers, written.painted, WrittenMaterial(face, table.entries.size()), face,
                        colours)) {
            written.colours.insert(written.colours.end(), colours, colours + 3); // not its material
        } else if (!table.entries.empty()) {
            NoteMaterial(written.materials, WrittenMaterial(face, table.entries.size()));
        }
    }
    std::sort(written.colours.begin(), written.colours.end());
    written.colours.erase(std::unique(written.colours.begin(), written.colours.end()), written.colours.end());
    if (leftOutNote) ReportLeftOutFaces(name, leftOut);
    // listing the whole table in every object would write objects x materials entries
    SettleMaterials(written.materials);
    return written;
}

// True when face f gets a geometric normal after the listed ones: it has no normals of its own
// nor smooth ones, or one of its own is written as zero (that corner takes it).
bool TakesGeometricNormal(const ObjectBuffers& buffers, const SmoothNormals& smooth, std::size_t f,
                          bool zeroNormals)
{
    const Face face = FaceAt(buffers.faces, f);
    if (HasAllNormals(face)) return zeroNormals && HasZeroNormal(buffers, face);
    return !HasSmoothNormals(smooth, f);
}

// The list holds the object's own normals, then the smooth ones computed for it, then one
// geometric normal for each face that has neither (extraFaces, in written order).
void AppendNormalList(OrderedText& text, const ObjectBuffers& buffers, const SmoothNormals& smooth,
                      const SharedPieces& p)
{
    const WrittenFaces& written = p->written;
    const std::vector<std::uint32_t>& extraFaces = p->extraFaces;
    if (written.withNormals == 0) return; // normal_vectors without normal_indices do not parse
    const std::int64_t own = ObjectNormalCount(buffers);
    const auto computed = static_cast<std::int64_t>(smooth.normals.size());
    std::string head;
    AppendListHead(head, "    normal_vectors {\n        ",
                   own + computed + static_cast<std::int64_t>(extraFaces.size()));
    AppendText(text, head);
    AppendRanges(text, own, [p, &buffers](std::int64_t begin, std::int64_t end, std::string& out) {
        BatchedText entries(out);
        for (std::int64_t i = begin; i < end; ++i) {
            const Point3& normal = ObjectNormal(buffers, static_cast<std::int32_t>(i));
            // no corner names a zero normal (it takes its face's own): the entry only keeps the
            // list's numbering, as the unit vector that POV-Ray would put in its place
            PutVectorEntry(entries, i,
                           p->zeroNormals && IsZeroAsWritten(normal) ? Point3{1.0, 0.0, 0.0} : normal);
        }
        FlushBatch(entries);
    });
    AppendRanges(text, computed, [p, &smooth, own](std::int64_t begin, std::int64_t end, std::string& out) {
        BatchedText entries(out);
        for (std::int64_t k = begin; k < end; ++k)
            PutVectorEntry(entries, own + k, smooth.normals[static_cast<std::size_t>(k)]);
        FlushBatch(entries);
    });
    AppendRanges(text, static_cast<std::int64_t>(extraFaces.size()),
                 [p, &buffers, own, computed](std::int64_t begin, std::int64_t end, std::string& out) {
                     BatchedText entries(out);
                     for (std::int64_t k = begin; k < end; ++k) {
                         const Face face = FaceAt(buffers.faces, p->extraFaces[static_cast<std::size_t>(k)]);
                         PutVectorEntry(entries, own + computed + k, FaceNormal(buffers, face));
                     }
                     FlushBatch(entries);
                 });
    AppendText(text, "\n    }\n\n");
}

void AppendUvList(OrderedText& text, const ObjectBuffers& buffers, const SharedPieces& p)
{
    const WrittenFaces& written = p->written;
    if (written.withTexCoords == 0) return; // uv_vectors without uv_indices do not parse
    const std::int64_t own = ObjectTexCoordCount(buffers);
    const bool padded = written.withTexCoords < written.count;
    std::string head;
    AppendListHead(head, "    uv_vectors {\n        ", own + (padded ? 1 : 0));
    AppendText(text, head);
    AppendRanges(text, own, [p, &buffers](std::int64_t begin, std::int64_t end, std::string& out) {
        BatchedText entries(out);
        for (std::int64_t i = begin; i < end; ++i) {
            const TexCoord& tc = ObjectTexCoord(buffers, static_cast<std::int32_t>(i));
            char* at = WriteSeparator(NextInBatch(entries), i, 4);
            *at++ = '<';
            at += FormatFixed(at, tc.u, 8, 5);
            *at++ = ',';
            *at++ = ' ';
            at += FormatFixed(at, tc.v, 8, 5);
            *at++ = '>';
            entries.at = at;
        }
        FlushBatch(entries);
    });
    std::string tail;
    if (padded) { // the one UV of the faces that have none
        AppendSeparator(tail, own, 4);
        tail += "< 0.00000,  0.00000>";
    }
    tail += "\n    }\n";
    AppendText(text, tail);
}

void AppendFaceIndices(OrderedText& text, const ObjectBuffers& buffers, const SharedPieces& p)
{
    const std::int64_t count = p->written.count;
    std::string head;
    AppendListHead(head, "\n    face_indices {\n        ", count);
    AppendText(text, head);
    AppendRanges(text, count, [p, &buffers](std::int64_t begin, std::int64_t end, std::string& out) {
        BatchedText entries(out);
        for (std::int64_t i = begin; i < end; ++i) {
            const Face& face = FaceAt(buffers.faces, SelectedFace(p->written.faces, i));
            PutTripleEntry(entries, i, LocalVertex(buffers, face.corners[0].vertex),
                           LocalVertex(buffers, face.corners[1].vertex),
                           LocalVertex(buffers, face.corners[2].vertex));
            const std::int32_t material = WrittenMaterial(face, p->tableSize);
            const std::int64_t place =
                p->tableSize == 0
                    ? face.material
                    : static_cast<std::int64_t>(PlaceOfMaterial(p->written.materials, material));
            char* at = entries.at;
            std::uint32_t colours[3];
            if (!p->written.painted.empty() &&
                FaceColours(buffers, p->written.painted, material, face, colours)) {
                // three texture indices: POV-Ray blends the corners' colours across the face
                const std::vector<std::uint32_t>& list = p->written.colours;
                for (const std::uint32_t colour : colours) {
                    const auto colourPlace = static_cast<std::int64_t>(
                        p->written.materials.size() +
                        static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), colour) -
                                                 list.begin()));
                    *at++ = ',';
                    *at++ = ' ';
                    at = std::to_chars(at, at + 24, colourPlace).ptr;
                }
                entries.at = at;
                continue;
            }
            *at++ = ',';
            *at++ = ' ';
            entries.at = std::to_chars(at, at + 24, place).ptr;
        }
        FlushBatch(entries);
    });
    AppendText(text, "\n    }\n");
}

// The normal of each corner: the face's own, a computed smooth one, or the face's geometric one
// (after the listed normals, in written order).
void AppendNormalIndices(OrderedText& text, const ObjectBuffers& buffers, const SmoothNormals& smooth,
                         const SharedPieces& p)
{
    const std::int64_t count = p->written.count;
    std::string head;
    {
        const std::int64_t own = ObjectNormalCount(buffers);
        const std::int64_t firstExtra = own + static_cast<std::int64_t>(smooth.normals.size());
        AppendListHead(head, "\n    normal_indices {\n        ", count);
        AppendText(text, head);
        AppendRanges(
            text, count,
            [p, &buffers, &smooth, own, firstExtra](std::int64_t begin, std::int64_t end, std::string& out) {
                const std::vector<std::uint32_t>& extraFaces = p->extraFaces;
                // the geometric normals are numbered in written order: count those of earlier faces
                auto extra = firstExtra + static_cast<std::int64_t>(
                                              std::lower_bound(extraFaces.begin(), extraFaces.end(),
                                                               SelectedFace(p->written.faces, begin)) -
                                              extraFaces.begin());
                BatchedText entries(out);
                for (std::int64_t i = begin; i < end; ++i) {
                    const std::size_t f = SelectedFace(p->written.faces, i);
                    const Face& face = FaceAt(buffers.faces, f);
                    if (HasSmoothNormals(smooth, f) && !HasAllNormals(face)) {
                        const std::int32_t* corner = &smooth.cornerNormal[3 * f];
                        PutTripleEntry(entries, i, own + corner[0], own + corner[1], own + corner[2]);
                    } else if (HasAllNormals(face) && !p->zeroNormals) {
                        PutTripleEntry(entries, i, LocalNormal(buffers, face.corners[0].normal),
                                       LocalNormal(buffers, face.corners[1].normal),
                                       LocalNormal(buffers, face.corners[2].normal));
                    } else if (HasAllNormals(face)) {
                        // a corner whose normal is written as zero takes its face's own
                        std::int64_t local[3];
                        bool zero = false;
                        for (int k = 0; k < 3; ++k) {
                            local[k] = LocalNormal(buffers, face.corners[k].normal);
                            if (IsZeroAsWritten(ObjectNormal(buffers, static_cast<std::int32_t>(local[k])))) {
                                local[k] = extra;
                                zero = true;
                            }
                        }
                        PutTripleEntry(entries, i, local[0], local[1], local[2]);
                        extra += zero;
                    } else {
                        PutTripleEntry(entries, i, extra, extra, extra);
                        ++extra;
                    }
                }
                FlushBatch(entries);
            });
        AppendText(text, "\n    }\n");
    }
}

// The UV of each corner; faces without UVs take the padded one after the listed ones.
void AppendUvIndices(OrderedText& text, const ObjectBuffers& buffers, const SharedPieces& p)
{
    const std::int64_t count = p->written.count;
    std::string head;
    {
        const std::int64_t none = ObjectTexCoordCount(buffers);
        AppendListHead(head, "\n    uv_indices {\n        ", count);
        AppendText(text, head);
        AppendRanges(text, count,
                     [p, &buffers, none](std::int64_t begin, std::int64_t end, std::string& out) {
                         BatchedText entries(out);
                         for (std::int64_t i = begin; i < end; ++i) {
                             const Face& face = FaceAt(buffers.faces, SelectedFace(p->written.faces, i));
                             if (HasAllTexCoords(face)) {
                                 PutTripleEntry(entries, i, LocalTexCoord(buffers, face.corners[0].texture),
                                                LocalTexCoord(buffers, face.corners[1].texture),
                                                LocalTexCoord(buffers, face.corners[2].texture));
                             } else {
                                 PutTripleEntry(entries, i, none, none, none);
                             }
                         }
                         FlushBatch(entries);
                     });
        AppendText(text, "\n    }\n");
    }
}

void AppendIndexLists(OrderedText& text, const ObjectBuffers& buffers, const SmoothNormals& smooth,
                      const SharedPieces& p)
{
    AppendFaceIndices(text, buffers, p);
    if (p->written.withNormals > 0) AppendNormalIndices(text, buffers, smooth, p);
    if (p->written.withTexCoords > 0) AppendUvIndices(text, buffers, p);
}
} // namespace

bool AppendMesh2Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                       const MaterialTable& table, const SmoothNormals& smooth,
                       const std::shared_ptr<const void>& keep, const DeclarationOptions& options)
{
    const auto pieces = std::make_shared<Mesh2Pieces>();
    pieces->written = SelectFaces(buffers, table, smooth, name, options.notes != WriterNotes::None);
    pieces->tableSize = table.entries.size();
    pieces->keep = keep;
    const WrittenFaces& written = pieces->written;
    std::string head = "\n#declare " + name + " =\n";
    if (written.count == 0) { // POV-Ray refuses a mesh2 without faces
        if (options.declareEmpty) AppendText(text, head + "union {\n}\n\n");
        return options.declareEmpty;
    }
    pieces->zeroNormals = written.withNormals > 0 && HasZeroNormals(buffers);
    if (written.withNormals > 0)
        for (std::int64_t i = 0; i < written.count; ++i)
            if (const std::size_t f = SelectedFace(written.faces, i);
                TakesGeometricNormal(buffers, smooth, f, pieces->zeroNormals))
                pieces->extraFaces.push_back(static_cast<std::uint32_t>(f));
    const SharedPieces p = pieces;
    head += "mesh2 {\n";
    const std::int64_t vertexCount = ObjectVertexCount(buffers);
    AppendListHead(head, "    vertex_vectors {\n        ", vertexCount);
    AppendText(text, head);
    AppendRanges(text, vertexCount, [p, &buffers](std::int64_t begin, std::int64_t end, std::string& list) {
        BatchedText entries(list);
        for (std::int64_t i = begin; i < end; ++i)
            PutVectorEntry(entries, i, ObjectVertex(buffers, static_cast<std::int32_t>(i)));
        FlushBatch(entries);
    });
    AppendText(text, "\n    }\n\n");
    AppendNormalList(text, buffers, smooth, p);
    AppendUvList(text, buffers, p);
    std::string textures = "\n    texture_list {\n        ";
    AppendInt(textures, static_cast<std::int64_t>(written.materials.size() + written.colours.size()));
    textures += ",\n";
    for (std::size_t t = 0; t < written.materials.size(); ++t) {
        textures += t == 0 ? "        " : ",\n        ";
        textures += "texture { ";
        textures += table.entries[static_cast<std::size_t>(written.materials[t])].name;
        textures += "_texture }";
    }
    AppendText(text, textures);
    AppendRanges(text, static_cast<std::int64_t>(written.colours.size()),
                 [p](std::int64_t begin, std::int64_t end, std::string& out) {
                     BatchedText entries(out);
                     const std::size_t before = p->written.materials.size();
                     for (std::int64_t i = begin; i < end; ++i) {
                         char* at = NextInBatch(entries);
                         const std::string_view opening = before + static_cast<std::size_t>(i) == 0
                                                              ? "        texture { "
                                                              : ",\n        texture { ";
                         std::memcpy(at, opening.data(), opening.size());
                         at = PutColourTextureName(at + opening.size(),
                                                   p->written.colours[static_cast<std::size_t>(i)]);
                         std::memcpy(at, " }", 2);
                         entries.at = at + 2;
                     }
                     FlushBatch(entries);
                 });
    AppendText(text, "\n    }\n");
    AppendIndexLists(text, buffers, smooth, p);
    std::string tail = "    uv_mapping\n";
    // one interior for the whole mesh2: that of its first material that refracts
    for (const std::int32_t m : written.materials) {
        const Material& material = table.entries[static_cast<std::size_t>(m)];
        if (!options.refraction || !Refracts(material)) continue;
        AppendInterior(tail, material, "    ");
        break;
    }
    AppendText(text, tail + "}\n\n");
    return true;
}
