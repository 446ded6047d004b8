#pragma once
// The geometry of the OBJ file being read: every position, normal and texture coordinate of the
// file (compact), and the faces and edges of the object being read.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

#include "obj/geometry.h"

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

// Indices are global over the file and counted from 1, relative ones already resolved. A missing
// (or unusable) texture or normal index is -1; a vertex index that names no record read so far is
// kept as written when it lies beyond them, and is 0 otherwise.
struct Corner {
    std::int32_t vertex = 0;
    std::int32_t texture = -1;
    std::int32_t normal = -1;
};

struct Face {
    std::int32_t material = 0;
    Corner corners[3];
};

// An object's faces. A small object's are kept as they are; once an object has CompactFacesFrom
// faces, they are kept in blocks of FaceBlockSize faces, each face written as how it differs from
// the face before it (nearby faces name nearby records): about 6 bytes for the 40 of a Face when
// the faces of a grid write v/vt/vn alike, at most 46 for indices in no order at all.
// The faces after the last full block stay as they are until the block is full.
constexpr std::size_t FaceBlockBits = 8;
constexpr std::size_t FaceBlockSize = std::size_t{1} << FaceBlockBits;
constexpr std::size_t CompactFacesFrom = std::size_t{1} << 17; // a multiple of FaceBlockSize
struct FaceList {
    std::vector<Face> plain;              // the faces after the compact blocks
    std::vector<std::uint8_t> bytes;      // the compact blocks, one after another
    std::vector<std::uint64_t> blockEnds; // where each compact block's bytes end
    std::size_t count = 0;
    // which faces these are, for the blocks that threads keep decoded: new for every object (0
    // until its first face), so that a block kept for one object is never taken for another's
    std::uint64_t identity = 0;
};
// A block of faces decoded, kept by each thread for the next face it reads.
struct DecodedFaces {
    std::uint64_t identity = 0;
    std::size_t block = 0;
    Face faces[FaceBlockSize];
};
inline DecodedFaces& ThreadDecodedFaces()
{
    thread_local DecodedFaces decoded;
    return decoded;
}
void DecodeFaceBlock(const FaceList& faces, std::size_t block, DecodedFaces& into);
inline std::size_t FaceCount(const FaceList& faces)
{
    return faces.count;
}
// A copy of face f (below the count). Reading the faces in order decodes each block once per
// thread.
inline Face FaceAt(const FaceList& faces, std::size_t f)
{
    const std::size_t compact = faces.blockEnds.size() << FaceBlockBits;
    if (f >= compact) return faces.plain[f - compact];
    DecodedFaces& decoded = ThreadDecodedFaces();
    const std::size_t block = f >> FaceBlockBits;
    if (decoded.identity != faces.identity || decoded.block != block) DecodeFaceBlock(faces, block, decoded);
    return decoded.faces[f & (FaceBlockSize - 1)];
}
void AppendFace(FaceList& faces, const Face& face);
// Appends count faces, each with material.
void AppendFaces(FaceList& faces, const Face* from, std::size_t count, std::int32_t material);
// Empties the list: a small object's storage is kept for the next one, a large one's given back.
void ClearFaces(FaceList& faces);

struct Edge {
    std::int32_t first = 0; // global vertex indices, in the order the face met them
    std::int32_t second = 0;
};

// Records of earlier objects that the current object's faces use. They get the object-local
// indices after the object's own records, in the order of first use.
struct BorrowedRecords {
    std::vector<std::int32_t> globals; // global index (from 1) of each borrowed record, in order
    std::vector<std::int32_t> slotOf;  // per record of the file: 1 + its place in globals, or 0
};

// Edges of hub vertices (see RecordEdge) as keys lower << 32 | higher object-local end, in an
// open-addressing table. Key 0 marks a free slot (an edge's ends differ, so no edge has that key).
constexpr std::uint8_t HubChainLength = 32;
constexpr std::uint8_t HubMark = 255;

struct EdgeKeySet {
    std::vector<std::uint64_t> slots; // a power of two in size, at most half full
    std::size_t count = 0;
};
// Adds key; false when it was there already.
bool InsertEdgeKey(EdgeKeySet& set, std::uint64_t key);
// Empties the set; its storage is kept when the object used a fair part of it.
void ClearEdgeKeys(EdgeKeySet& set);

// Kept as an object's faces come, for its notes: while every face came in runs taken whole
// (onlyRuns), whose indices all lie above the object's base, the materials they use (one entry
// per change, as NoteMaterial keeps them) and the highest vertex index they name tell the notes
// without a pass over the faces.
struct FaceRunsSummary {
    bool onlyRuns = true;
    bool zeroVertex = false; // a corner names vertex 0 (or none)
    std::int32_t highestVertex = 0;
    std::vector<std::int32_t> materials;
};

// What belongs to the object being read alone. Handing an object over, clearing it for the next
// one and freeing it each take the whole struct, so a field added here is never left behind.
struct ObjectParts {
    FaceList faces;
    std::int64_t edgeCount = 0; // edges recorded (EdgeWalk lists them)
    // per face, two bits (2f: corners 0-1, 2f + 1: corners 1-2): its edges that were new there
    std::vector<std::uint64_t> firstMeetings;
    std::vector<std::uint8_t> flatFaces;     // with -sm: per face, 1 when read while smoothing was off
    std::vector<std::uint8_t> startsPolygon; // per face: 1 for the first triangle of its f statement
    std::int64_t normalFaceCount = 0;
    std::int64_t texFaceCount = 0;
    BorrowedRecords borrowedVertices;
    BorrowedRecords borrowedNormals;
    BorrowedRecords borrowedTexCoords;
    // edges recorded once: every edge hangs in the chain of its lower object-local end, until that
    // vertex has HubChainLength of them and becomes a hub, whose edges go to edgeKeys instead. Only
    // the set is kept: the faces and firstMeetings give the edges' order again when they are listed.
    std::vector<std::int32_t> firstEdgeOfLow; // per object-local vertex: a chain entry, or -1
    std::vector<std::uint8_t> chainLength;    // per object-local vertex: its chain's length, or HubMark
    std::vector<std::int32_t> nextEdgeOfLow;  // per chain entry: the next of the same lower end, or -1
    std::vector<std::int32_t> edgeHigh;       // per chain entry: the edge's higher object-local end
    EdgeKeySet edgeKeys;
    FaceRunsSummary runs;
    std::int64_t fannedPolygons = 0; // polygons in which no ear was found: kept as fans
};

// The file's records read so far, and the parts of the object being read.
struct ObjectBuffers : ObjectParts {
    RecordArray<Point3> vertices;
    RecordArray<Point3> normals;
    RecordArray<TexCoord> texCoords;
    // per vertex of the file, up to the last one with a colour: the number of its colour (0 for
    // none); empty in a file without vertex colours
    RecordArray<std::uint32_t> colourIds;
    // records of the file that came before the current object
    std::int64_t vertexBase = 0;
    std::int64_t normalBase = 0;
    std::int64_t texBase = 0;
    std::vector<Corner> cornerScratch; // one face statement's corners, reused
};
inline ObjectParts& PartsOf(ObjectBuffers& buffers)
{
    return buffers;
}
// Empties parts for the next object, keeping their storage; usedVertices: the object-local
// vertices the object had, whose edge chains are reset.
void ClearObjectParts(ObjectParts& parts, std::size_t usedVertices);

// Handler of v: appends a position and widens bounds by it.
void AddVertex(ObjectBuffers& buffers, std::string_view rest, Bounds& bounds);
// Handler of vn.
void AddNormal(ObjectBuffers& buffers, std::string_view rest);
// Handler of vt.
void AddTexCoord(ObjectBuffers& buffers, std::string_view rest);
// Widens bounds by one position (strict comparisons, each corner on its own).
void UpdateBounds(const Point3& point, Bounds& bounds);
// Widens bounds by the bounds of a run of positions, as UpdateBounds widens it by one after
// another (min and max per axis; a NaN never replaces a figure, and stays once it is the first).
void MergeBounds(const Bounds& run, Bounds& bounds);
// Empties the per-object arrays (storage kept) and moves the bases to the end of the file so far.
void ResetForNextObject(ObjectBuffers& buffers);

// Object-local index of a global record index (from 1), or -1 when it names no record that the
// object owns or has borrowed. Inline: every corner of every face is looked up several times.
inline std::int32_t LocalIndex(std::int64_t global, std::int64_t base, std::int64_t total,
                               const BorrowedRecords& borrowed)
{
    if (global > base && global <= total) return static_cast<std::int32_t>(global - base - 1);
    if (global < 1 || global > total) return -1;
    const auto at = static_cast<std::size_t>(global - 1);
    if (at >= borrowed.slotOf.size() || borrowed.slotOf[at] == 0) return -1;
    return static_cast<std::int32_t>(total - base + borrowed.slotOf[at] - 1);
}
// Lends a record of an earlier object (1 <= global <= base) to the object, once.
void BorrowEarlierRecord(std::int64_t global, std::int64_t total, BorrowedRecords& borrowed);
// Lends the record to the object when it belongs to an earlier object and is not yet borrowed.
inline void BorrowRecord(std::int64_t global, std::int64_t base, std::int64_t total,
                         BorrowedRecords& borrowed)
{
    if (global >= 1 && global <= base && global <= total) BorrowEarlierRecord(global, total, borrowed);
}
// File index (from 0) of an object-local index, which must be valid.
inline std::int64_t FileIndex(std::int32_t local, std::int64_t base, std::int64_t total,
                              const BorrowedRecords& borrowed)
{
    const std::int64_t own = total - base;
    if (local < own) return base + local;
    return static_cast<std::int64_t>(borrowed.globals[static_cast<std::size_t>(local - own)]) - 1;
}

inline std::int64_t OwnVertexCount(const ObjectBuffers& b)
{
    return RecordCount(b.vertices) - b.vertexBase;
}
inline std::int64_t OwnNormalCount(const ObjectBuffers& b)
{
    return RecordCount(b.normals) - b.normalBase;
}
inline std::int64_t OwnTexCoordCount(const ObjectBuffers& b)
{
    return RecordCount(b.texCoords) - b.texBase;
}
// Own records plus borrowed ones: the object's lists in the writers.
inline std::int64_t ObjectVertexCount(const ObjectBuffers& b)
{
    return OwnVertexCount(b) + static_cast<std::int64_t>(b.borrowedVertices.globals.size());
}
inline std::int64_t ObjectNormalCount(const ObjectBuffers& b)
{
    return OwnNormalCount(b) + static_cast<std::int64_t>(b.borrowedNormals.globals.size());
}
inline std::int64_t ObjectTexCoordCount(const ObjectBuffers& b)
{
    return OwnTexCoordCount(b) + static_cast<std::int64_t>(b.borrowedTexCoords.globals.size());
}
inline std::int32_t LocalVertex(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.vertexBase, RecordCount(b.vertices), b.borrowedVertices);
}
inline std::int32_t LocalNormal(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.normalBase, RecordCount(b.normals), b.borrowedNormals);
}
inline std::int32_t LocalTexCoord(const ObjectBuffers& b, std::int32_t global)
{
    return LocalIndex(global, b.texBase, RecordCount(b.texCoords), b.borrowedTexCoords);
}
inline const Point3& ObjectVertex(const ObjectBuffers& b, std::int32_t local)
{
    return RecordAt(b.vertices, FileIndex(local, b.vertexBase, RecordCount(b.vertices), b.borrowedVertices));
}
inline const Point3& ObjectNormal(const ObjectBuffers& b, std::int32_t local)
{
    return RecordAt(b.normals, FileIndex(local, b.normalBase, RecordCount(b.normals), b.borrowedNormals));
}
inline const TexCoord& ObjectTexCoord(const ObjectBuffers& b, std::int32_t local)
{
    return RecordAt(b.texCoords, FileIndex(local, b.texBase, RecordCount(b.texCoords), b.borrowedTexCoords));
}
