#pragma once
// The words of a statement line: line ends, white space, comments, escaped blanks, extensions,
// and names made safe to show on a terminal.
#include <string>
#include <string_view>

// Ends line at its first line feed, then at its first carriage return.
void StripLineEnd(std::string_view& line);
// text without the white space at its start.
std::string_view TrimLeadingSpace(std::string_view text);
// text without the white space at its end.
std::string_view TrimTrailingSpace(std::string_view text);
// The text before its comment, trailing white space cut: a '#' at the start or after white space
// begins one ("mtllib a.mtl # from Blender").
std::string_view CutComment(std::string_view text);
// A name with its escaped blanks ("my\ lib.mtl") made plain blanks.
std::string UnescapeBlanks(std::string_view text);
// keyword: the leading run of non-white-space; rest: what follows the white space behind it.
void SplitStatement(std::string_view source, std::string_view& keyword, std::string_view& rest);
// Cuts name at its last dot; ext gets the text after it (empty when name holds no dot).
void SplitExtension(std::string& name, std::string& ext);
// True when the text after the last dot of name is "obj" in any letter case.
bool HasObjExtension(std::string_view name);
// text for the console: every control byte shown as '?', so that a name taken from a file cannot
// move the cursor, retitle or clear the user's terminal.
std::string ForTerminal(std::string_view text);
