#include "parallel/block_queue.h"

#include <functional>

namespace {
std::unique_ptr<BlockJob> NewBlockJob(BlockQueue& queue)
{
    if (queue.spare.empty()) return std::make_unique<BlockJob>();
    std::unique_ptr<BlockJob> job = std::move(queue.spare.back());
    queue.spare.pop_back();
    return job;
}

// Hands the next block to the workers' scan; false when there is none left.
bool QueueNextBlock(BlockQueue& queue, LineReader& reader, Workers& workers)
{
    BlockSource& source = queue.source;
    if (!source.more) return false;
    std::unique_ptr<BlockJob> job = NewBlockJob(queue);
    BlockJob* target = job.get();
    std::function<void()> scan;
    if (source.byPosition) {
        const std::int64_t from = source.file.textStart + source.next * source.blockBytes;
        const std::int64_t to =
            source.next + 1 == source.blocks ? -1 : from + source.blockBytes; // the last reads to the end
        source.more = ++source.next < source.blocks;
        scan = [target, file = source.file, from, to] {
            target->readFailed =
                !ReadLinesStartingIn(file, from, to, target->block.text, target->block.offset);
            ScanBlock(target->block);
        };
    } else {
        if (!ReadLineBlock(reader, target->block.text, target->block.offset,
                           static_cast<std::size_t>(source.blockBytes))) {
            source.more = false;
            queue.spare.push_back(std::move(job));
            return false;
        }
        target->readFailed = false; // the reader itself tells of a failed read
        scan = [target] { ScanBlock(target->block); };
    }
    queue.ahead.push_back(std::move(job));
    RunAhead(workers, std::move(scan), target->scanned);
    return true;
}
} // namespace

// A few blocks per thread on a file of a few MB already, so that the threads share its scan; no
// more than 64 KiB, so that a block and its scanned statements stay small while they pass from
// the thread that scans them to the one that handles them (256 KiB measured 3-10 % slower with
// two threads). Every block waiting keeps room for the records of each kind of line (its lists
// grow to the most any block needed): 64 KiB blocks hold 8 MiB less than 128 KiB ones with 15
// threads, in the same time since idle threads look for work before they sleep; 32 KiB took -uv
// 1.19x the time.
std::size_t BlockBytesFor(std::int64_t fileSize, int threads)
{
    constexpr std::int64_t Smallest = 16 * 1024;
    constexpr std::int64_t Largest = 64 * 1024;
    const std::int64_t share = fileSize / (4 * static_cast<std::int64_t>(threads));
    return static_cast<std::size_t>(share < Smallest ? Smallest : share > Largest ? Largest : share);
}

void StartBlockQueue(BlockQueue& queue, LineReader& reader, std::int64_t fileSize, Workers& workers)
{
    const int threads = static_cast<int>(workers.threads.size()) + 1;
    queue.most = static_cast<std::size_t>(threads);
    BlockSource& source = queue.source;
    source = BlockSource{};
    source.blockBytes = static_cast<std::int64_t>(BlockBytesFor(fileSize, threads));
    source.byPosition = HasWorkers(workers) && CanReadAtPositions(reader);
    if (source.byPosition) {
        source.file = PositionedFileOf(reader);
        const std::int64_t text = fileSize - source.file.textStart;
        source.blocks = text <= source.blockBytes ? 1 : (text + source.blockBytes - 1) / source.blockBytes;
    }
}

BlockJob* NextScannedBlock(BlockQueue& queue, LineReader& reader, Workers& workers)
{
    while (queue.ahead.size() < queue.most && QueueNextBlock(queue, reader, workers)) {}
    if (queue.ahead.empty()) return nullptr;
    BlockJob& front = *queue.ahead.front();
    WaitFor(workers, front.scanned, Helping::AlsoAhead);
    ThrowIfTaskFailed(workers);
    return &front;
}

void ReleaseFrontBlock(BlockQueue& queue)
{
    queue.spare.push_back(std::move(queue.ahead.front()));
    queue.ahead.pop_front();
}

void StopReading(BlockQueue& queue)
{
    queue.source.more = false;
}

void ClearBlockQueue(BlockQueue& queue)
{
    queue.ahead.clear();
    queue.spare.clear();
}
