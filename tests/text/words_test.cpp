/*
 * Checks the helpers that cut lines, statements, file names and comments into parts, each against
 * a table of inputs and exact results. StripLineEnd and SplitExtension shorten their argument in
 * place, SplitStatement hands back two views, and the others return their answer. The tests share
 * no state and can run in any order.
 */
#include "text/words.h"

#include <gtest/gtest.h>
#include <string>

TEST(StripLineEnd, CutsAtFirstFeedThenFirstReturn)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The order of cuts shows in "abc\rdef\n": the feed goes first, then everything from the
    // return on, leaving abc.
    const Case cases[] = {{"v 1 2 3\r\n", "v 1 2 3"},
                          {"abc\rdef\n", "abc"},
                          {"abc\ndef\r", "abc"},
                          {"plain", "plain"},
                          {"", ""},
                          {"\n", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view line = c.text;
        StripLineEnd(line);
        EXPECT_EQ(line, c.expected);
    }
}

TEST(SplitStatement, CutsKeywordAndRest)
{
    struct Case {
        std::string source;
        std::string keyword;
        std::string rest;
    };
    // A leading blank means an empty keyword, with the whole statement in rest. Blanks between the
    // two are skipped, but those at the end of rest stay.
    const Case cases[] = {{"v 1 2 3", "v", "1 2 3"},
                          {"v  \t 1 2 3  ", "v", "1 2 3  "},
                          {"  v 1 2 3", "", "v 1 2 3"},
                          {"#comment text", "#comment", "text"},
                          {"usemtl", "usemtl", ""},
                          {"", "", ""},
                          {std::string(3000, 'k') + " " + std::string(3000, 'r'), std::string(3000, 'k'),
                           std::string(3000, 'r')}};
    for (const Case& c : cases) {
        // Keeps the trace short for the case of 6001 characters.
        SCOPED_TRACE(c.source.substr(0, 40));
        std::string_view keyword;
        std::string_view rest;
        SplitStatement(c.source, keyword, rest);
        EXPECT_EQ(keyword, c.keyword);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(SplitExtension, CutsAtLastDot)
{
    struct Case {
        const char* name;
        const char* stem;
        const char* ext;
    };
    // Folders get no special care: a dot in a folder's name cuts there when the file has none.
    // "tex." and "tex" give the same result.
    const Case cases[] = {{"tex.bmp", "tex", "bmp"},         {"tex.BMP", "tex", "BMP"}, {"a.b.c", "a.b", "c"},
                          {"dir.old/tex", "dir", "old/tex"}, {"tex.", "tex", ""},       {"tex", "tex", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        // Filled beforehand so that a name without a dot proves ext is emptied.
        std::string ext = "junk";
        SplitExtension(name, ext);
        EXPECT_EQ(name, c.stem);
        EXPECT_EQ(ext, c.ext);
    }
}

TEST(HasObjExtension, IsCaseBlindOnTextAfterLastDot)
{
    struct Case {
        const char* name;
        bool expected;
    };
    // The text after the dot must be exactly obj, so a trailing blank refuses it; an empty stem is
    // accepted.
    const Case cases[] = {
        {"MODEL.OBJ", true}, {"x.Obj", true},  {".obj", true},        {"a.obj.bak", false},
        {"obj", false},      {"model", false}, {"model.obj ", false}, {"old.parts/model", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasObjExtension(c.name), c.expected);
    }
}

TEST(CutComment, HashAfterWhiteSpaceBeginsAComment)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A hash inside a word belongs to the name. The white space before a comment goes with it, so
    // "x  #" leaves x.
    const Case cases[] = {{"a.mtl # comment", "a.mtl"}, {"a.mtl\t#c", "a.mtl"}, {"# all", ""},
                          {"a#b.mtl", "a#b.mtl"},       {"a.mtl", "a.mtl"},     {"x  #", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CutComment(c.text), c.expected);
    }
    // The backslash before a blank is dropped and the blank kept.
    EXPECT_EQ(UnescapeBlanks("my\\ lib\\ 2.mtl"), "my lib 2.mtl");
    EXPECT_EQ(UnescapeBlanks("C:\\maps\\a.png"), "C:\\maps\\a.png"); // other backslashes stay
}
