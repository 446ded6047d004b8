#include "parallel/output_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>

#include "test_support.h"

class OutputFileTest : public TempFolderTest {};

namespace {
// size letters, drawn from random
std::string RandomLetters(std::size_t size, std::mt19937& random)
{
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
}

// The file holds exactly expected; on a difference, says where the first one is.
void ExpectFileHolds(const std::filesystem::path& path, const std::string& expected)
{
    const std::string written = ReadWhole(path);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected)
        << "first difference at byte "
        << std::mismatch(written.begin(), written.end(), expected.begin()).first - written.begin();
}
} // namespace

// Several times the flush threshold, in pieces of every size around it: the file holds every byte
// once, in order, whichever piece crossed the threshold.
TEST_F(OutputFileTest, FileHoldsExactlyTheTextAcrossFlushes)
{
    const std::size_t pieceSizes[] = {1,    7, 4096, FlushThreshold - 1, FlushThreshold, FlushThreshold + 1,
                                      65536};
    OutputFile out;
    ASSERT_TRUE(OpenOutput(out, (dir / "out.txt").string()));
    std::string expected;
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        for (const std::size_t size : pieceSizes) {
            std::string piece = RandomLetters(size, random);
            piece.back() = '\n';
            out.pending += piece;
            expected += piece;
            FlushIfFull(out);
        }
    }
    ASSERT_TRUE(CloseOutput(out));
    ExpectFileHolds(dir / "out.txt", expected);
}

// Texts handed over whole (the way finished pieces arrive) and text added to pending, in sizes on
// and around the write boundaries and the largest write: the file still holds every byte once, in
// order, whatever was left over at a boundary.
TEST_F(OutputFileTest, FileHoldsExactlyTheTextHandedOverInLargeTexts)
{
    const std::size_t sizes[] = {WriteAlignment - 1,
                                 3,
                                 WriteAlignment,
                                 MostPerWrite + 1,
                                 5 * MostPerWrite + 17,
                                 1,
                                 MostPerWrite - 2,
                                 4 * WriteAlignment,
                                 70000};
    OutputFile out;
    ASSERT_TRUE(OpenOutput(out, (dir / "out.txt").string()));
    std::string expected;
    std::mt19937 random(11);
    for (int round = 0; round < 4; ++round) {
        for (const std::size_t size : sizes) {
            std::string text = RandomLetters(size, random);
            expected += text;
            if ((round + size) % 3 == 0) {
                out.pending += text;
                FlushIfFull(out);
            } else {
                AppendOutputText(out, text);
            }
            // what went to the file ends on a boundary; the rest waits
            EXPECT_EQ(out.written % static_cast<std::int64_t>(WriteAlignment), 0);
            EXPECT_EQ(static_cast<std::size_t>(out.written) + out.pending.size(), expected.size());
        }
    }
    ASSERT_TRUE(CloseOutput(out));
    ExpectFileHolds(dir / "out.txt", expected);
}

// Room is reserved on disk ahead of a large file's text; what the file did not use goes back when
// it is closed, whatever step the text ended in.
TEST_F(OutputFileTest, LargeFileKeepsNoDiskSpacePastItsEnd)
{
    for (const std::size_t total :
         {std::size_t{3} << 20, std::size_t{9} << 20, (std::size_t{21} << 20) + 12345}) {
        SCOPED_TRACE(total);
        OutputFile out;
        ASSERT_TRUE(OpenOutput(out, (dir / "large.txt").string()));
        std::string piece(100000, 'x');
        piece.back() = '\n';
        std::size_t made = 0;
        while (made < total) {
            const std::size_t size = std::min(piece.size(), total - made);
            out.pending.append(piece, 0, size);
            made += size;
            FlushIfFull(out);
        }
        ASSERT_TRUE(CloseOutput(out));
        struct stat info {};
        ASSERT_EQ(::stat((dir / "large.txt").c_str(), &info), 0);
        EXPECT_EQ(static_cast<std::size_t>(info.st_size), total);
        // the blocks of its text, and no more than a file system's own slack beyond them
        EXPECT_LE(static_cast<std::size_t>(info.st_blocks) * 512, total + (std::size_t{1} << 20));
    }
}
