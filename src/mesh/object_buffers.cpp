/*
 * Empties the per-object state between two objects of a file and notes the outlines of polygons
 * cut by ears. Clearing resets the whole struct, then hands chosen arrays back emptied, so that
 * their capacity serves the next object. The file's records stay, and the bases move past them so
 * that local numbering starts anew.
 */
#include "mesh/object_buffers.h"

#include <algorithm>

void ClearObjectParts(ObjectParts& parts, std::size_t usedVertices)
{
    ObjectParts old = std::move(parts);
    parts = ObjectParts{}; // every field at its start, one added later too
    // the storage worth keeping comes back, emptied
    const auto used = static_cast<std::ptrdiff_t>(std::min(usedVertices, old.firstEdgeOfLow.size()));
    // Only the entries the object could have touched are reset; those past them still hold -1 and
    // 0, so usedVertices must not be too low. With 10 vertices and 5000 entries, 10 are refilled.
    std::fill(old.firstEdgeOfLow.begin(), old.firstEdgeOfLow.begin() + used, -1);
    std::fill(old.chainLength.begin(), old.chainLength.begin() + used, 0);
    parts.firstEdgeOfLow = std::move(old.firstEdgeOfLow);
    parts.chainLength = std::move(old.chainLength);
    ClearEdgeKeys(old.edgeKeys);
    parts.edgeKeys = std::move(old.edgeKeys);
    ClearFaces(old.faces);
    parts.faces = std::move(old.faces);
    for (auto* list : {&old.nextEdgeOfLow, &old.edgeHigh}) list->clear();
    parts.nextEdgeOfLow = std::move(old.nextEdgeOfLow);
    parts.edgeHigh = std::move(old.edgeHigh);
    old.newEdgeBits.clear();
    parts.newEdgeBits = std::move(old.newEdgeBits);
    for (auto* list : {&old.flatFaces, &old.startsPolygon}) list->clear();
    parts.flatFaces = std::move(old.flatFaces);
    parts.startsPolygon = std::move(old.startsPolygon);
    old.runs.materials.clear();
    parts.runs.materials = std::move(old.runs.materials);
    old.cutOutlines.clear();
    parts.cutOutlines = std::move(old.cutOutlines);
    old.outlineVertices.clear();
    parts.outlineVertices = std::move(old.outlineVertices);
    BorrowedRecords* const kept[] = {&old.borrowedVertices, &old.borrowedNormals, &old.borrowedTexCoords};
    BorrowedRecords* const into[] = {&parts.borrowedVertices, &parts.borrowedNormals,
                                     &parts.borrowedTexCoords};
    for (int k = 0; k < 3; ++k) {
        ClearBorrowed(*kept[k]);
        *into[k] = std::move(*kept[k]);
    }
}

void ResetForNextObject(ObjectBuffers& buffers)
{
    // The vertex count is taken before anything changes, as it depends on the old base and the
    // borrowed vertices.
    ClearObjectParts(buffers, static_cast<std::size_t>(ObjectVertexCount(buffers)));
    buffers.vertexBase = RecordCount(buffers.vertices);
    buffers.normalBase = RecordCount(buffers.normals);
    buffers.texBase = RecordCount(buffers.texCoords);
}

void NoteCutOutline(ObjectParts& parts, std::size_t firstFace, const Corner* corners, std::size_t count)
{
    // The list's size is read before the corners are appended: after 4 noted vertices, a pentagon
    // gets firstCorner 4 and fills 4 to 8.
    parts.cutOutlines.push_back(CutOutline{firstFace, parts.outlineVertices.size(), count});
    for (std::size_t k = 0; k < count; ++k) parts.outlineVertices.push_back(corners[k].vertex);
}
