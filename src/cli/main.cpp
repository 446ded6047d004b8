#include <cstdio>
#include <string>

#include "convert/convert_file.h"
#include "obj/text_scan.h"

int main(int argc, char** argv)
{
    ConversionOptions options;
    bool anyFailed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-uv") {
            options.megapov = true;
        } else if (argument == "-ct") {
            options.finish = true;
        } else {
            std::string base = argument;
            if (HasObjExtension(base)) base.resize(base.rfind('.'));
            if (!ConvertFile(base, options, ObjPathOf(argument, base))) anyFailed = true;
        }
    }
    std::printf("\nComplete!\n");
    return anyFailed ? 1 : 0;
}
