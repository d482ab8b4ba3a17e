// Displacement search for the perfect hash of the raw codes: the fullest buckets are placed
// first, each at the smallest displacement whose slots are all still free.
#include "DisplacementSearch.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "playout/PlayoutCode.h"

namespace PatternTableGenerator {

using playout_code::code_bucket;
using playout_code::code_slot;
using playout_code::DISPLACEMENT_COUNT;
using playout_code::SLOT_COUNT;

namespace {

// Displacements tried for one bucket before the search gives up.
constexpr std::int64_t MAX_DISPLACEMENT = std::int64_t{1} << 24;

}  // namespace

// Codes are grouped by bucket because a bucket's codes share one displacement and so must be
// placed together.
std::vector<std::int32_t> find_displacements(const std::vector<std::uint32_t>& codes) {
    std::vector<std::vector<std::uint32_t>> buckets(DISPLACEMENT_COUNT);
    for (std::uint32_t code : codes) {
        buckets[code_bucket(code)].push_back(code);
    }
    std::vector<int> order(DISPLACEMENT_COUNT);
    std::iota(order.begin(), order.end(), 0);
    // Large buckets need many free slots at once, so they go while the table is still empty. The
    // stable sort leaves buckets of equal size in index order, which keeps the result
    // reproducible.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return buckets[a].size() > buckets[b].size(); });

    std::vector<std::int32_t> displacements(DISPLACEMENT_COUNT, 0);
    std::vector<bool> taken(SLOT_COUNT, false);
    std::vector<std::uint32_t> slots;
    for (int bucket : order) {
        const auto& members = buckets[bucket];
        // Sizes descend, so the first empty bucket ends the work; the remaining ones keep
        // displacement 0.
        if (members.empty()) {
            break;
        }
        bool placed = false;
        for (std::int64_t d = 0; d < MAX_DISPLACEMENT && !placed; ++d) {
            slots.clear();
            placed = true;
            for (std::uint32_t code : members) {
                const std::uint32_t slot = code_slot(code, static_cast<std::int32_t>(d));
                // A slot can be lost to an earlier bucket or to another code of this one. A code
                // listed twice would collide with itself at every displacement and end in the
                // exception below.
                if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
                    placed = false;
                    break;
                }
                slots.push_back(slot);
            }
            // Slots are marked only once the whole bucket fits, so a failed displacement leaves
            // nothing to undo.
            if (placed) {
                displacements[bucket] = static_cast<std::int32_t>(d);
                for (std::uint32_t slot : slots) {
                    taken[slot] = true;
                }
            }
        }
        if (!placed) {
            throw std::runtime_error("no displacement places bucket " + std::to_string(bucket));
        }
    }
    return displacements;
}

// Recomputes each slot from the finished table without using the search's own bookkeeping. A
// repeated code counts as a collision. The displacements need an entry for every bucket that
// occurs.
bool slots_are_distinct(const std::vector<std::uint32_t>& codes,
                        const std::vector<std::int32_t>& displacements) {
    std::vector<bool> taken(SLOT_COUNT, false);
    for (std::uint32_t code : codes) {
        const std::uint32_t slot = code_slot(code, displacements[code_bucket(code)]);
        if (taken[slot]) {
            return false;
        }
        taken[slot] = true;
    }
    return true;
}

}  // namespace PatternTableGenerator
