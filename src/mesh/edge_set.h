#pragma once
// The set of edges recorded for the UDO file: edges as keys in an open-addressing table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/hash_slots.h"

struct Edge {
    std::int32_t first = 0; // global vertex indices, in the order the face met them
    std::int32_t second = 0;
};

// Edges of hub vertices (see RecordEdge) as keys lower << 32 | higher object-local end, in an
// open-addressing table. Key 0 marks a free slot (an edge's ends differ, so no edge has that key).
constexpr std::uint8_t HubChainLength = 32;
constexpr std::uint8_t HubMark = 255;

using EdgeKeySet = HashSlots<std::uint64_t>; // at most half full
// Adds key; false when it was there already.
bool InsertEdgeKey(EdgeKeySet& set, std::uint64_t key);
// Empties the set; its storage is kept when the object used a fair part of it.
void ClearEdgeKeys(EdgeKeySet& set);
