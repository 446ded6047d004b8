#pragma once
#include <cstdio>
// The usage text of --help, the one version of the program, and the options the command line knows.

// Prints the usage text (synopsis, options, the files written, an example) to stream.
void PrintUsage(std::FILE* stream);
// Prints "meshferry VERSION" to standard output.
void PrintVersion();
