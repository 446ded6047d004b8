#include "convert/read_blocks.h"

#include <cstdio>

#include "convert/conversion_threads.h"
#include "convert/statement_dispatch.h"
#include "text/console.h"
#include "text/words.h"

namespace {
// Has a worker make the record storage that the block's records and the next ones will take, so
// that its pages are touched there: this thread would otherwise spend much of its time in page
// faults (a block of records is 1.5 MB of new memory).
template <typename T> void PrepareRecords(Workers& workers, RecordArray<T>& records, std::size_t count)
{
    const std::size_t blocks = PromiseBlocksAhead(records, count + RecordBlockSize);
    if (blocks == 0) return;
    RunUrgent(workers, [store = records.store, blocks] {
        try {
            MakeBlocksAhead(*store, blocks);
        } catch (...) {
            const std::lock_guard lock(store->readyMutex);
            store->promised -= blocks; // the converting thread makes them when it needs them
            throw;
        }
    });
}

// Below this size a file's records take a block or two of each kind, whose pages this thread
// touches as its records come: blocks made ahead would mostly go unused, their pages touched
// and given back for nothing (a few milliseconds of a small file's conversion).
constexpr std::int64_t RecordsAheadFrom = std::int64_t{4} << 20;

void PrepareRecordRoom(ConversionState& state, const ScannedBlock& block)
{
    Workers& workers = state.threads->pool->workers;
    if (!HasWorkers(workers) || state.progress.fileSize < RecordsAheadFrom) return;
    PrepareRecords(workers, state.buffers.vertices, block.vertices.size());
    PrepareRecords(workers, state.buffers.normals, block.normals.size());
    PrepareRecords(workers, state.buffers.texCoords, block.texCoords.size());
}
} // namespace

void ReadObjFile(ConversionState& state)
{
    ConversionThreads& threads = *state.threads;
    Workers& workers = threads.pool->workers;
    StartBlockQueue(threads.blocks, state.files.objFile, state.progress.fileSize, workers);
    bool unreadable = false;
    while (BlockJob* front = NextScannedBlock(threads.blocks, state.files.objFile, workers)) {
        // a block that cannot be read ends the file: the lines before it are converted
        if (front->readFailed) {
            state.files.objFile.readFailed = true;
            StopReading(threads.blocks);
            unreadable = true;
        }
        if (!unreadable) {
            PrepareRecordRoom(state, front->block);
            HandleBlock(state, front->block);
        }
        ReleaseFrontBlock(threads.blocks);
    }
    ClearBlockQueue(threads.blocks);
    if (state.files.objFile.readFailed) {
        Sorry("Can't read '%s'\n", ForTerminal(state.files.objName).c_str());
        state.failed = true;
    }
}
