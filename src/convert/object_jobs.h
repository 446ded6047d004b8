#pragma once
// A finished object on its way to the mesh include and the UDO file: its text is made by the
// workers while the file is read on.
#include <string>

#include "convert/convert_file.h"

// How an object's text is shared out: while the file is read on, small objects go whole to one
// worker each; the file's last object, which nothing is read beside, is made in pieces by all.
enum class ObjectPlace : std::uint8_t { MidFile, EndOfFile };

// Hands the object just read (state.buffers' parts) to the writers; the notes on standard error
// are printed here, in file order. An object with nothing to write (no faces, or only faces left
// out) is declared as an empty union only with declareEmpty: POV-Ray warns of each. Whether it
// was declared is set in the slot's entry of state.threads->slotDeclared (added here) by the time
// the mesh include's text is finished. state.buffers gets the storage of an earlier object for
// the next one.
void WriteObject(ConversionState& state, const std::string& name, ObjectPlace place = ObjectPlace::MidFile,
                 bool declareEmpty = false);
