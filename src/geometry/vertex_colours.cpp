#include "geometry/vertex_colours.h"

#include <bit>

namespace {
std::uint64_t ColourHash(const Point3& c)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v); };
    std::uint64_t h = bits(c.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ bits(c.y)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ bits(c.z)) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

bool SameColour(const Point3& a, const Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void Rehash(VertexColours& colours, std::size_t size)
{
    colours.slots.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t k = 0; k < colours.distinct.size(); ++k) {
        std::size_t at = ColourHash(colours.distinct[k]) & mask;
        while (colours.slots[at] != 0) at = (at + 1) & mask;
        colours.slots[at] = static_cast<std::uint32_t>(k + 1);
    }
}

// The number of colour, numbered anew when it is new.
std::uint32_t NumberOf(VertexColours& colours, const Point3& colour)
{
    if (colours.slots.size() < 2 * (colours.distinct.size() + 1))
        Rehash(colours, colours.slots.empty() ? 64 : 2 * colours.slots.size());
    const std::size_t mask = colours.slots.size() - 1;
    for (std::size_t at = ColourHash(colour) & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = colours.slots[at];
        if (slot == 0) {
            colours.distinct.push_back(colour);
            colours.slots[at] = static_cast<std::uint32_t>(colours.distinct.size());
            return colours.slots[at];
        }
        if (SameColour(colours.distinct[slot - 1], colour)) return slot;
    }
}

// A component that is no number (nan) counts as 0; infinities are kept to the range when written.
double ReadComponent(double value)
{
    return value == value ? value : 0.0;
}
} // namespace

void AddVertexColour(VertexColours& colours, RecordArray<std::uint32_t>& ids, std::int64_t vertex,
                     const Point3& colour)
{
    const Point3 c{ReadComponent(colour.x), ReadComponent(colour.y), ReadComponent(colour.z)};
    for (const double v : {c.x, c.y, c.z})
        if (v > colours.largest && v - v == 0.0) colours.largest = v; // finite ones only
    const std::uint32_t number = NumberOf(colours, c);
    while (RecordCount(ids) < vertex) AppendRecord(ids);
    AppendRecord(ids) = number;
}

Point3 WrittenColour(const VertexColours& colours, std::uint32_t k)
{
    if (k == 0 || k > colours.distinct.size()) return Point3{1.0, 1.0, 1.0};
    const bool bytes = colours.largest > 1.0;
    const auto within = [bytes](double v) {
        if (bytes) v /= 255.0;
        return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    };
    const Point3& c = colours.distinct[k - 1];
    return Point3{within(c.x), within(c.y), within(c.z)};
}
