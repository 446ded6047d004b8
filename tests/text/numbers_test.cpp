/*
 * Checks how decimal text becomes doubles, first one number at a time with ReadNumber, then
 * several to a line with ParseVector3, ParseVertex and ParseTexCoord. Tables of literals fix the
 * behaviour on odd input, and a run over generated texts holds ReadNumber to the bits
 * std::from_chars gives. Results are compared exactly, without a tolerance, so a change that only
 * shifts rounding fails too. Outputs of the line parsers are mostly filled with 9.0 beforehand, a
 * value no case expects, so that a component left unwritten shows.
 */
#include "text/numbers.h"

#include <charconv>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

TEST(ReadNumber, TakesLongestLeadingDecimal)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Text without a leading number gives 0.0, and so does a value too large for a double: 1e999
    // becomes 0.0, not infinity. An exponent without digits is dropped (1e+ is 1.0), only one sign
    // is taken (+-1 is 0.0), and 0x1p3 stops at the x, leaving the 0.
    const Case cases[] = {{"1.5e2x", 150.0}, {".5", 0.5},     {"-3.", -3.0},  {"  +2", 2.0},  {"1e", 1.0},
                          {"1e+", 1.0},      {"2E-1", 0.2},   {"x1", 0.0},    {"+-1", 0.0},   {"nan", 0.0},
                          {"inf", 0.0},      {"-inf", 0.0},   {"", 0.0},      {"0x1p3", 0.0}, {"1e999", 0.0},
                          {"-1e999", 0.0},   {"-.25", -0.25}, {"\t7\n", 7.0}, {"1.2.3", 1.2}, {".", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadNumber(c.text), c.expected);
    }
}

// Short decimals take a quicker path than from_chars: it must give the same double, bit for bit,
// on every form an exporter writes and on the lengths where it hands over to from_chars.
TEST(ReadNumber, QuickPathGivesWhatFromCharsGives)
{
    // The fixed seed makes every run test the same texts; adding or removing a draw below changes
    // all the texts after it.
    std::mt19937_64 random(7);
    // Chosen for hard rounding: 9007199254740993 is 2^53 + 1, halfway between two doubles; 1e22 is
    // the largest power of ten a double holds exactly and 1e23 the first it does not; others lie
    // at the smallest and largest finite values.
    std::vector<std::string> texts = {"0.1",
                                      "-0.000",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.30000000000000004",
                                      "9007199254740993",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "4.9406564584124654e-324",
                                      "1.7976931348623157e308",
                                      "000000000000000000001.5",
                                      "0.000000000000000000000000123",
                                      "2.2250738585072011e-308",
                                      "8.5e-7",
                                      "99999999999999.9",
                                      "-1.0E+5",
                                      "5e+0",
                                      "42",
                                      "-7",
                                      "000123",
                                      "7.",
                                      "-.5"};
    for (int k = 0; k < 200000; ++k) {
        std::string text;
        if (random() % 4 == 0) text += '-';
        // Up to 11 digits before the point and 19 after it, so as many as 30, more than a 64-bit
        // integer can hold.
        const int whole = static_cast<int>(random() % 12), fraction = static_cast<int>(random() % 20);
        for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
        text += '.';
        for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
        // One text in five gets an exponent, from -30 to 30.
        if (random() % 5 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        // Without a digit on either side of the point the text is no number, so it is left out.
        if (whole + fraction > 0) texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        // from_chars accepts neither a leading plus nor leading white space, so no text in the
        // list may begin with one.
        std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::general);
        const double got = ReadNumber(text);
        // Comparing bytes tells -0.0 from 0.0, which == does not: "-0.000" must keep its sign.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
        // the same number with more text after it, and at the end of a longer line
        const double followed = ReadNumber(text + " 12 7/8");
        ASSERT_EQ(std::memcmp(&followed, &expected, sizeof got), 0) << text;
        Point3 point;
        // Puts the number third, where ParseVector3 reads it from the rest of the line and it ends
        // with the string.
        ParseVector3("1 2 " + text, point);
        ASSERT_EQ(std::memcmp(&point.z, &expected, sizeof got), 0) << text;
    }
}

TEST(ParseVector3, ReadsTwoTokensAndTheLeadingNumberOfTheRest)
{
    struct Case {
        const char* text;
        double x, y, z;
    };
    // A blank at the start ends an empty first token, so "  1 2 3" gives 0, 1, 2, while a run of
    // blanks between tokens counts as one separator. A token without a number still uses up its
    // place as 0.0, and "1,2,3" is a single token, read as 1.
    const Case cases[] = {{"1.5e2 -2 .5", 150.0, -2.0, 0.5},
                          {"1 2", 1.0, 2.0, 0.0},
                          {"a 2 3", 0.0, 2.0, 3.0},
                          {"1 2 3abc", 1.0, 2.0, 3.0},
                          {"1 2 3 4", 1.0, 2.0, 3.0},
                          {"  1 2 3", 0.0, 1.0, 2.0},
                          {"1,2,3", 1.0, 0.0, 0.0},
                          {"", 0.0, 0.0, 0.0},
                          {"1.5x 2 3", 1.5, 2.0, 3.0},
                          {"+ 1 2", 0.0, 1.0, 2.0},
                          {"1e 2e1 3E-1", 1.0, 20.0, 0.3},
                          {"1\t2\t\t3", 1.0, 2.0, 3.0},
                          {"0001.250 -.5 7.", 1.25, -0.5, 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Point3 p{9.0, 9.0, 9.0};
        ParseVector3(c.text, p);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.z, c.z);
    }
}

// A v line of six numbers or more carries a colour in its fourth to sixth; its position is read
// as ParseVector3 reads it, whatever follows.
TEST(ParseVertex, ReadsAColourFromThreeMoreWords)
{
    struct Case {
        const char* text;
        bool coloured;
        Point3 colour;
    };
    // Words are counted, not numbers: "red green blue" makes a colour of zeros, and 3abc is one
    // word, so the colour begins after it. Values are passed on unscaled, 255 staying 255.0.
    const Case cases[] = {{"1 2 3", false, {}},
                          {"1 2 3 1", false, {}}, // x y z w
                          {"1 2 3 0.5 0.25", false, {}},
                          {"1 2 3 0.5 0.25 1", true, {0.5, 0.25, 1.0}},
                          {"1 2 3 255 128 0 1", true, {255.0, 128.0, 0.0}}, // and an alpha
                          {"1 2 3\t0.1\t0.2\t0.3  ", true, {0.1, 0.2, 0.3}},
                          {"1 2 3abc 0.1 0.2 0.3", true, {0.1, 0.2, 0.3}},
                          {"1 2 3 red green blue", true, {0.0, 0.0, 0.0}},
                          {"1 2", false, {}},
                          {"", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Point3 position{9.0, 9.0, 9.0};
        Point3 colour{9.0, 9.0, 9.0};
        Point3 expected{9.0, 9.0, 9.0};
        // The position is held to ParseVector3's own result, so the two must change together.
        ParseVector3(c.text, expected);
        EXPECT_EQ(ParseVertex(c.text, position, colour), c.coloured);
        EXPECT_EQ(position.x, expected.x);
        EXPECT_EQ(position.y, expected.y);
        EXPECT_EQ(position.z, expected.z);
        // What colour holds after a false return is left open.
        if (!c.coloured) continue;
        EXPECT_EQ(colour.x, c.colour.x);
        EXPECT_EQ(colour.y, c.colour.y);
        EXPECT_EQ(colour.z, c.colour.z);
    }
}

TEST(ParseTexCoord, ReadsUAndLeadingNumberOfTheRest)
{
    // Kept for both calls: v is 0.25 when the second begins, so 0.0 afterwards shows that a
    // missing v is written as zero.
    TexCoord tc{9.0, 9.0};
    ParseTexCoord("0.5 0.25 0.0", tc);
    EXPECT_EQ(tc.u, 0.5);
    EXPECT_EQ(tc.v, 0.25);
    ParseTexCoord("0.5", tc);
    EXPECT_EQ(tc.u, 0.5);
    EXPECT_EQ(tc.v, 0.0);
}
