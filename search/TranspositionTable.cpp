#include "search/TranspositionTable.h"

#include <algorithm>
#include <mutex>

#include "search/UCTTreeNode.h"

TranspositionTable& TranspositionTable::get_instance() {
    static TranspositionTable table;
    return table;
}

TranspositionTable::TranspositionTable() : entries(SIZE) {}

void TranspositionTable::store(uint64_t hash, float node_komi, const UCTTreeNode& node) {
    std::lock_guard<SpinLock> guard(lock);
    TranspositionEntry& slot = entries[static_cast<size_t>(slot_of(hash))];
    slot.hash = hash;
    // Each value a snapshot of its own: the node may be changing under other threads.
    slot.visits = node.visits.load();
    slot.black_wins = node.black_wins.load();
    slot.value_sum = node.value_sum.load();
    slot.value_count = node.value_count.load();
    if (node_komi != komi) {
        // Statistics under another komi mean nothing now; this store is dropped as well.
        std::fill(entries.begin(), entries.end(), TranspositionEntry{});
        komi = node_komi;
    }
}

void TranspositionTable::sync(uint64_t hash, float node_komi, UCTTreeNode& node) {
    std::lock_guard<SpinLock> guard(lock);
    const TranspositionEntry& slot = entries[static_cast<size_t>(slot_of(hash))];
    if (slot.hash != hash || node_komi != komi || slot.visits <= node.visits.load()) {
        return;
    }
    node.visits.store(slot.visits);
    node.black_wins.store(slot.black_wins);
    node.value_sum.store(slot.value_sum);
    node.value_count.store(slot.value_count);
    if (slot.value_count != 0) {
        // This value result came from an earlier search: never hand it up the tree again.
        std::lock_guard<SpinLock> node_guard(node.lock);
        node.value_taken = true;
    }
}

TranspositionEntry TranspositionTable::entry(int slot) {
    std::lock_guard<SpinLock> guard(lock);
    return entries[static_cast<size_t>(slot)];
}

float TranspositionTable::get_komi() {
    std::lock_guard<SpinLock> guard(lock);
    return komi;
}
