/*
 * Writes the index lists that tie each written face to entries of the vertex, normal, UV and
 * texture lists. All of them run over the same selection in the same order, with chosen.count
 * entries. The numbers must follow the layout used when those lists were written: own normals,
 * computed ones, then geometric ones; materials, then colours. A callback may start at any place
 * in the list, so whatever depends on earlier faces is found by binary search rather than carried
 * over from the previous range.
 */
#include "output/mesh2_lists.h"

#include <algorithm>
#include <charconv>

namespace {
// Each entry is the vertex triple followed by one texture index, or by three when the face takes
// its vertices' colours.
void AppendFaceIndices(OrderedText& text, const ObjectBuffers& buffers, const SharedPieces& p)
{
    const std::int64_t count = p->chosen.count;
    std::string head;
    AppendListHead(head, "\n    face_indices {\n        ", count);
    AppendText(text, head);
    AppendRanges(text, count, [p, &buffers](std::int64_t begin, std::int64_t end, std::string& out) {
        BatchedText entries(out);
        for (std::int64_t i = begin; i < end; ++i) {
            const Face& face = FaceAt(buffers.faces, SelectedFace(p->chosen.faces, i));
            PutTripleEntry(entries, i, LocalVertex(buffers, face.corners[0].vertex),
                           LocalVertex(buffers, face.corners[1].vertex),
                           LocalVertex(buffers, face.corners[2].vertex));
            // The same mapping as in SelectFaces, so a material looked up here for an unpainted
            // face is one that was noted there.
            const std::int32_t material = TableMaterial(face, p->tableSize);
            // With materials 2, 5 and 9 in the list, a face of material 5 gets place 1. For a face
            // that takes colours the material may be absent from the list; the place found is then
            // meaningless, but the branch below does not use it.
            const std::int64_t place =
                p->tableSize == 0 ? face.material
                                  : static_cast<std::int64_t>(PlaceOfMaterial(p->chosen.materials, material));
            // Continues right behind the triple that PutTripleEntry has just placed in the batch.
            char* at = entries.at;
            std::uint32_t colours[3];
            if (!p->chosen.painted.empty() &&
                FaceColours(buffers, p->chosen.painted, material, face, colours)) {
                // three texture indices: POV-Ray blends the corners' colours across the face
                const std::vector<std::uint32_t>& list = p->chosen.colours;
                // Colour textures follow the materials: with 3 materials and colours 0, 4 and 9,
                // colour 4 becomes index 3 + 1 = 4. The search relies on the list being sorted and
                // holding each colour that SelectFaces met.
                for (const std::uint32_t colour : colours) {
                    const auto colourPlace = static_cast<std::int64_t>(
                        p->chosen.materials.size() +
                        static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), colour) -
                                                 list.begin()));
                    *at++ = ',';
                    *at++ = ' ';
                    // A 64-bit number takes at most 20 characters, sign included, so the 24
                    // allowed always hold it and the result needs no error check.
                    at = std::to_chars(at, at + 24, colourPlace).ptr;
                }
                entries.at = at;
                // Skips the single material index, which would otherwise follow as a fourth one.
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
    const std::int64_t count = p->chosen.count;
    std::string head;
    {
        const std::int64_t own = ObjectNormalCount(buffers);
        // Must equal own + computed in AppendNormalList, where the geometric normals begin.
        const std::int64_t firstExtra = own + static_cast<std::int64_t>(smooth.normals.size());
        AppendListHead(head, "\n    normal_indices {\n        ", count);
        AppendText(text, head);
        AppendRanges(
            text, count,
            [p, &buffers, &smooth, own, firstExtra](std::int64_t begin, std::int64_t end, std::string& out) {
                // Ascending face indices, which the search below needs. With firstExtra = 10,
                // extra faces 3, 8 and 12 and a range starting at face 9, two extras come earlier,
                // so this range begins numbering at 12.
                const std::vector<std::uint32_t>& extraFaces = p->extraFaces;
                // the geometric normals are numbered in written order: count those of earlier faces
                auto extra = firstExtra + static_cast<std::int64_t>(
                                              std::lower_bound(extraFaces.begin(), extraFaces.end(),
                                                               SelectedFace(p->chosen.faces, begin)) -
                                              extraFaces.begin());
                BatchedText entries(out);
                for (std::int64_t i = begin; i < end; ++i) {
                    const std::size_t f = SelectedFace(p->chosen.faces, i);
                    const Face& face = FaceAt(buffers.faces, f);
                    if (HasSmoothNormals(smooth, f) && !HasAllNormals(face)) {
                        // cornerNormal has three entries per stored face, so it is indexed by f
                        // and not by the place i. Its numbers count from the first computed
                        // normal; adding own shifts them past the object's own normals.
                        const std::int32_t* corner = &smooth.cornerNormal[3 * f];
                        PutTripleEntry(entries, i, own + corner[0], own + corner[1], own + corner[2]);
                    } else if (HasAllNormals(face) && !p->zeroNormals) {
                        // When no normal of the object is written as zero, the corners need no
                        // look at their normals and their numbers go out as they are.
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
                                // All zero corners of one face share a single geometric normal,
                                // since extraFaces holds the face once.
                                local[k] = extra;
                                zero = true;
                            }
                        }
                        PutTripleEntry(entries, i, local[0], local[1], local[2]);
                        // Moves on by one at most per face: if two corners used number 12, the
                        // next extra face gets 13. A face without zero corners is not in
                        // extraFaces and must leave the number alone.
                        extra += zero;
                    } else {
                        // The face has neither kind of normal, so its geometric one serves all
                        // three corners and it is shaded flat.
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
    const std::int64_t count = p->chosen.count;
    std::string head;
    {
        // The number of the padding entry that AppendUvList puts after the object's own UVs. It is
        // used only when some written face lacks UVs, which is exactly when that entry exists.
        const std::int64_t none = ObjectTexCoordCount(buffers);
        AppendListHead(head, "\n    uv_indices {\n        ", count);
        AppendText(text, head);
        AppendRanges(text, count,
                     [p, &buffers, none](std::int64_t begin, std::int64_t end, std::string& out) {
                         BatchedText entries(out);
                         for (std::int64_t i = begin; i < end; ++i) {
                             const Face& face = FaceAt(buffers.faces, SelectedFace(p->chosen.faces, i));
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

} // namespace

// The two conditions match the early returns of AppendNormalList and AppendUvList, so each index
// list appears only together with the list it points into.
void AppendIndexLists(OrderedText& text, const ObjectBuffers& buffers, const SmoothNormals& smooth,
                      const SharedPieces& p)
{
    AppendFaceIndices(text, buffers, p);
    if (p->chosen.withNormals > 0) AppendNormalIndices(text, buffers, smooth, p);
    if (p->chosen.withTexCoords > 0) AppendUvIndices(text, buffers, p);
}
