/*
 * Gives an earlier object's record a place in globals at its first use and notes it in slotOf,
 * where LocalIndex finds it without a search.
 */
#include "mesh/borrowed_records.h"

void BorrowEarlierRecord(std::int64_t global, std::int64_t total, BorrowedRecords& borrowed)
{
    const auto at = static_cast<std::size_t>(global - 1);
    if (borrowed.slotOf.size() < static_cast<std::size_t>(total))
        borrowed.slotOf.resize(static_cast<std::size_t>(total), 0);
    if (borrowed.slotOf[at] != 0) return;
    borrowed.globals.push_back(static_cast<std::int32_t>(global));
    // The size after the push is place + 1, so 0 can mean not borrowed.
    borrowed.slotOf[at] = static_cast<std::int32_t>(borrowed.globals.size());
}

void ClearBorrowed(BorrowedRecords& borrowed)
{
    for (const std::int32_t global : borrowed.globals)
        borrowed.slotOf[static_cast<std::size_t>(global) - 1] = 0;
    borrowed.globals.clear();
}
