#include "obj/object_names.h"

#include <algorithm>
#include <cstdio>

#include "naming/identifiers.h"
#include "naming/pov_reserved_words.h"
#include "text/characters.h"

namespace {
// POV-Ray refuses identifiers longer than this ("String too long").
constexpr std::size_t MaxIdentifierLength = 255;
constexpr std::size_t ShortenedNameLength = 240;

// True when an earlier object of the file is declared under name.
bool IsTaken(const std::string& name, const GroupNameTable& groups)
{
    return groups.slotsByName.find(name) != groups.slotsByName.end();
}

// The one-pass rule, then as many letters more as it takes to differ from every earlier name:
// the rule alone gives groups aa, a, a the names aa, a, aa.
void MakeNewName(std::string& name, const GroupNameTable& groups)
{
    MakeUniqueGroupName(name, groups);
    while (IsTaken(name, groups) && name.size() <= MaxIdentifierLength) name += 'a';
}

// Uniqueness, then the two rules that uniqueness itself can break: a reserved word made by the
// appended letters, and a name grown past what POV-Ray accepts.
void MakeFinalName(std::string& name, const GroupNameTable& groups)
{
    MakeNewName(name, groups);
    if (IsPovReservedWord(name)) {
        name.insert(name.begin(), '_');
        MakeNewName(name, groups);
    }
    if (name.size() > MaxIdentifierLength) {
        // the object's own number makes the name new; a counter covers a file that used it already
        const std::string shortened = name.substr(0, ShortenedNameLength) + "_" +
                                      std::to_string(static_cast<long long>(groups.current) + 1);
        name = shortened;
        for (long long k = 1; IsTaken(name, groups); ++k) name = shortened + "_" + std::to_string(k);
    }
}

void StoreCurrentName(GroupNameTable& groups, std::string name)
{
    if (groups.names.size() <= static_cast<std::size_t>(groups.current))
        groups.names.resize(static_cast<std::size_t>(groups.current) + 1);
    groups.names[static_cast<std::size_t>(groups.current)] = std::move(name);
}
} // namespace

void SetGroupName(GroupNameTable& groups, std::string& rest, bool quiet)
{
    SanitizeName(rest);
    MakeValidObjectName(rest);
    if (!quiet) std::fprintf(stderr, "\nCurrent group %s\n", rest.c_str());
    MakeFinalName(rest, groups);
    StoreCurrentName(groups, rest);
    groups.currentNamed = true;
}

void SetObjectStatementName(GroupNameTable& groups, std::string_view rest)
{
    groups.objectStatementName.assign(rest);
    groups.hasObjectStatementName = true;
}

void MakeUniqueGroupName(std::string& name, const GroupNameTable& groups)
{
    // The one-pass rule over the earlier slots, answered from the index of finished slots: find
    // the first slot at or after the scan position that holds the name so far.
    std::int32_t from = 0;
    for (;;) {
        const auto found = groups.slotsByName.find(name);
        if (found == groups.slotsByName.end()) return;
        const std::vector<std::int32_t>& slots = found->second;
        const auto slot = std::lower_bound(slots.begin(), slots.end(), from);
        if (slot == slots.end() || *slot >= groups.current) return;
        name += 'a';
        from = *slot + 1;
    }
}

const std::string& SettleObjectName(GroupNameTable& groups)
{
    const auto slot = static_cast<std::size_t>(groups.current);
    if (!groups.currentNamed) {
        std::string name;
        if (groups.hasObjectStatementName) {
            name = groups.objectStatementName;
        } else if (!groups.previousHadFaces && slot > 0) {
            name = groups.names[slot - 1];
        } else {
            name = "object_" + std::to_string(slot + 1);
        }
        SanitizeName(name);
        MakeValidObjectName(name);
        MakeFinalName(name, groups);
        StoreCurrentName(groups, std::move(name));
        groups.currentNamed = true;
    }
    return groups.names[slot];
}

void AdvanceGroupSlot(GroupNameTable& groups, bool objectHadFaces)
{
    SettleObjectName(groups);
    groups.slotsByName[groups.names[static_cast<std::size_t>(groups.current)]].push_back(groups.current);
    ++groups.current;
    groups.currentNamed = false;
    groups.hasObjectStatementName = false;
    groups.objectStatementName.clear();
    groups.previousHadFaces = objectHadFaces;
}
