#pragma once
// The file's records (positions, normals, texture coordinates, colour numbers) in fixed blocks
// that never move, shared by every object and thread that reads them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// The file's records: a growable array kept in fixed blocks, so that growing it never copies the
// records and never leaves more than one block unused. The blocks are shared: a copy of the array
// is a view of the records appended so far, which stay where they are while more are appended
// (the table of blocks is made large enough at once never to move).
constexpr std::size_t RecordBlockBits = 16;
constexpr std::size_t RecordBlockSize = std::size_t{1} << RecordBlockBits;
// Records are numbered by 32-bit indices.
constexpr std::size_t MaxRecordBlocks = (std::size_t{1} << 31) / RecordBlockSize;

// A block of records, its storage taken as it comes: a record is written whole when it is
// appended, so its block's pages are touched one by one as records come (making the block by
// constructing every record would write a block's 1.5 MB up front, on the thread appending).
template <typename T> struct RecordBlockDeleter {
    void operator()(T* records) const { ::operator delete(records); }
};
template <typename T> using RecordBlock = std::unique_ptr<T[], RecordBlockDeleter<T>>;
template <typename T> RecordBlock<T> NewRecordBlock()
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    return RecordBlock<T>(static_cast<T*>(::operator new(RecordBlockSize * sizeof(T))));
}

template <typename T> struct RecordStore {
    // The table of blocks is made whole with the store and never moves: threads that read
    // records through it while more are appended read only slots filled before they were handed
    // the records. blockCount is the appending thread's own.
    std::unique_ptr<RecordBlock<T>[]> blocks = std::make_unique<RecordBlock<T>[]>(MaxRecordBlocks);
    std::size_t blockCount = 0;
    // Blocks made ahead on another thread, their pages touched there, so that the thread that
    // appends the records does not take each page fault itself; taken before a new block is made.
    std::mutex readyMutex; // guards ready and promised
    std::vector<RecordBlock<T>> ready;
    std::size_t promised = 0; // blocks being made ahead
};
template <typename T> struct RecordArray {
    std::shared_ptr<RecordStore<T>> store;
    std::size_t count = 0;
};

template <typename T> std::int64_t RecordCount(const RecordArray<T>& records)
{
    return static_cast<std::int64_t>(records.count);
}
template <typename T> const T& RecordAt(const RecordArray<T>& records, std::int64_t index)
{
    const auto at = static_cast<std::size_t>(index);
    return records.store->blocks[at >> RecordBlockBits][at & (RecordBlockSize - 1)];
}
template <typename T> RecordStore<T>& StoreOf(RecordArray<T>& records)
{
    if (!records.store) records.store = std::make_shared<RecordStore<T>>();
    return *records.store;
}
// Adds a storage block when the next record starts one: one made ahead if there is one.
template <typename T> void MakeRoomForRecord(RecordArray<T>& records)
{
    if ((records.count & (RecordBlockSize - 1)) != 0) return;
    RecordStore<T>& store = StoreOf(records);
    RecordBlock<T> block;
    {
        const std::lock_guard lock(store.readyMutex);
        if (!store.ready.empty()) {
            block = std::move(store.ready.back());
            store.ready.pop_back();
        }
    }
    if (!block) block = NewRecordBlock<T>();
    store.blocks[store.blockCount++] = std::move(block);
}
// How many blocks appending count more records would add beyond those made or being made ahead;
// they are then promised: the caller has them made by MakeBlocksAhead.
template <typename T> std::size_t PromiseBlocksAhead(RecordArray<T>& records, std::size_t count)
{
    RecordStore<T>& store = StoreOf(records);
    const std::size_t needed = (records.count + count + RecordBlockSize - 1) / RecordBlockSize;
    const std::lock_guard lock(store.readyMutex);
    const std::size_t have = store.blockCount + store.ready.size() + store.promised;
    if (needed <= have) return 0;
    store.promised += needed - have;
    return needed - have;
}
// Makes count promised blocks and touches each of their pages (on the calling thread, which takes
// the page faults), for MakeRoomForRecord to take.
template <typename T> void MakeBlocksAhead(RecordStore<T>& store, std::size_t count)
{
    constexpr std::size_t PageBytes = 4096;
    std::vector<RecordBlock<T>> made;
    for (std::size_t k = 0; k < count; ++k) {
        made.push_back(NewRecordBlock<T>());
        volatile char* const bytes = reinterpret_cast<char*>(made.back().get());
        for (std::size_t at = 0; at < RecordBlockSize * sizeof(T); at += PageBytes) bytes[at] = 0;
    }
    const std::lock_guard lock(store.readyMutex);
    for (RecordBlock<T>& block : made) store.ready.push_back(std::move(block));
    store.promised -= count;
}
// Frees the blocks made ahead and not taken, once no more records will come.
template <typename T> void DropBlocksAhead(RecordArray<T>& records)
{
    if (!records.store) return;
    std::vector<RecordBlock<T>> unused;
    const std::lock_guard lock(records.store->readyMutex);
    unused.swap(records.store->ready);
}
// Appends a record with its default value and returns it.
template <typename T> T& AppendRecord(RecordArray<T>& records)
{
    MakeRoomForRecord(records);
    T& record =
        records.store->blocks[records.count >> RecordBlockBits][records.count & (RecordBlockSize - 1)];
    ++records.count;
    record = T{};
    return record;
}
// Appends count records, copied from from.
template <typename T> void AppendRecords(RecordArray<T>& records, const T* from, std::size_t count)
{
    while (count > 0) {
        MakeRoomForRecord(records);
        const std::size_t at = records.count & (RecordBlockSize - 1);
        const std::size_t take = count < RecordBlockSize - at ? count : RecordBlockSize - at;
        T* to = records.store->blocks[records.count >> RecordBlockBits].get() + at;
        std::copy(from, from + take, to);
        records.count += take;
        from += take;
        count -= take;
    }
}
