/*
 * Adds edge keys to a hash table that doubles as it fills, and empties it between objects,
 * dropping storage that was hardly used.
 */
#include "mesh/edge_set.h"

#include <algorithm>

namespace {
constexpr std::size_t MinEdgeSlots = 1024;

std::uint64_t HashOfKey(std::uint64_t key)
{
    return (key * 0x9E3779B97F4A7C15ULL) >> 20;
}
} // namespace

bool InsertEdgeKey(EdgeKeySet& set, std::uint64_t key)
{
    // Growing comes before probing, since slot refers into the table: with 1024 slots, the 513th
    // key doubles it first.
    if ((set.count + 1) * 2 > set.slots.size())
        ResizeSlots(set, std::max(MinEdgeSlots, set.slots.size() * 2), HashOfKey);
    std::uint64_t& slot = ProbeSlot(set, HashOfKey(key), [key](std::uint64_t value) { return value == key; });
    if (slot != 0) return false;
    slot = key;
    ++set.count;
    return true;
}

void ClearEdgeKeys(EdgeKeySet& set)
{
    // clearing costs the table's size: after one large object, many small ones would pay it each
    if (set.slots.size() > MinEdgeSlots && set.count * 8 < set.slots.size()) {
        // With 4096 slots, 511 keys or fewer free the table, 512 keep it.
        std::vector<std::uint64_t>().swap(set.slots);
    } else {
        std::fill(set.slots.begin(), set.slots.end(), 0);
    }
    set.count = 0;
}
