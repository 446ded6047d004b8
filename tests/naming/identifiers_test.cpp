/*
 * Checks two functions that rewrite a name in place. Each test copies the table's input, passes
 * the copy and compares what it has become with the expected text. SCOPED_TRACE names the input of
 * a row that fails.
 */
#include "naming/identifiers.h"

#include <gtest/gtest.h>
#include <string>

TEST(SanitizeName, KeepsOnlyAsciiLettersAndDigits)
{
    struct Case {
        std::string name;
        std::string expected;
    };
    // Replacement goes byte by byte, so a two-byte UTF-8 letter becomes two underscores. The
    // explicit length 6 keeps the NUL in the input, where a plain literal would end.
    const Case cases[] = {
        {"my_group", "my_group"}, {"Body Part-1.L", "Body_Part_1_L"},        {"head ", "head_"},
        {"caf\xC3\xA9", "caf__"}, {std::string("a\0b\tc\x7f", 6), "a_b_c_"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        SanitizeName(name);
        EXPECT_EQ(name, c.expected);
    }
}

TEST(MakeMaterialName, TextureIdentifierParses)
{
    struct Case {
        std::string name;
        std::string expected;
    };
    // An underscore is put before a leading digit, before "interior" and before lower-case vc
    // followed by digits alone, so vc1a and VC3 stay. 300 letters are cut to 247.
    const Case cases[] = {{"skin", "skin"},
                          {"Skin Tone.1", "Skin_Tone_1"},
                          {"interior", "_interior"},
                          {"1st", "_1st"},
                          {"", ""},
                          {std::string(300, 'n'), std::string(247, 'n')},
                          {"gl\xC3\xA4s", "gl__s"},
                          // vc and a number is the name of a vertex colour's texture
                          {"vc12", "_vc12"},
                          {"vc", "vc"},
                          {"vc1a", "vc1a"},
                          {"VC3", "VC3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        MakeMaterialName(name);
        EXPECT_EQ(name, c.expected);
    }
}
