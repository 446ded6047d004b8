/*
 * Writes one object as a POV-Ray mesh2 declaration: a header with counts, the shared lists, the
 * index lists and at most one interior. AppendMesh2Object settles everything that affects
 * numbering first, in serial passes over the faces, and stores it in a shared Mesh2Pieces; only
 * then does it queue text. The range callbacks may run after it has returned, so each holds the
 * shared pointer by value and reads the object's buffers by reference. Each list states its count
 * before its entries, so the counts must come from the same settled state that the callbacks read.
 */
#include "output/mesh2.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "output/mesh2_lists.h"
#include "output/mesh_faces.h"

namespace {
// One pass in stored order decides which faces are written and counts those with normals and UVs.
// The counts later decide whether the normal and UV lists exist at all, so they cover written
// faces only.
ChosenFaces SelectFaces(const ObjectBuffers& buffers, const MaterialTable& table, const SmoothNormals& smooth,
                        const std::string& name, bool leftOutNote)
{
    ChosenFaces chosen;
    chosen.painted = PaintedMaterials(buffers, table);
    std::int64_t leftOut = 0;
    for (std::size_t f = 0; f < FaceCount(buffers.faces); ++f) {
        const Face& face = FaceAt(buffers.faces, f);
        if (!HasValidVertices(buffers, face)) {
            // The selection starts as "all" with no list. With faces 0 to 4 and face 2 invalid,
            // this call lists 0 and 1, and the loop then adds 3 and 4 itself.
            LeaveOutFace(chosen.faces, f);
            ++leftOut;
            continue;
        }
        if (!chosen.faces.all) chosen.faces.listed.push_back(static_cast<std::uint32_t>(f));
        ++chosen.count;
        // A face with both its own and smooth normals still counts once, so the total never
        // exceeds chosen.count.
        chosen.withNormals += HasAllNormals(face) || HasSmoothNormals(smooth, f);
        chosen.withTexCoords += HasAllTexCoords(face);
        std::uint32_t colours[3];
        if (!chosen.painted.empty() &&
            FaceColours(buffers, chosen.painted, TableMaterial(face, table.entries.size()), face, colours)) {
            // A colour number of 0 goes in too when another corner has a colour, because the face
            // then needs a texture index for each of its three corners.
            chosen.colours.insert(chosen.colours.end(), colours, colours + 3); // not its material
        } else if (!table.entries.empty()) {
            // With an empty table no material is noted, and AppendFaceIndices writes the face's
            // stored material number instead of a place in this list.
            NoteMaterial(chosen.materials, TableMaterial(face, table.entries.size()));
        }
    }
    // Sorted and without duplicates, so that AppendFaceIndices can find a colour's place by binary
    // search: 7, 0, 7, 3 becomes 0, 3, 7.
    std::sort(chosen.colours.begin(), chosen.colours.end());
    chosen.colours.erase(std::unique(chosen.colours.begin(), chosen.colours.end()), chosen.colours.end());
    if (leftOutNote) ReportLeftOutFaces(name, leftOut);
    // listing the whole table in every object would write objects x materials entries
    SettleMaterials(chosen.materials);
    return chosen;
}

// True when face f gets a geometric normal after the listed ones: it has no normals of its own
// nor smooth ones, or one of its own is written as zero (that corner takes it).
bool TakesGeometricNormal(const ObjectBuffers& buffers, const SmoothNormals& smooth, std::size_t f,
                          bool zeroNormals)
{
    const Face face = FaceAt(buffers.faces, f);
    // A face's own normals win over smooth ones. AppendNormalIndices makes the same choice in the
    // same order; if the two disagreed, every later geometric normal would be numbered wrongly.
    if (HasAllNormals(face)) return zeroNormals && HasZeroNormal(buffers, face);
    return !HasSmoothNormals(smooth, f);
}

// The list holds the object's own normals, then the smooth ones computed for it, then one
// geometric normal for each face that has neither (extraFaces, in written order).
void AppendNormalList(OrderedText& text, const ObjectBuffers& buffers, const SmoothNormals& smooth,
                      const SharedPieces& p)
{
    const ChosenFaces& chosen = p->chosen;
    const std::vector<std::uint32_t>& extraFaces = p->extraFaces;
    if (chosen.withNormals == 0) return; // normal_vectors without normal_indices do not parse
    const std::int64_t own = ObjectNormalCount(buffers);
    const auto computed = static_cast<std::int64_t>(smooth.normals.size());
    std::string head;
    // With 8 own normals, 4 computed ones and 2 extra faces the count is 14: the computed ones are
    // numbered 8 to 11 and the geometric ones 12 and 13.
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
    // Entries are numbered across the whole list, not from 0 again, because the number also
    // decides the comma and the line break. With own = 4, the first smooth normal is entry 4 and
    // gets a comma but no new line; entry 6 starts one.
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
                         // extraFaces holds indices into the object's faces, not places among the
                         // written ones, so FaceAt takes them directly.
                         const Face face = FaceAt(buffers.faces, p->extraFaces[static_cast<std::size_t>(k)]);
                         PutVectorEntry(entries, own + computed + k, FaceNormal(buffers, face));
                     }
                     FlushBatch(entries);
                 });
    AppendText(text, "\n    }\n\n");
}

void AppendUvList(OrderedText& text, const ObjectBuffers& buffers, const SharedPieces& p)
{
    const ChosenFaces& chosen = p->chosen;
    if (chosen.withTexCoords == 0) return; // uv_vectors without uv_indices do not parse
    const std::int64_t own = ObjectTexCoordCount(buffers);
    // True when at least one written face lacks UVs. One more entry then stands for all such
    // faces: with 6 UVs the count is 7 and the padding is entry 6, the number that AppendUvIndices
    // gives those faces.
    const bool padded = chosen.withTexCoords < chosen.count;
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
            // Moves the batch past the characters just written; without it the next entry would
            // start over this one.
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
} // namespace

// The order here matters: faces are chosen first, then zero normals looked for, then the faces
// needing a geometric normal listed, and only after that is text queued, since queued pieces read
// all three results.
bool AppendMesh2Object(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                       const MaterialTable& table, const SmoothNormals& smooth,
                       const std::shared_ptr<const void>& keep, const DeclarationOptions& options)
{
    const auto pieces = std::make_shared<Mesh2Pieces>();
    pieces->chosen = SelectFaces(buffers, table, smooth, name, options.notes != WriterNotes::None);
    pieces->tableSize = table.entries.size();
    pieces->keep = keep;
    const ChosenFaces& chosen = pieces->chosen;
    std::string head = "\n#declare " + name + " =\n";
    if (chosen.count == 0) { // POV-Ray refuses a mesh2 without faces
        // The empty union keeps the name declared for whatever refers to it; without declareEmpty
        // nothing is added to text and the caller learns that from the return value.
        if (options.declareEmpty) AppendText(text, head + "union {\n}\n\n");
        return options.declareEmpty;
    }
    // Must be set before the loop below, which passes it to TakesGeometricNormal. An object
    // without written normals skips both steps, as it gets no normal list.
    pieces->zeroNormals = chosen.withNormals > 0 && HasZeroNormals(buffers);
    if (chosen.withNormals > 0)
        for (std::int64_t i = 0; i < chosen.count; ++i)
            if (const std::size_t f = SelectedFace(chosen.faces, i);
                TakesGeometricNormal(buffers, smooth, f, pieces->zeroNormals))
                pieces->extraFaces.push_back(static_cast<std::uint32_t>(f));
    // From here on the pieces are read through a pointer to const, as workers may already be
    // reading them; changing them after text is queued could make counts and entries disagree.
    const SharedPieces p = pieces;
    head += "mesh2 {\n";
    const std::int64_t vertexCount = ObjectVertexCount(buffers);
    AppendListHead(head, "    vertex_vectors {\n        ", vertexCount);
    AppendText(text, head);
    // Every vertex of the object is listed, even one that no written face uses, so the numbers
    // from LocalVertex serve as indices in face_indices unchanged.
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
    // The count covers both parts of the list: the material textures written just below, then the
    // colour textures. AppendFaceIndices relies on this order when it adds the number of materials
    // to a colour's place.
    AppendInt(textures, static_cast<std::int64_t>(chosen.materials.size() + chosen.colours.size()));
    textures += ",\n";
    for (std::size_t t = 0; t < chosen.materials.size(); ++t) {
        textures += t == 0 ? "        " : ",\n        ";
        textures += "texture { ";
        textures += table.entries[static_cast<std::size_t>(chosen.materials[t])].name;
        textures += "_texture }";
    }
    AppendText(text, textures);
    AppendRanges(text, static_cast<std::int64_t>(chosen.colours.size()),
                 [p](std::int64_t begin, std::int64_t end, std::string& out) {
                     BatchedText entries(out);
                     const std::size_t before = p->chosen.materials.size();
                     for (std::int64_t i = begin; i < end; ++i) {
                         char* at = NextInBatch(entries);
                         // Only the very first texture of the list goes without a comma. With two
                         // materials before it, colour 0 is the third texture and needs one; with
                         // no materials it opens the list.
                         const std::string_view opening = before + static_cast<std::size_t>(i) == 0
                                                              ? "        texture { "
                                                              : ",\n        texture { ";
                         std::memcpy(at, opening.data(), opening.size());
                         // The name is written straight after the opening, whose length comes from
                         // the string_view because memcpy copies no terminator.
                         at = PutColourTextureName(at + opening.size(),
                                                   p->chosen.colours[static_cast<std::size_t>(i)]);
                         std::memcpy(at, " }", 2);
                         entries.at = at + 2;
                     }
                     FlushBatch(entries);
                 });
    AppendText(text, "\n    }\n");
    AppendIndexLists(text, buffers, smooth, p);
    std::string tail = "    uv_mapping\n";
    // one interior for the whole mesh2: that of its first material that refracts
    for (const std::int32_t m : chosen.materials) {
        // The list is in table order, so "first" means lowest in the table, not first met among
        // the faces. A material whose faces all took vertex colours is not in the list and cannot
        // supply the interior.
        const Material& material = table.entries[static_cast<std::size_t>(m)];
        if (!options.refraction || !Refracts(material)) continue;
        AppendInterior(tail, material, "    ");
        break;
    }
    AppendText(text, tail + "}\n\n");
    return true;
}
