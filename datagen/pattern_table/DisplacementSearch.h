// Finds the bucket displacements under which a set of raw codes take distinct hash slots.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace PatternTableGenerator {

// One displacement per bucket such that every code gets a slot of its own under
// playout_code::code_slot. The search is deterministic: the same codes give the same table.
// Throws std::runtime_error when a bucket cannot be placed.
std::vector<std::int32_t> find_displacements(const std::vector<std::uint32_t>& codes);

// Whether the codes take distinct slots under the displacements.
bool slots_are_distinct(const std::vector<std::uint32_t>& codes,
                        const std::vector<std::int32_t>& displacements);

}  // namespace PatternTableGenerator
