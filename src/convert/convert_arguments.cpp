#include "convert/convert_arguments.h"

#include <filesystem>

#include "convert/convert_file.h"
#include "text/console.h"
#include "text/words.h"

std::string ObjPathOf(const std::string& argument, const std::string& base)
{
    const std::string lower = base + ".obj";
    if (argument == lower || argument == base) return lower;
    std::error_code error;
    if (std::filesystem::exists(lower, error) || !std::filesystem::is_regular_file(argument, error))
        return lower;
    return argument;
}

namespace {
// A file argument without its .obj extension (in any letter case): the name of its sources.
std::string SourceOf(const std::string& argument)
{
    return HasObjExtension(argument) ? argument.substr(0, argument.rfind('.')) : argument;
}
} // namespace

bool NamesObjFile(const std::string& argument)
{
    // a folder named WORD.obj is no file to convert: -WORD is then a mistyped option
    std::error_code error;
    const std::filesystem::path path = ObjPathOf(argument, SourceOf(argument));
    return std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error);
}

std::string ShownOnTerminal(const std::string& text)
{
    return ForTerminal(text);
}

namespace {
constexpr const char* Roles[4] = {"mesh include", "texture include", "UDO file", "scene"};

// An output is known by its folder as the file system names it (every link and "." resolved, so
// that two spellings of one folder meet) and its own name, as written: an output that is a link
// is replaced, not followed.
std::string ClaimKey(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::filesystem::path file = (error ? std::filesystem::path(path) : absolute).lexically_normal();
    const std::filesystem::path folder = std::filesystem::weakly_canonical(file.parent_path(), error);
    return error ? file.string() : (folder / file.filename()).string();
}
} // namespace

bool ConvertArgument(const std::string& argument, const ConversionOptions& options, OutputClaims& claims)
{
    const std::string source = SourceOf(argument);
    // -q: the Sorry lines below begin with the model's name too
    const MessageModel model(ObjPathOf(argument, source), options.quiet);
    std::string base = source;
    if (!options.outputFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.outputFolder, error);
        if (!std::filesystem::is_directory(options.outputFolder, error)) {
            // the system's reason: a file in the way, no right to write, ...
            std::error_code made;
            std::filesystem::create_directories(options.outputFolder, made);
            std::string reason = made ? made.message() : error ? error.message() : "Not a directory";
            Sorry("Can't make the folder '%s' for '%s': %s\n", ForTerminal(options.outputFolder).c_str(),
                  ForTerminal(argument).c_str(), reason.c_str());
            return false;
        }
        base =
            (std::filesystem::path(options.outputFolder) / std::filesystem::path(source).filename()).string();
    }
    const std::string outputs[4] = {base + ".inc", base + "t.inc", base + "u.udo", base + ".pov"};
    for (int role = 0; role < 4; ++role) {
        const auto found = claims.byPath.find(ClaimKey(outputs[role]));
        if (found == claims.byPath.end() || found->second.role == role) continue;
        Sorry("'%s' would overwrite '%s' of '%s'\n", ForTerminal(outputs[role]).c_str(),
              Roles[found->second.role], ForTerminal(found->second.base).c_str());
        return false;
    }
    const bool converted = ConvertFile(base, options, ObjPathOf(argument, source));
    for (int role = 0; role < 4; ++role) claims.byPath[ClaimKey(outputs[role])] = OutputClaim{role, base};
    return converted;
}
