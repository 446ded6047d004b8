#pragma once
// The blocks of an OBJ file on their way to the thread that handles them in file order: the
// workers read and scan a few blocks ahead while the converting thread handles the front one.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "obj/statement_scan.h"
#include "parallel/workers.h"
#include "text/line_reader.h"

// A block on its way through the scan, which a worker may be running.
struct BlockJob {
    ScannedBlock block;
    bool readFailed = false; // read by position, by the worker that scans it
    std::atomic<bool> scanned{false};
};

// Where the blocks come from: with workers and a regular file, the lines that start in
// consecutive ranges of bytes, each read by position by the worker that scans it (its text is
// then in that worker's cache, and the converting thread reads nothing); otherwise the line
// reader, in order.
struct BlockSource {
    bool byPosition = false;
    PositionedFile file;
    std::int64_t blockBytes = 0;
    std::int64_t blocks = 0; // by position: how many, and the next one to queue
    std::int64_t next = 0;
    bool more = true;
};

struct BlockQueue {
    BlockSource source;
    std::size_t most = 1;                         // blocks queued at once
    std::deque<std::unique_ptr<BlockJob>> ahead;  // read and handed to the scan, in file order
    std::vector<std::unique_ptr<BlockJob>> spare; // handled, their storage kept
};

// Bytes of OBJ text per block for a file of fileSize bytes converted with threads threads.
std::size_t BlockBytesFor(std::int64_t fileSize, int threads);
// Sets the queue up to read reader's file, of fileSize bytes, with the workers' help.
void StartBlockQueue(BlockQueue& queue, LineReader& reader, std::int64_t fileSize, Workers& workers);
// The next block of the file, scanned (the blocks after it queued to be scanned meanwhile); null
// once the file is read through. Throws std::bad_alloc when a worker's task ran out of memory.
BlockJob* NextScannedBlock(BlockQueue& queue, LineReader& reader, Workers& workers);
// Lets go of the block that NextScannedBlock gave, keeping its storage for a later one.
void ReleaseFrontBlock(BlockQueue& queue);
// No block is read after those already queued.
void StopReading(BlockQueue& queue);
// Frees every block; no worker may still be scanning one.
void ClearBlockQueue(BlockQueue& queue);
