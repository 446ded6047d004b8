#pragma once
// The run over the file arguments: each one's base name and OBJ file, and the outputs that the
// run's conversions claim, so that no conversion overwrites another's output in another role.
#include <string>
#include <unordered_map>

#include "convert/conversion_options.h"

// The outputs that earlier conversions of one run wrote: path (absolute) -> role and base name.
struct OutputClaim {
    int role = 0; // 0 mesh include, 1 texture include, 2 UDO file, 3 scene
    std::string base;
};
struct OutputClaims {
    std::unordered_map<std::string, OutputClaim> byPath;
};

// Converts one file argument: cuts its .obj extension, and refuses it when one of its outputs is
// a file that an earlier conversion of the run wrote in another role (car.obj's texture include
// is cart.obj's mesh include). False when it was refused or its conversion failed.
bool ConvertArgument(const std::string& argument, const ConversionOptions& options, OutputClaims& claims);
// The OBJ file that a file argument names: base + ".obj", or the argument itself when its .obj
// extension was in another letter case ("MODEL.OBJ") and only the argument exists.
std::string ObjPathOf(const std::string& argument, const std::string& base);
// Whether a word of the command line names a file that ConvertArgument would read.
bool NamesObjFile(const std::string& argument);
// text as it may be shown on the terminal: every control byte as '?'.
std::string ShownOnTerminal(const std::string& text);
