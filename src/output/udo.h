#pragma once
// The Moray UDO file: the mesh include and union to place, and every object's wireframe.
#include <memory>
#include <string>

#include "mesh/object_buffers.h"
#include "mesh/object_edges.h"
#include "output/text_out.h"
#include "parallel/ordered_text.h"

// The two head lines, naming "%s.inc" and the union poser_object.
void WriteUdoHeader(OutputFile& udo, const std::string& base);
// The object's vertex section (own vertices, then borrowed ones) and its edge section, their
// pieces left on their way in text: the vertex section can
// be made before the object's edges are known.
// keep holds buffers alive until the pieces are made (null when the caller finishes text first).
void AppendUdoVertices(OrderedText& text, const std::string& name, const ObjectBuffers& buffers,
                       const std::shared_ptr<const void>& keep = nullptr);
void AppendUdoEdges(OrderedText& text, const std::string& name, const ObjectBuffers& buffers);
// The edge section as one piece, whose task first finds the object's edges (RecordFaceEdges) and
// spills the list as it is made: nothing else may change buffers until the piece is made.
void AppendUdoEdgesToFind(OrderedText& text, const std::string& name, ObjectBuffers& buffers,
                          const std::shared_ptr<const void>& keep);
