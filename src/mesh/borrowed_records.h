#pragma once
// Records of earlier objects that an object's faces name, and the object-local numbering of its
// own records and the borrowed ones.
#include <cstddef>
#include <cstdint>
#include <vector>

// Records of earlier objects that the current object's faces use. They get the object-local
// indices after the object's own records, in the order of first use.
struct BorrowedRecords {
    std::vector<std::int32_t> globals; // global index (from 1) of each borrowed record, in order
    std::vector<std::int32_t> slotOf;  // per record of the file: 1 + its place in globals, or 0
};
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
// Forgets the borrowed records, keeping slotOf's storage (only the slots used are reset).
void ClearBorrowed(BorrowedRecords& borrowed);
