/*
 * Checks how a material's image name becomes the keyword and file name given to POV-Ray, and what
 * the user is told about the images a scene needs. Tables of names go straight to SplitImageName,
 * while the advice tests build materials, run ReportImageFiles and compare everything it prints.
 * The texts are compared whole, so a change of wording, order or line ends fails here.
 */
#include "material/images.h"

#include <gtest/gtest.h>

namespace {
Material MaterialOf(const std::string& name, const std::string& mapKd, const std::string& mapBump)
{
    Material m;
    m.name = name;
    m.mapKd = mapKd;
    m.mapBump = mapBump;
    return m;
}

// Capture has to begin before the report and end after it, since the report goes to stdout.
// Entries keep the order given, which fixes the order of the expected lines.
std::string Advice(const std::vector<Material>& materials)
{
    MaterialTable table;
    for (const Material& m : materials) table.entries.push_back(m);
    testing::internal::CaptureStdout();
    ReportImageFiles(table);
    return testing::internal::GetCapturedStdout();
}
} // namespace

TEST(SplitImageName, TypesPovRayReadsInAnyLetterCase)
{
    struct Case {
        const char* ext;
        bool expected;
    };
    // The ending must match as a whole: "png " with its trailing space is refused.
    const Case cases[] = {{"PNG", true},  {"Jpg", true},  {"", false},    {"png ", false}, {"bmp", true},
                          {"Gif", true},  {"IFF", true},  {"pgm", true},  {"PPM", true},   {"tga", true},
                          {"tiff", true}, {"TIF", true},  {"jpeg", true}, {"exr", true},   {"hdr", true},
                          {"psd", false}, {"sys", false}, {"webp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(SplitImageName(std::string("map.") + c.ext).imageType, c.expected);
    }
}

TEST(SplitImageName, KeywordAndTheFileThatPovRayReads)
{
    struct Case {
        const char* name;
        const char* keyword;
        const char* fileName;
        bool imageType;
    };
    // An unknown ending falls back to png, and the file name changes with it: skin.psd gives
    // skin.png. A known ending keeps the name's own letter case, only the keyword being lower
    // case.
    const Case cases[] = {
        {"tex.BMP", "bmp", "tex.BMP", true},        {"a.b.tga", "tga", "a.b.tga", true},
        {"skin.jpg", "jpeg", "skin.jpg", true},     {"Skin.JPEG", "jpeg", "Skin.JPEG", true},
        {"maps/t.TIF", "tiff", "maps/t.TIF", true}, {"sky.hdr", "hdr", "sky.hdr", true},
        {"skin.psd", "png", "skin.png", false},     {"skin", "png", "skin.png", false},
        {"maps.old/skin", "png", "maps.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageMap map = SplitImageName(c.name);
        EXPECT_EQ(map.keyword, c.keyword);
        EXPECT_EQ(map.fileName, c.fileName);
        EXPECT_EQ(map.imageType, c.imageType);
    }
}

TEST(ReportImageFiles, ControlBytesOfANameAreShownAsQuestionMarks)
{
    // Each control byte turns into one question mark. The hex escapes end at ] and at the dot; a
    // hex digit right after one would be read into it.
    EXPECT_EQ(Advice({MaterialOf("a", "\x1b]0;owned\x07.png", "b\rc.psd")}),
              "Make sure ?]0;owned?.png is in your POV path!\n"
              "Convert b?c.psd to PNG format, then put it in your POV path!\n");
}

TEST(ReportImageFiles, OneLinePerDistinctNameInOrderOfFirstUse)
{
    // Ten map slots give seven lines: two are empty and skin.BMP comes twice. Within a material
    // mapKd comes before mapBump.
    const std::string advice =
        Advice({MaterialOf("a", "skin.BMP", "bump.jpg"), MaterialOf("b", "skin.bmp", "skin.BMP"),
                MaterialOf("c", "", "skin"), MaterialOf("d", ".tga", "maps.old/skin"),
                MaterialOf("e", "a\\b.png", "")});
    EXPECT_EQ(advice, "Make sure skin.BMP is in your POV path!\n"
                      "Make sure bump.jpg is in your POV path!\n"
                      "Make sure skin.bmp is in your POV path!\n"
                      "Convert skin. to PNG format, then put it in your POV path!\n"
                      "Make sure .tga is in your POV path!\n"
                      "Convert maps.old/skin to PNG format, then put it in your POV path!\n"
                      "Make sure a\\b.png is in your POV path!\n");
    EXPECT_EQ(Advice({}), "");
}

TEST(AddImageName, SkipsEmptyAndListedNames)
{
    ImageNameList list;
    // Names compare by exact letters, so A.png is kept beside a.png.
    for (const char* name : {"a.png", "", "b.png", "a.png", "A.png"}) AddImageName(list, name);
    EXPECT_EQ(list.names, (std::vector<std::string>{"a.png", "b.png", "A.png"}));
}
