// The process-wide table of node statistics keyed by position hash and komi, kept from one search to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "search/SpinLock.h"

class UCTTreeNode;

// The Monte-Carlo and value-network statistics of one stored node.
struct TranspositionEntry {
    uint64_t hash = 0;  // 0 marks an empty slot
    double black_wins = 0.0;
    int64_t visits = 0;
    double value_sum = 0.0;
    int64_t value_count = 0;
};

// One slot per hash (its low 32 bits modulo the size), the later store replacing the earlier.
// Holds the entries of one komi: the first store under another komi empties the table.
//
// One spin lock guards every slot and the komi. It is always taken before a node's lock, never
// while one is held.
class TranspositionTable {
public:
    static constexpr int SIZE = 500000;

    // The engine's table, created empty on first use (thread-safe).
    static TranspositionTable& get_instance();

    // An empty table; allocates its slots once.
    TranspositionTable();

    // Writes the node's statistics (atomic snapshots, read without the node's lock) into the
    // hash's slot. Under a komi other than the table's, every slot is emptied afterwards, this
    // one too, and the table takes the new komi.
    void store(uint64_t hash, float komi, const UCTTreeNode& node);
    // Copies the slot's statistics into the node when the slot holds this hash under this komi
    // with more visits than the node has; a copied value-network result marks the node's own
    // result as handed up already. Children, priors, AMAF statistics and flags stay.
    void sync(uint64_t hash, float komi, UCTTreeNode& node);

    // The slot of a hash.
    static int slot_of(uint64_t hash) { return static_cast<int>(static_cast<uint32_t>(hash) % SIZE); }
    // A copy of a slot, taken under the lock.
    TranspositionEntry entry(int slot);
    float get_komi();

private:
    SpinLock lock;
    std::vector<TranspositionEntry> entries;
    float komi = 0.0f;
};
