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

std::string Advice(const std::vector<Material>& materials)
{
    MaterialTable table;
    table.entries = materials;
    testing::internal::CaptureStdout();
    ReportImageFiles(table);
    return testing::internal::GetCapturedStdout();
}
} // namespace

TEST(IsPovImageType, SevenTypesInAnyLetterCase)
{
    struct Case {
        const char* ext;
        bool expected;
    };
    const Case cases[] = {{"PNG", true}, {"Jpg", false}, {"", false},    {"png ", false},
                          {"bmp", true}, {"Gif", true},  {"IFF", true},  {"pgm", true},
                          {"PPM", true}, {"tga", true},  {"tiff", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(IsPovImageType(c.ext), c.expected);
    }
}

TEST(SplitImageName, StemLowerCaseExtensionAndKeyword)
{
    struct Case {
        const char* name;
        const char* stem;
        const char* ext;
        bool imageType;
    };
    const Case cases[] = {{"tex.BMP", "tex", "bmp", true},
                          {"a.b.tga", "a.b", "tga", true},
                          {"skin.jpg", "skin", "jpg", false},
                          {"skin", "skin", "", false},
                          {"maps.old/skin", "maps", "old/skin", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageMap map = SplitImageName(c.name);
        EXPECT_EQ(map.stem, c.stem);
        EXPECT_EQ(map.ext, c.ext);
        EXPECT_EQ(map.keyword, c.ext);
        EXPECT_EQ(map.imageType, c.imageType);
    }
}

TEST(ReportImageFiles, OneLinePerDistinctNameInOrderOfFirstUse)
{
    const std::string advice =
        Advice({MaterialOf("a", "skin.BMP", "bump.jpg"), MaterialOf("b", "skin.bmp", "skin.BMP"),
                MaterialOf("c", "", "skin"), MaterialOf("d", ".tga", "maps.old/skin"),
                MaterialOf("e", "a\\b.png", "")});
    EXPECT_EQ(advice, "Make sure skin.bmp is in your POV path!\n"
                      "Convert bump.jpg to PNG format, then put it in your POV path!\n"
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
    for (const char* name : {"a.png", "", "b.png", "a.png", "A.png"}) AddImageName(list, name);
    EXPECT_EQ(list.names, (std::vector<std::string>{"a.png", "b.png", "A.png"}));
}
