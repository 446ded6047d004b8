#pragma once
// One conversion's handling of the OBJ statements, in file order: where an object ends, and what
// each statement adds to the model, the material table and the mesh include.
#include "convert/convert_file.h"
#include "obj/statement_scan.h"

// Handles the scanned statements of one block, each against what the statements before it left;
// an object that a statement ends is handed to the writers.
void HandleBlock(ConversionState& state, const ScannedBlock& block);
