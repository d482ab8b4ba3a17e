// Test helper: counts the program's heap blocks and their bytes, and makes a chosen allocation
// fail.
#pragma once

namespace AllocationFailure {

// The allocation `count` allocations from now (0: the very next) throws std::bad_alloc; the ones
// after it succeed again. Until then, and without a call, every allocation goes through.
void fail_at(long count);
// Cancels a failure not yet reached.
void disarm();
// Blocks taken through operator new and not yet given back.
long live_blocks();
// Bytes of those blocks, as the allocator sized them.
long live_bytes();
// The most bytes live at once since the last restart_peak (which starts it at live_bytes).
void restart_peak();
long peak_bytes();
// Bytes of every block taken since the program started, given back or not: the work of
// filling memory, which a computation that copies what it has built grows quadratically.
long total_bytes();

}  // namespace AllocationFailure
