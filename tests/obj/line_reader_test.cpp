/*
 * Writes text to a file in a temporary folder, reads it back line by line and compares the lines
 * with those expected. ReadAll makes the file and passes its path to ReadPath, which opens the
 * reader, loops until ReadLine returns false, picks up the offset and closes. A refused path gives
 * the one line "<not opened>", so it can't pass for an empty file, which gives no lines.
 */
#include "obj/line_reader.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "test_support.h"

class LineReaderTest : public TempFolderTest {
  protected:
    std::vector<std::string> ReadAll(const std::string& text, std::int64_t* offset = nullptr)
    {
        WriteWhole(dir / "f.txt", text);
        return ReadPath((dir / "f.txt").string(), offset);
    }
    static std::vector<std::string> ReadPath(const std::string& path, std::int64_t* offset = nullptr)
    {
        LineReader reader;
        std::vector<std::string> lines;
        if (!OpenLineReader(reader, path, false)) return {"<not opened>"};
        std::string_view line;
        while (ReadLine(reader, line)) lines.emplace_back(line);
        // Taken after the last line, so it stands for the whole text; a failed open returns
        // earlier and leaves the caller's value as it was.
        if (offset != nullptr) *offset = reader.offset;
        CloseLineReader(reader);
        return lines;
    }
};

TEST_F(LineReaderTest, LineEndsOfEveryKind)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {{"a\nb\n", {"a", "b"}},
                          {"a\r\nb\r\n", {"a", "b"}},
                          {"a\rb\r", {"a", "b"}},
                          {"a\r\r\nb", {"a", "", "b"}},
                          {"last", {"last"}},
                          {"\n\n", {"", ""}},
                          {"", {}},
                          {"\xEF\xBB\xBFv 1\n", {"v 1"}},
                          {"x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF"}},
                          {std::string("a\0b\n", 4), {std::string("a\0b", 3)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t offset = -1;
        EXPECT_EQ(ReadAll(c.text, &offset), c.lines);
        EXPECT_EQ(offset, static_cast<std::int64_t>(c.text.size())); // every byte, BOM and line ends included
    }
}

// Large files are read in blocks: a line, or a CR LF pair, may straddle two of them.
TEST_F(LineReaderTest, LinesAcrossBlockBoundaries)
{
    constexpr std::size_t Block = 1 << 20;
    // Shift 1 ends the CR LF pair exactly on the block's last byte; shift 2 leaves the next line's
    // "0" as the last byte; shift 3 puts the CR of that line there.
    for (const std::size_t shift : {0, 1, 2, 3}) {
        SCOPED_TRACE(shift);
        std::string text(Block - 1 - shift, 'a'); // shift 0: the CR is the last byte of the first block
        text += "\r\n";
        std::vector<std::string> expected = {std::string(Block - 1 - shift, 'a')};
        for (int i = 0; i < 30000; ++i) {
            const std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
            text += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
            expected.push_back(line);
        }
        text += std::string(3 * Block, 'z'); // a line longer than a block, without a line end
        expected.push_back(std::string(3 * Block, 'z'));
        EXPECT_EQ(ReadAll(text), expected);
    }
}

TEST_F(LineReaderTest, FifoIsReadAndDevicesAndFoldersAreRefused)
{
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO blocks until the other end is opened too, and 100002 bytes are more than a
    // Linux pipe holds by default, so writing and reading have to run side by side.
    std::thread writer([&] { WriteWhole(fifo, std::string(100000, 'p') + "\nq"); });
    const std::vector<std::string> lines = ReadPath(fifo);
    writer.join();
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(100000, 'p'), "q"}));
    EXPECT_EQ(ReadPath("/dev/zero"), (std::vector<std::string>{"<not opened>"}));
    EXPECT_EQ(ReadPath(dir.string()), (std::vector<std::string>{"<not opened>"}));
    LineReader reader;
    // The writer has gone by now: a plain blocking open would wait for ever, so the refusal must
    // come without one.
    EXPECT_FALSE(OpenLineReader(reader, fifo, true)); // a library must be a regular file
}
