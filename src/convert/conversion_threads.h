#pragma once
// The thread machinery of one conversion, seen by the conversion's own files alone.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "material/materials.h"
#include "mesh/object_buffers.h"
#include "parallel/block_queue.h"
#include "parallel/ordered_text.h"
#include "parallel/workers.h"

// Storage of finished objects, kept for the objects still to be read (any thread gives some back).
struct SpareBuffers {
    std::mutex mutex;
    std::vector<std::unique_ptr<ObjectBuffers>> buffers;
    std::size_t most = 4; // kept at most: a few more than the objects on their way at once
};

struct ConversionThreads {
    BlockQueue blocks;
    std::optional<OrderedText> includeText; // the mesh include's text, made in pieces
    std::optional<OrderedText> udoText;
    std::shared_ptr<SpareBuffers> spareBuffers; // storage of finished objects, for the next ones
    // per object slot: 1 when the mesh include declares it, set by whichever thread writes it (a
    // deque: its elements stay where they are while more are added)
    std::deque<std::atomic<std::uint8_t>> slotDeclared;
    // the material table as the tasks that write whole objects read it, copied again once it grew
    std::shared_ptr<const MaterialTable> wholeObjectTable;
    std::unique_ptr<WorkerPool> pool; // last: its threads end before anything they work on
};
