/*
 * Vertex colours are stored as numbers into a table of distinct colours, which a hash lookup keeps
 * free of repeats. Scaling waits until ColourOfNumber, since largest is final only after the last
 * AddVertexColour.
 */
#include "geometry/vertex_colours.h"

namespace {
// The number of colour, numbered anew when it is new.
std::uint32_t NumberOf(VertexColours& colours, const Point3& colour)
{
    HashSlots<std::uint32_t>& numbers = colours.numbers;
    // Keeps the table at most half full: the 33rd colour turns 64 slots into 128. Resizing must
    // precede the probe, whose reference into the slots is written below.
    if (numbers.slots.size() < 2 * (colours.distinct.size() + 1))
        ResizeSlots(numbers, numbers.slots.empty() ? 64 : 2 * numbers.slots.size(),
                    [&colours](std::uint32_t k) { return HashOfPoint(colours.distinct[k - 1]); });
    std::uint32_t& slot = ProbeSlot(numbers, HashOfPoint(colour), [&](std::uint32_t k) {
        return SamePoint(colours.distinct[k - 1], colour);
    });
    if (slot == 0) {
        colours.distinct.push_back(colour);
        slot = static_cast<std::uint32_t>(colours.distinct.size());
        ++numbers.count;
    }
    return slot;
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
    // Infinity minus itself is nan, so an infinite component cannot switch the file to 0..255.
    for (const double v : {c.x, c.y, c.z})
        if (v > colours.largest && v - v == 0.0) colours.largest = v; // finite ones only
    const std::uint32_t number = NumberOf(colours, c);
    while (RecordCount(ids) < vertex) AppendRecord(ids);
    // Lands at index vertex only if vertices come in ascending order, each once.
    AppendRecord(ids) = number;
}

Point3 ColourOfNumber(const VertexColours& colours, std::uint32_t k)
{
    if (k == 0 || k > colours.distinct.size()) return Point3{1.0, 1.0, 1.0};
    // With largest 255, a component of 51 gives 0.2; with largest 1, 0.2 stays.
    const bool bytes = colours.largest > 1.0;
    const auto within = [bytes](double v) {
        if (bytes) v /= 255.0;
        return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    };
    const Point3& c = colours.distinct[k - 1];
    return Point3{within(c.x), within(c.y), within(c.z)};
}
