#include "text/line_reader.h"

#include <algorithm>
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
    std::thread writer([&] { WriteWhole(fifo, std::string(100000, 'p') + "\nq"); });
    const std::vector<std::string> lines = ReadPath(fifo);
    writer.join();
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(100000, 'p'), "q"}));
    EXPECT_EQ(ReadPath("/dev/zero"), (std::vector<std::string>{"<not opened>"}));
    EXPECT_EQ(ReadPath(dir.string()), (std::vector<std::string>{"<not opened>"}));
    LineReader reader;
    EXPECT_FALSE(OpenLineReader(reader, fifo, true)); // a library must be a regular file
}

// Blocks read by position, as the threads read a file: the lines that start in consecutive
// ranges, for ranges of any length, give back the whole text, each block starting at a line.
TEST_F(LineReaderTest, LinesStartingInRangesGiveTheTextBackLineByLine)
{
    std::string body;
    for (int i = 0; body.size() < 20000; ++i) {
        body += std::string(static_cast<std::size_t>(i * 37 % 300), 'a');
        body += i % 4 == 0 ? "\r\n" : i % 4 == 1 ? "\n" : i % 4 == 2 ? "\r" : "\r\r\n";
        // carriage returns where the probe for a line start ends, and a line longer than probes
        if (i == 20) body += std::string(4095 - body.size() % 4096, 'b') + "\r\n";
        if (i == 40) body += std::string(9000, 'c') + "\r";
    }
    body += "last line without an end";
    for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")}) {
        const std::string text = bom + body;
        WriteWhole(dir / "f.obj", text);
        LineReader reader;
        ASSERT_TRUE(OpenLineReader(reader, (dir / "f.obj").string(), true));
        ASSERT_TRUE(CanReadAtPositions(reader));
        const PositionedFile file = PositionedFileOf(reader);
        ASSERT_EQ(file.textStart, static_cast<std::int64_t>(bom.size()));
        std::vector<std::int64_t> starts = {file.textStart};
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                starts.push_back(static_cast<std::int64_t>(i) + 1);
        starts.push_back(static_cast<std::int64_t>(text.size())); // a range within the last line: none
        for (const std::int64_t bytes : {1, 3, 64, 4095, 4096, 4097, 9001, 50000}) {
            SCOPED_TRACE(std::to_string(bom.size()) + " " + std::to_string(bytes));
            std::string joined;
            for (std::int64_t from = file.textStart; from < static_cast<std::int64_t>(text.size());
                 from += bytes) {
                const bool last = from + bytes >= static_cast<std::int64_t>(text.size());
                TextBuffer block;
                std::int64_t offset = -1;
                ASSERT_TRUE(ReadLinesStartingIn(file, from, last ? -1 : from + bytes, block, offset));
                EXPECT_EQ(offset, *std::lower_bound(starts.begin(), starts.end(), from));
                EXPECT_EQ(offset, file.textStart + static_cast<std::int64_t>(joined.size()));
                joined.append(block.data(), block.size());
            }
            EXPECT_TRUE(joined == body);
        }
        CloseLineReader(reader);
    }
}

// A line ending in a backslash (blanks after it allowed) goes on in the next: no range starts a
// block after such a line end, by position or read in order.
TEST_F(LineReaderTest, ContinuedLinesAreNeverSplitBetweenBlocks)
{
    std::string text;
    std::vector<std::int64_t> starts = {0};
    for (int i = 0; text.size() < 60000; ++i) {
        text += "f 1 2 " + std::string(static_cast<std::size_t>(i * 53 % 200), 'a');
        const bool continued = i % 3 != 0;
        if (continued) text += i % 2 ? "\\" : "\\ \t";
        text += i % 5 == 0 ? "\r\n" : i % 5 == 1 ? "\r" : "\n";
        if (!continued) starts.push_back(static_cast<std::int64_t>(text.size()));
    }
    if (starts.back() != static_cast<std::int64_t>(text.size()))
        starts.push_back(static_cast<std::int64_t>(text.size())); // a range within the last line: none
    WriteWhole(dir / "f.obj", text);
    for (const std::int64_t bytes : {1, 7, 300, 4096, 20000}) {
        SCOPED_TRACE(bytes);
        LineReader reader;
        ASSERT_TRUE(OpenLineReader(reader, (dir / "f.obj").string(), true));
        const PositionedFile file = PositionedFileOf(reader);
        std::string joined;
        for (std::int64_t from = 0; from < static_cast<std::int64_t>(text.size()); from += bytes) {
            const bool last = from + bytes >= static_cast<std::int64_t>(text.size());
            TextBuffer block;
            std::int64_t offset = -1;
            ASSERT_TRUE(ReadLinesStartingIn(file, from, last ? -1 : from + bytes, block, offset));
            EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), offset)) << offset;
            joined.append(block.data(), block.size());
        }
        EXPECT_TRUE(joined == text);
        std::string inOrder;
        TextBuffer block;
        std::int64_t offset = 0;
        while (ReadLineBlock(reader, block, offset, static_cast<std::size_t>(bytes))) {
            EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), offset)) << offset;
            inOrder.append(block.data(), block.size());
        }
        EXPECT_TRUE(inOrder == text);
        CloseLineReader(reader);
    }
}
