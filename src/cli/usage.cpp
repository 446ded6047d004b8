/*
 * Prints the program's help and version texts for the command line. The caller chooses where the
 * help goes: main sends it to standard output when asked for it, and to standard error, with exit
 * status 2, when no file is given. Neither function flushes or reports a failed write, so main
 * flushes standard output afterwards and takes its exit status from that.
 */
#include "cli/usage.h"

// The limits and defaults in this text are plain words, not taken from the parsing code: 60
// degrees for -sm, 25 and -89 to 89 for -view, 1024 threads for -j. A change to one of them in
// main.cpp must be repeated here.
void PrintUsage(std::FILE* stream)
{
    // The adjacent literals join into one string, and fputs writes it as it stands, so a percent
    // sign added here would need no doubling.
    std::fputs("Usage: meshferry [OPTION]... FILE[.obj]...\n"
               "Converts Wavefront OBJ models, with their MTL material libraries, into POV-Ray scenes.\n"
               "Options act on the file arguments after them.\n"
               "\n"
               "  -uv         mesh2 objects with UV-mapped image and bump maps (MegaPOV / POV-Ray 3.5+)\n"
               "  -ct         give every texture a finish block from the material's shading values;\n"
               "              materials that give off light (Ke) light the scene (radiosity)\n"
               "  -q, --quiet  quiet, for batches: warnings and Sorry lines alone, each naming its file\n"
               "  -sm[=DEG]   smooth normals for faces without any, blending faces within DEG degrees (60)\n"
               "  -tr         transparency from the materials' d and Tr\n"
               "  -zup        the model was made with z up: the scene stands it upright\n"
               "  -view=AZ[,EL]  the camera AZ degrees round the model from the front and EL up\n"
               "              (default 25, from -89 to 89), framing the whole model at any picture size\n"
               "  -lines[=R]  draw l and p elements as cylinders and spheres of radius R (default: a\n"
               "              small share of the model's size)\n"
               "  -o, --output DIR  write the outputs of the later file arguments into DIR (made if\n"
               "              missing); the scene renders there (also --output=DIR)\n"
               "  -j, --jobs N  convert each file with N threads (1 to 1024; default: the CPUs it may\n"
               "              use; also --jobs=N); the outputs are the same for every N\n"
               "  -h, --help  print this text and exit\n"
               "  --version   print the version and exit\n"
               "\n"
               "For FILE.obj it writes, next to it (or into DIR):\n"
               "  FILE.inc    the mesh include: one object per OBJ object and their union poser_object\n"
               "  FILEt.inc   the texture include: one texture per material\n"
               "  FILEu.udo   a Moray UDO file: every object's vertices and edges\n"
               "  FILE.pov    a scene that renders the model at once\n"
               "\n"
               "Example: meshferry -uv -o scenes models/chair.obj && cd scenes && povray chair.pov\n"
               "The exit status is 0 when every file converted, 1 when one failed, 2 without a file\n"
               "or for a word that starts with '-' and is neither an option nor a file.\n",
               stream);
}

void PrintVersion()
{
    // The %s needs MESHFERRY_VERSION to be a C string, not a bare number.
    std::printf("meshferry %s\n", MESHFERRY_VERSION);
}
