#include "material/materials.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

#include "test_support.h"

class MaterialLibraryTest : public TempFolderTest {
  protected:
    // Reads text as an MTL library of its own into table.
    void Read(const std::string& text, MaterialTable& table)
    {
        const std::filesystem::path path = dir / ("lib" + std::to_string(++libraries) + ".mtl");
        WriteWhole(path, text);
        ReadMaterialLibrary(path.string(), table);
    }
    int libraries = 0;
};

TEST_F(MaterialLibraryTest, PropertiesApplyToTheLastEntry)
{
    MaterialTable table;
    Read("Kd 0.1 0.1 0.1\n" // nothing to apply to yet
         "newmtl skin\nKd 0.8 0.6 0.5\nmap_Kd skin.tga\nNs 50 60\nKa 0.1 0.2\nKs 1 2 3 4\n"
         "newmtl Skin Tone.1\nmap_Kd -s 2 2 1 My Maps/skin.tga\nmap_Bump bump.png\nKd 1 0\n"
         "map_kd ignored.png\nKD 9 9 9\n \t Kd 7 6 5\nbump later.png \t\n"
         "newmtl skin \t\nKd 0.3 0.3 0.3", // trailing white space in the name; no line end on the last line
         table);
    ASSERT_EQ(table.entries.size(), 3U);
    const Material& skin = table.entries[0];
    EXPECT_EQ(skin.name, "skin");
    EXPECT_EQ(skin.kd.x, 0.8);
    EXPECT_EQ(skin.kd.z, 0.5);
    EXPECT_EQ(skin.mapKd, "skin.tga");
    EXPECT_EQ(skin.mapBump, "");
    EXPECT_EQ(skin.ns, 50.0);
    EXPECT_EQ(skin.ka.y, 0.2);
    EXPECT_EQ(skin.ka.z, 0.0);
    EXPECT_EQ(skin.ks.z, 3.0);
    const Material& tone = table.entries[1];
    EXPECT_EQ(tone.name, "Skin_Tone_1");
    EXPECT_EQ(tone.mapKd, "My Maps/skin.tga"); // the options of the map statement left out
    EXPECT_EQ(tone.mapBump, "later.png");      // bump replaces map_Bump; trailing white space cut
    EXPECT_EQ(tone.kd.x, 7.0);                 // an indented line is the same statement
    EXPECT_EQ(tone.kd.z, 5.0);
    EXPECT_EQ(table.entries[2].name, "skin"); // meets "usemtl skin"
    EXPECT_EQ(table.entries[2].kd.x, 0.3);    // the last line counts although it has no line end
}

TEST_F(MaterialLibraryTest, SecondLibraryAndPlaceholdersShareTheLastEntryRule)
{
    MaterialTable table;
    testing::internal::CaptureStderr();
    EXPECT_EQ(FindOrAddMaterial("eyes", table), 0);
    Read("Kd 0.2 0.3 0.4\nnewmtl eyes\nKd 0 0 0\n", table);
    EXPECT_EQ(FindOrAddMaterial("eyes", table), 0); // the placeholder came first and stays the answer
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dummy texture 'eyes' (0)\n");
    ASSERT_EQ(table.entries.size(), 2U);
    EXPECT_EQ(table.entries[0].kd.x, 0.2);
    Read("Ns 7\n", table);
    EXPECT_EQ(table.entries[1].ns, 7.0);
}

TEST_F(MaterialLibraryTest, ByteOrderMarkAndCrLfAndLongLines)
{
    MaterialTable table;
    Read("\xEF\xBB\xBFnewmtl a\r\nmap_Kd " + std::string(5000, 'm') + ".png\r\nnewmtl b\r\n", table);
    ASSERT_EQ(table.entries.size(), 2U);
    EXPECT_EQ(table.entries[0].name, "a");
    EXPECT_EQ(table.entries[0].mapKd.size(), 5004U);
}

TEST_F(MaterialLibraryTest, OnlyRegularFilesAreRead)
{
    MaterialTable table;
    ReadMaterialLibrary(dir.string(), table);
    ReadMaterialLibrary("/dev/zero", table);
    ReadMaterialLibrary((dir / "missing.mtl").string(), table);
    EXPECT_TRUE(table.entries.empty());
}

TEST(FindOrAddMaterial, PlaceholdersAndDuplicates)
{
    MaterialTable table;
    AppendMaterial(table, "a");
    AppendMaterial(table, "b");
    AppendMaterial(table, "a");
    testing::internal::CaptureStderr();
    EXPECT_EQ(FindOrAddMaterial("a", table), 0);
    EXPECT_EQ(FindOrAddMaterial("eyes", table), 3);
    EXPECT_EQ(FindOrAddMaterial("eyes", table), 3);
    EXPECT_EQ(FindOrAddMaterial("", table), 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dummy texture 'eyes' (3)\nDummy texture '' (4)\n");
    const Material& eyes = table.entries[3];
    EXPECT_EQ(eyes.kd.x, 1.0);
    EXPECT_EQ(eyes.kd.y, 1.0);
    EXPECT_EQ(eyes.ks.x, 0.0);
    EXPECT_EQ(eyes.mapKd, "");
}

TEST(FindOrAddMaterial, TableHasNoFixedCapacity)
{
    MaterialTable table;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(FindOrAddMaterial(std::string("m").append(std::to_string(i)), table), i);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FindOrAddMaterial("m150", table), 150);
}

// A copy of the table (what a worker takes with a whole object) keeps the entries as they were when
// it was taken, whatever the table gets afterwards: new entries, and the last one's properties,
// however many chunks of entries lie before it.
TEST(MaterialList, CopyKeepsTheEntriesOfItsTime)
{
    for (const std::size_t before : {std::size_t{1}, MaterialChunkSize - 1, MaterialChunkSize,
                                     MaterialChunkSize + 1, 3 * MaterialChunkSize}) {
        SCOPED_TRACE(before);
        MaterialTable table;
        for (std::size_t k = 0; k < before; ++k) AppendMaterial(table, "m" + std::to_string(k));
        const MaterialList copy = table.entries;
        table.entries.back().ns = 5.0; // a library's property line for the last entry
        for (std::size_t k = 0; k < 2 * MaterialChunkSize + 3; ++k)
            AppendMaterial(table, "n" + std::to_string(k));
        table.entries.back().kd.x = 0.25;
        ASSERT_EQ(copy.size(), before);
        EXPECT_EQ(copy.back().ns, 0.0);
        EXPECT_EQ(table.entries[before - 1].ns, 5.0);
        ASSERT_EQ(table.entries.size(), before + 2 * MaterialChunkSize + 3);
        EXPECT_EQ(table.entries.back().kd.x, 0.25);
        std::size_t k = 0;
        for (const Material& m : copy) EXPECT_EQ(m.name, "m" + std::to_string(k++));
        EXPECT_EQ(k, before);
        k = 0;
        for (const Material& m : table.entries) {
            const std::string expected =
                k < before ? "m" + std::to_string(k) : "n" + std::to_string(k - before);
            EXPECT_EQ(m.name, expected) << k;
            EXPECT_EQ(&table.entries[k], &m);
            ++k;
        }
    }
}

TEST(MapFileName, LeavesOutTheOptionWordsOfTheMapSyntax)
{
    struct Case {
        const char* rest;
        const char* name;
    };
    const Case cases[] = {{"wood.png", "wood.png"},
                          {"-s 2 2 1 wood.png", "wood.png"},
                          {"-o 0.5 wood.png", "wood.png"},
                          {"-s 2 -t 1 1 -o 0 0 0 My Maps/wood.png \t", "My Maps/wood.png"},
                          {"-blendu off -blendv on -cc on -clamp on wood.png", "wood.png"},
                          {"-bm 0.5 -boost 2 -texres 512 -imfchan l -type sphere wood.png", "wood.png"},
                          {"-mm 0 1 wood.png", "wood.png"},
                          {"-s 2 1.png", "1.png"},        // a number word is a number, a file name is not
                          {"-x wood.png", "-x wood.png"}, // no option of the syntax: part of the name
                          {"-s 1 1 1", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(MapFileName(c.rest), c.name);
    }
}

// The options the texture include applies, read from the statement; the name without quotes.
TEST(ReadMapStatement, KeepsTheOptionsTheTexturesUse)
{
    struct Case {
        const char* rest;
        const char* name;
        double su, sv, ou, ov;
        bool clamp;
        double bump; // 0: not given
        bool alpha;
    };
    const Case cases[] = {
        {"wood.png", "wood.png", 1, 1, 0, 0, false, 0, false},
        {"-s 2 3 1 wood.png", "wood.png", 2, 3, 0, 0, false, 0, false},
        {"-s 2 wood.png", "wood.png", 2, 2, 0, 0, false, 0, false}, // one number: both ways
        {"-o 0.5 0.25 0 -clamp on wood.png", "wood.png", 1, 1, 0.5, 0.25, true, 0, false},
        {"-clamp off -bm 0.3 bumps.png", "bumps.png", 1, 1, 0, 0, false, 0.3, false},
        {"-imfchan m \"my mask.png\"", "my mask.png", 1, 1, 0, 0, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        MapSettings settings;
        EXPECT_EQ(ReadMapStatement(c.rest, settings), c.name);
        EXPECT_EQ(settings.scale[0], c.su);
        EXPECT_EQ(settings.scale[1], c.sv);
        EXPECT_EQ(settings.offset[0], c.ou);
        EXPECT_EQ(settings.offset[1], c.ov);
        EXPECT_EQ(settings.clamp, c.clamp);
        EXPECT_EQ(settings.hasBumpStrength, c.bump != 0.0);
        EXPECT_EQ(settings.bumpStrength, c.bump != 0.0 ? c.bump : 1.0);
        EXPECT_EQ(settings.alpha, c.alpha);
    }
}

TEST_F(MaterialLibraryTest, ALibraryIsReadOnceUnderAnyName)
{
    WriteWhole(dir / "m.mtl", "newmtl a\nnewmtl b\n");
    std::filesystem::create_symlink(dir / "m.mtl", dir / "alias.mtl");
    MaterialTable table;
    for (int k = 0; k < 1000; ++k) EXPECT_TRUE(ReadMaterialLibrary((dir / "m.mtl").string(), table));
    EXPECT_TRUE(ReadMaterialLibrary((dir / "alias.mtl").string(), table));
    EXPECT_TRUE(ReadMaterialLibrary((dir / "." / "m.mtl").string(), table));
    EXPECT_EQ(table.entries.size(), 2U);
}

// Transparency only from values that read as finite numbers; Tr written as exactly 1 with no d is
// an exporter's opacity; illum, Ke and Ni are kept for the finish and the interior.
TEST_F(MaterialLibraryTest, TransparencyIllumEmissionAndIndexOfRefraction)
{
    struct Case {
        const char* lines;
        bool hasDissolve;
        double dissolve;
        bool hasTransparency;
        double transparency;
        bool readAsOpaque;
    };
    const Case cases[] = {
        {"d 0.4\n", true, 0.4, false, 0.0, false},
        {"d\n", false, 1.0, false, 0.0, false},
        {"d nan\n", false, 1.0, false, 0.0, false},
        {"d inf\n", false, 1.0, false, 0.0, false},
        {"d 1e999\n", false, 1.0, false, 0.0, false},
        {"d .\n", false, 1.0, false, 0.0, false},
        {"Tr 0.25\n", false, 1.0, true, 0.25, false},
        {"Tr -nan\n", false, 1.0, false, 0.0, false},
        {"Tr 1.000000\n", false, 1.0, false, 0.0, true},
        {"Tr 1\n", false, 1.0, false, 0.0, true},
        {"Tr 1.0 \n", false, 1.0, false, 0.0, true},
        {"Tr 1.7\n", false, 1.0, true, 1.7, false}, // clamped when written, as before
        {"Tr 1\nd 0.5\n", true, 0.5, true, 1.0, false},
        {"d 0.5\nTr 1\n", true, 0.5, true, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        MaterialTable table;
        Read(std::string("newmtl m\n") + c.lines + "newmtl next\n", table);
        ASSERT_EQ(table.entries.size(), 2U);
        const Material& m = table.entries[0];
        EXPECT_EQ(m.hasDissolve, c.hasDissolve);
        EXPECT_EQ(m.dissolve, c.dissolve);
        EXPECT_EQ(m.hasTransparency, c.hasTransparency);
        EXPECT_EQ(m.transparency, c.transparency);
        EXPECT_EQ(m.trReadAsOpaque, c.readAsOpaque);
    }
    MaterialTable table;
    Read("newmtl glass\nillum 4\nKe 1 0.5 0\nNi 1.5\nnewmtl plain\nNi nan\n", table);
    EXPECT_EQ(table.entries[0].illum, 4);
    EXPECT_EQ(table.entries[0].ke.y, 0.5);
    EXPECT_TRUE(table.entries[0].hasNi);
    EXPECT_EQ(table.entries[0].ni, 1.5);
    EXPECT_EQ(table.entries[1].illum, -1);
    EXPECT_FALSE(table.entries[1].hasNi);
    // models beyond int (a fuzzer's find: converting 1e13 to int was undefined) stay unknown ones
    MaterialTable huge;
    Read("newmtl a\nillum 1e13\nnewmtl b\nillum -1e13\nnewmtl c\nillum 4.9\n", huge);
    ASSERT_EQ(huge.entries.size(), 3U);
    EXPECT_EQ(huge.entries[0].illum, std::numeric_limits<int>::max());
    EXPECT_EQ(huge.entries[1].illum, std::numeric_limits<int>::min());
    EXPECT_EQ(huge.entries[2].illum, 4);
    // the physically based keywords, held to 0 to 1; one that is no number says nothing
    MaterialTable pbr;
    Read("newmtl a\nPr 0.2\nPm 1.5\nPc -1\nPcr nan\nPs 0.4\nnewmtl b\n", pbr);
    ASSERT_EQ(pbr.entries.size(), 2U);
    EXPECT_EQ(pbr.entries[0].pr, 0.2);
    EXPECT_EQ(pbr.entries[0].pm, 1.0);
    EXPECT_EQ(pbr.entries[0].pc, 0.0);
    EXPECT_EQ(pbr.entries[0].pcr, -1.0);
    EXPECT_EQ(pbr.entries[1].pr, -1.0);
}

// A line ending in a backslash goes on in the next, in libraries too.
TEST_F(MaterialLibraryTest, ContinuedLinesAreOneStatement)
{
    MaterialTable table;
    Read("newmtl glass\nKd 0.1 \\\n0.2 \\  \r\n0.3\nmap_Kd my \\\nwood.png\nNs 7 \\", table);
    ASSERT_EQ(table.entries.size(), 1U);
    EXPECT_EQ(table.entries[0].kd.y, 0.2);
    EXPECT_EQ(table.entries[0].kd.z, 0.3);
    EXPECT_EQ(table.entries[0].mapKd, "my  wood.png");
    EXPECT_EQ(table.entries[0].ns, 7.0); // a backslash on the last line joins nothing
}
