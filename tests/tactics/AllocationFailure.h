// Test helper: counts the program's heap blocks and makes a chosen allocation fail.
#pragma once

namespace AllocationFailure {

// The allocation `count` allocations from now (0: the very next) throws std::bad_alloc; the ones
// after it succeed again. Until then, and without a call, every allocation goes through.
void fail_at(long count);
// Cancels a failure not yet reached.
void disarm();
// Blocks taken through operator new and not yet given back.
long live_blocks();

}  // namespace AllocationFailure
