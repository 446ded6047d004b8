#pragma once
// Reading the OBJ file in blocks of whole lines: the workers scan the blocks ahead while the
// converting thread handles each scanned block in turn.
#include "convert/convert_file.h"

// Reads and handles the whole OBJ file; a block that cannot be read ends it, after the lines
// before it (reported, and the conversion failed).
void ReadObjFile(ConversionState& state);
