#include "mesh/edge_set.h"

#include <algorithm>

namespace {
constexpr std::size_t MinEdgeSlots = 1024;

std::size_t SlotOf(std::uint64_t key, std::size_t mask)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
}

void GrowEdgeKeys(EdgeKeySet& set)
{
    std::vector<std::uint64_t> old = std::move(set.slots);
    set.slots.assign(std::max(MinEdgeSlots, old.size() * 2), 0);
    const std::size_t mask = set.slots.size() - 1;
    for (const std::uint64_t key : old) {
        if (key == 0) continue;
        std::size_t at = SlotOf(key, mask);
        while (set.slots[at] != 0) at = (at + 1) & mask;
        set.slots[at] = key;
    }
}
} // namespace

bool InsertEdgeKey(EdgeKeySet& set, std::uint64_t key)
{
    if ((set.count + 1) * 2 > set.slots.size()) GrowEdgeKeys(set);
    const std::size_t mask = set.slots.size() - 1;
    for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
        if (set.slots[at] == key) return false;
        if (set.slots[at] == 0) {
            set.slots[at] = key;
            ++set.count;
            return true;
        }
    }
}

void ClearEdgeKeys(EdgeKeySet& set)
{
    // clearing costs the table's size: after one large object, many small ones would pay it each
    if (set.slots.size() > MinEdgeSlots && set.count * 8 < set.slots.size()) {
        std::vector<std::uint64_t>().swap(set.slots);
    } else {
        std::fill(set.slots.begin(), set.slots.end(), 0);
    }
    set.count = 0;
}
