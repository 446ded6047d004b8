#pragma once
// The edges of an object's faces, each recorded once, for the UDO file's outline of the object.
#include <cstddef>
#include <cstdint>

#include "mesh/object_buffers.h"

// Records the edges between consecutive corners of the f statements of faces[first..], in order:
// once an object's faces are all read, its edges can be found while other work goes on.
void RecordFaceEdges(ObjectBuffers& buffers, std::size_t first);
// Records the edge between the global vertex indices a and b, at most once per object; true when
// it is new.
bool RecordEdge(ObjectBuffers& buffers, std::int32_t a, std::int32_t b);
// The edges recorded by RecordFaceEdges listed in the order the faces first met them, each as that
// face named it: the faces are passed again, and the edges that were new at them are listed.
struct EdgeWalk {
    std::size_t next = 0;    // the bit of newEdgeBits to look at next
    std::size_t outline = 0; // the first cut polygon's outline that may hold it
};
// Puts the next edges (up to room of them) at out and returns how many; 0 once all are listed.
// The buffers may not change while a walk goes on.
std::size_t NextEdges(const ObjectBuffers& buffers, EdgeWalk& walk, Edge* out, std::size_t room);
