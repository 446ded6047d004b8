#pragma once
// A small open-addressing hash table of non-zero values: the numbers (from 1) of entries kept in
// an array of the caller's, or keys that are never 0. The caller hashes and compares; the table
// probes, linearly, in a power-of-two number of slots.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mesh/points.h"

template <typename Slot> struct HashSlots {
    std::vector<Slot> slots; // 0: free
    std::size_t count = 0;   // slots in use
};

// The slot whose value same(value) accepts on the probe sequence of hash, or the free slot where
// such a value goes (holding 0). The table must have a free slot.
template <typename Slot, typename Same> Slot& ProbeSlot(HashSlots<Slot>& table, std::uint64_t hash, Same same)
{
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        Slot& slot = table.slots[at];
        if (slot == 0 || same(slot)) return slot;
    }
}
// Spreads the values anew over size slots (a power of two, more than the values); hashOf(value)
// gives each one's hash.
template <typename Slot, typename HashOf>
void ResizeSlots(HashSlots<Slot>& table, std::size_t size, HashOf hashOf)
{
    std::vector<Slot> old = std::move(table.slots);
    table.slots.assign(size, 0);
    const std::size_t mask = size - 1;
    for (const Slot value : old) {
        if (value == 0) continue;
        std::size_t at = static_cast<std::size_t>(hashOf(value)) & mask;
        while (table.slots[at] != 0) at = (at + 1) & mask;
        table.slots[at] = value;
    }
}

// The bits of a coordinate, -0.0 taken as 0.0: one position (or colour) either way.
inline std::uint64_t CoordinateBits(double v)
{
    v += 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
// A hash of a point's three coordinates, as SamePoint compares them.
inline std::uint64_t HashOfPoint(const Point3& p)
{
    std::uint64_t h = CoordinateBits(p.x) * 0x9E3779B97F4A7C15ULL;
    h = (h ^ (h >> 29) ^ CoordinateBits(p.y)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 31) ^ CoordinateBits(p.z)) * 0x94D049BB133111EBULL;
    return h ^ (h >> 32);
}
// True when the points have the same coordinates, bit for bit but for the sign of a zero.
inline bool SamePoint(const Point3& a, const Point3& b)
{
    return CoordinateBits(a.x) == CoordinateBits(b.x) && CoordinateBits(a.y) == CoordinateBits(b.y) &&
           CoordinateBits(a.z) == CoordinateBits(b.z);
}
