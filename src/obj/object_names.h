#pragma once
// Object names: one slot per object of the file, filled by g and o statements or made up, each
// an identifier that POV-Ray accepts and that no earlier object of the file has.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct GroupNameTable {
    std::vector<std::string> names;  // slot i: the name of the i-th object of the file
    std::int32_t current = 0;        // the slot of the object being read
    bool currentNamed = false;       // a g statement has named the current object
    std::string objectStatementName; // the last o statement since the previous object ended
    bool hasObjectStatementName = false;
    bool previousHadFaces = true; // the object before the current one had faces
    std::unordered_map<std::string, std::vector<std::int32_t>> slotsByName; // finished slots only
};

// Handler of g: sanitises and validates rest in place, reports it, makes it unique and stores it
// in slot current.
void SetGroupName(GroupNameTable& groups, std::string& rest, bool quiet = false);
// Handler of o: remembers the name for the current object, should no g statement name it.
void SetObjectStatementName(GroupNameTable& groups, std::string_view rest);
// Appends one "a" per earlier slot, in ascending order, whose name equals the name so far.
void MakeUniqueGroupName(std::string& name,
                         const GroupNameTable& groups); // Gives the current object its final name (a name for
                                                        // an object that no g statement named) and
// returns it.
const std::string& SettleObjectName(GroupNameTable& groups);
// Moves to the next slot after the current object has been written.
void AdvanceGroupSlot(GroupNameTable& groups, bool objectHadFaces);
