/*
 * Checks how group and object statements turn into names that can be declared in POV-Ray. A
 * GroupNameTable holds names by slot, and naming acts on the current one, so AdvanceGroupSlot has
 * to come before the next name is given. A new name is compared with those in earlier slots, which
 * makes the outcome of a case depend on the order of its names.
 */
#include "obj/object_names.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {
// A table whose finished slots hold names, in order, and whose current slot follows them.
GroupNameTable TableOf(const std::vector<std::string>& names)
{
    GroupNameTable groups;
    for (const std::string& name : names) {
        // Makes the current slot the last one, so that back() is the slot that AdvanceGroupSlot
        // then finishes.
        groups.names.resize(static_cast<std::size_t>(groups.current) + 1);
        groups.names.back() = name;
        groups.currentNamed = true;
        AdvanceGroupSlot(groups, true);
    }
    return groups;
}

// Names the current slot and returns what was stored, keeping the message off stderr. The slot
// stays current, so callers advance before the next name.
std::string GroupName(GroupNameTable& groups, const std::string& rest)
{
    std::string name = rest;
    testing::internal::CaptureStderr();
    SetGroupName(groups, name);
    testing::internal::GetCapturedStderr();
    return groups.names[static_cast<std::size_t>(groups.current)];
}
} // namespace

TEST(MakeUniqueGroupName, OnePassOverEarlierSlots)
{
    struct Case {
        std::vector<std::string> earlier;
        std::string name;
        std::string expected;
    };
    // Earlier slots are compared once, in order, and a match appends an "a": body meets body, then
    // bodya, and ends as bodyaa. With bodya first, that slot is already passed when body becomes
    // bodya.
    const Case cases[] = {{{"body", "bodya"}, "body", "bodyaa"},
                          {{"bodya", "body"}, "body", "bodya"},
                          {{"body", "body_1"}, "head", "head"},
                          {{}, "body", "body"},
                          {{"p", "pa", "paa"}, "p", "paaa"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupNameTable groups = TableOf(c.earlier);
        std::string name = c.name;
        MakeUniqueGroupName(name, groups);
        EXPECT_EQ(name, c.expected);
    }
}

TEST(SetGroupName, MakesIdentifiersThatPovRayAccepts)
{
    struct Case {
        std::vector<std::string> earlier;
        std::string rest;
        std::string stored;
        std::string message; // what "Current group" shows
    };
    // The accented letter is two bytes in UTF-8 and gives two underscores. The message shows the
    // name before it is made unique: bodya is stored, body is shown.
    const Case cases[] = {
        {{}, "Body Part", "Body_Part", "Body_Part"},
        {{}, "head.L", "head_L", "head_L"},
        {{}, "", "_", "_"},
        {{}, "2nd", "_2nd", "_2nd"},
        {{}, "box", "_box", "_box"},
        {{}, "x", "_x", "_x"},
        {{}, "poser_object", "_poser_object", "_poser_object"},
        {{}, "skin_texture", "skin_texture_", "skin_texture_"},
        {{}, "caf\xC3\xA9", "caf__", "caf__"},
        {{"gamm"}, "gamm", "_gamma", "gamm"}, // "gamma" is reserved: a leading "_", then unique again
        {{"body"}, "body", "bodya", "body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        GroupNameTable groups = TableOf(c.earlier);
        std::string name = c.rest;
        testing::internal::CaptureStderr();
        SetGroupName(groups, name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nCurrent group " + c.message + "\n");
        EXPECT_EQ(groups.names[static_cast<std::size_t>(groups.current)], c.stored);
    }
}

TEST(SetGroupName, ManyEqualNamesStayWithinPovRaysIdentifierLength)
{
    GroupNameTable groups;
    std::vector<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string name = GroupName(groups, "p");
        EXPECT_LE(name.size(), 255U);
        seen.push_back(name);
        AdvanceGroupSlot(groups, true);
    }
    EXPECT_EQ(seen[0], "p");
    EXPECT_EQ(seen[3], "paaa");
    // This 255th name has 255 characters. Another letter would pass the limit, so the 256th keeps
    // 240 characters and adds its place in the table, 244 in all.
    EXPECT_EQ(seen[254], "p" + std::string(254, 'a'));
    EXPECT_EQ(seen[255], "p" + std::string(239, 'a') + "_256");
    EXPECT_EQ(seen[299], "p" + std::string(239, 'a') + "_300");
}

TEST(SettleObjectName, NamesObjectsThatNoGroupNamed)
{
    GroupNameTable groups;
    EXPECT_EQ(SettleObjectName(groups), "object_1");
    AdvanceGroupSlot(groups, true);
    SetObjectStatementName(groups, "Cube.001");
    EXPECT_EQ(SettleObjectName(groups), "Cube_001");
    AdvanceGroupSlot(groups, false); // Cube_001 had no faces: an s line cut them off
    // Advancing with false uses up a slot but keeps the name from the o statement, while advancing
    // with true drops it, so the fourth slot is named by its number.
    EXPECT_EQ(SettleObjectName(groups), "Cube_001a");
    AdvanceGroupSlot(groups, true);
    EXPECT_EQ(SettleObjectName(groups), "object_4");
    AdvanceGroupSlot(groups, true);
    SetObjectStatementName(groups, "ignored");
    EXPECT_EQ(GroupName(groups, "chest"), "chest"); // a g statement wins over o
    EXPECT_EQ(SettleObjectName(groups), "chest");
}

TEST(SetGroupName, NamesDifferFromEveryEarlierOneAndStayWithinTheLimit)
{
    struct Case {
        const char* what;
        std::vector<std::string> groups;
    };
    const std::string long250(250, 'b');
    // The first six copies take 250 to 255 characters; from the seventh on, the added letters no
    // longer fit.
    std::vector<std::string> crafted(13, long250);    // the letters the rule appends reach 256
    crafted.push_back(std::string(240, 'b') + "_15"); // the shortened form of the next one, taken early
    crafted.push_back(long250);
    crafted.push_back(long250);
    // In "aa, a, a" the third name becomes aa after the slot holding aa was passed, so a single
    // pass would repeat it.
    const Case cases[] = {{"aa, a, a", {"aa", "a", "a"}},
                          {"a, aa, a, a", {"a", "aa", "a", "a", "aaa"}},
                          {"crafted long names", crafted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupNameTable groups;
        std::set<std::string> seen;
        for (const std::string& rest : c.groups) {
            const std::string name = GroupName(groups, rest);
            EXPECT_LE(name.size(), 255U);
            EXPECT_TRUE(seen.insert(name).second) << name << " declared twice";
            AdvanceGroupSlot(groups, true);
        }
    }
}
