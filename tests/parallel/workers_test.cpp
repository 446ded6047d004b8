#include "parallel/ordered_text.h"
#include "parallel/workers.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <thread>

#include "test_support.h"

namespace {
// The text of items begin..end-1, one number per line; items of some ranges take longer, so
// that pieces finish out of order.
void NumberLines(std::int64_t begin, std::int64_t end, std::string& text)
{
    if ((begin / ItemsPerPiece) % 3 == 1) {
        volatile double spin = 0;
        for (int k = 0; k < 200000; ++k) spin = spin + k;
    }
    for (std::int64_t i = begin; i < end; ++i) text += std::to_string(i) + "\n";
}

std::string Expected(std::int64_t count)
{
    std::string text = "head\n";
    for (std::int64_t i = 0; i < count; ++i) text += std::to_string(i) + "\n";
    return text + "tail\n";
}
} // namespace

class OrderedTextTest : public TempFolderTest {};

TEST_F(OrderedTextTest, PiecesGoOutInOrderWhateverTheThreads)
{
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        const std::string path = (dir / ("out" + std::to_string(threads))).string();
        WorkerPool pool(threads);
        OutputFile out;
        ASSERT_TRUE(OpenOutput(out, path));
        const std::int64_t count = 40 * ItemsPerPiece + 17; // more pieces than the window holds
        {
            OrderedText text(out, pool.workers);
            AppendText(text, "head\n");
            AppendRanges(text, count, NumberLines);
            AppendText(text, "tail\n");
            FinishText(text);
        }
        ASSERT_TRUE(CloseOutput(out));
        EXPECT_TRUE(ReadWhole(path) == Expected(count));
    }
}

// Whole tasks, such as one object's text, that spill what they have made once they are the front
// piece, between literal pieces and ranges: the file gets every byte in order.
TEST_F(OrderedTextTest, TasksThatSpillGoOutInOrderWhateverTheThreads)
{
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        const std::string path = (dir / ("spill" + std::to_string(threads))).string();
        WorkerPool pool(threads);
        OutputFile out;
        ASSERT_TRUE(OpenOutput(out, path));
        std::string expected;
        {
            OrderedText text(out, pool.workers);
            for (int task = 0; task < 12; ++task) {
                const std::string literal = "task " + std::to_string(task) + "\n";
                AppendText(text, literal);
                expected += literal;
                // a few hundred KiB each, made in steps, some slowly: the later ones finish first
                const std::int64_t count = 40000 + 7000 * task;
                AppendTask(
                    text,
                    [task, count](PieceText& piece) {
                        for (std::int64_t i = 0; i < count; i += ItemsPerPiece) {
                            if (task % 4 == 0) {
                                volatile double spin = 0;
                                for (int k = 0; k < 20000; ++k) spin = spin + k;
                            }
                            for (std::int64_t k = i; k < std::min(count, i + ItemsPerPiece); ++k)
                                piece.text += std::to_string(task * 1000000 + k) + "\n";
                            if (piece.text.size() >= FlushThreshold) WriteIfFront(piece);
                        }
                    },
                    task % 2 == 0);
                for (std::int64_t k = 0; k < count; ++k)
                    expected += std::to_string(task * 1000000 + k) + "\n";
                LimitHeldPieces(text, 4);
            }
            AppendRanges(text, 3 * ItemsPerPiece, NumberLines);
            for (std::int64_t i = 0; i < 3 * ItemsPerPiece; ++i) expected += std::to_string(i) + "\n";
            FinishText(text);
        }
        ASSERT_TRUE(CloseOutput(out));
        EXPECT_TRUE(ReadWhole(path) == expected);
    }
}

// A piece that runs out of memory on a worker: the writer's thread gets std::bad_alloc once every
// piece has stopped, so that nothing still works on the records the writer is about to free.
TEST_F(OrderedTextTest, OutOfMemoryInAPieceReachesTheWriterAfterEveryPieceStopped)
{
    WorkerPool pool(4);
    OutputFile out;
    ASSERT_TRUE(OpenOutput(out, (dir / "out").string()));
    std::atomic<int> running{0};
    bool thrown = false;
    try {
        OrderedText text(out, pool.workers);
        const TextGuard guard{text};
        AppendRanges(text, 30 * ItemsPerPiece,
                     [&running](std::int64_t begin, std::int64_t end, std::string& piece) {
                         ++running;
                         NumberLines(begin, end, piece);
                         --running;
                         if (begin == 5 * ItemsPerPiece) throw std::bad_alloc();
                     });
        FinishText(text);
    } catch (const std::bad_alloc&) {
        thrown = true;
        EXPECT_EQ(running.load(), 0);
    }
    EXPECT_TRUE(thrown);
    DiscardOutput(out);
}

// Memory that runs out while a worker writes the done pieces to the file (the file's text
// grows there): the writer's thread gets std::bad_alloc, and no thread waits for ever for that
// worker to leave the hand-over.
TEST_F(OrderedTextTest, OutOfMemoryWhileAWorkerWritesReachesTheWriter)
{
    WorkerPool pool(4);
    OutputFile out;
    out.inMemory = true;
    std::atomic<int> spills{0};
    out.spill = [&spills](std::string&) {
        if (++spills > 2) throw std::bad_alloc();
    };
    bool thrown = false;
    try {
        OrderedText text(out, pool.workers);
        const TextGuard guard{text};
        AppendRanges(text, 300 * ItemsPerPiece, NumberLines);
        FinishText(text);
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
}

TEST(Workers, RunAllRunsEveryTaskOnce)
{
    for (const int threads : {1, 3, 16}) {
        WorkerPool pool(threads);
        std::vector<std::atomic<int>> runs(1000);
        RunAll(pool.workers, 1000, [&runs](std::int64_t i) { ++runs[static_cast<std::size_t>(i)]; });
        for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
    }
}

// Tasks handed over one by one at intervals around the time an idle worker keeps looking for work
// before it sleeps, so that each finds the workers busy, looking, falling asleep or asleep: every
// task runs, and the pool is idle at the end (a task queued unseen would hang here).
TEST(Workers, TasksHandedOverAtAnyIntervalAllRun)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(0, 150); // microseconds
    for (const int threads : {2, 5}) {
        WorkerPool pool(threads);
        std::vector<std::atomic<int>> runs(600);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            RunBackground(pool.workers, [&runs, i] { ++runs[i]; });
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(pause(random));
            while (std::chrono::steady_clock::now() < until) {}
            if (i % 100 == 99)
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // every worker asleep
        }
        WaitUntilIdle(pool.workers);
        for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
        // a waiting thread sees the end of a task that finishes while it looks, and of one after
        for (const int length : {10, 400}) {
            std::atomic<bool> done{false};
            RunUrgent(
                pool.workers,
                [length] {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(length);
                    while (std::chrono::steady_clock::now() < until) {}
                },
                done);
            WaitFor(pool.workers, done);
            EXPECT_TRUE(done.load());
        }
    }
}

// Bursts of tasks, some queued by tasks themselves, so that the thread that queues and the
// workers wake sleepers at once, each burst after the workers have gone to sleep or while they
// look for work: every task runs, and a task queued after them all still finds a worker (a wake-up
// counted for a thread it never reached would leave this one unseen, and the test would hang).
TEST(Workers, BurstsQueuedByTasksAndByTheirThreadAllRun)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> burst(1, 12);
    std::uniform_int_distribution<int> gap(0, 3);
    for (const int threads : {3, 6, 9}) {
        WorkerPool pool(threads);
        std::atomic<int> ran{0};
        int queued = 0;
        for (int round = 0; round < 300; ++round) {
            const int count = burst(random);
            for (int k = 0; k < count; ++k) {
                const bool spawns = k % 3 == 0;
                const int length = k % 4 == 1 ? 40 : 0; // microseconds: workers end at any time
                RunBackground(pool.workers, [&pool, &ran, spawns, length] {
                    if (spawns) RunBackground(pool.workers, [&ran] { ++ran; });
                    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(length);
                    while (std::chrono::steady_clock::now() < until) {}
                    ++ran;
                });
                queued += spawns ? 2 : 1;
            }
            switch (gap(random)) {
            case 0:
                break;
            case 1:
                std::this_thread::sleep_for(std::chrono::microseconds(30));
                break;
            default:
                std::this_thread::sleep_for(std::chrono::microseconds(300)); // asleep
                break;
            }
        }
        WaitUntilIdle(pool.workers);
        EXPECT_EQ(ran.load(), queued);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::atomic<bool> done{false};
        RunBackground(pool.workers, [&done] { done = true; });
        WaitUntilIdle(pool.workers);
        EXPECT_TRUE(done.load());
    }
}
