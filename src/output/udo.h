#pragma once
// The Moray UDO file: the mesh include and union to place, and every object's wireframe.
#include <string>

#include "obj/object_buffers.h"
#include "output/text_out.h"

// The two head lines, naming "%s.inc" and the union poser_object.
void WriteUdoHeader(OutputFile& udo, const std::string& base);
// The object's vertex section (own vertices, then borrowed ones) and its edge section.
void WriteUdoObject(OutputFile& udo, const std::string& name, const ObjectBuffers& buffers);
