/*
 * Checks the table that passes search statistics between nodes with the same position hash. A
 * store writes a node's visits, wins and value results into the slot of its hash, and a sync
 * copies them into a node that has fewer visits. The table holds entries for a single komi:
 * storing under another one empties it, syncing under another one copies nothing. A slot has room
 * for one entry, so a later store replaces an earlier one, and entries must stay whole when
 * several threads use the table at once.
 */
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "search/TranspositionTable.h"
#include "search/UCTTreeNode.h"

namespace {

constexpr float KOMI = 7.5f;

// A node with the given statistics.
std::unique_ptr<UCTTreeNode> node_with(int64_t visits, double black_wins, int64_t value_count = 0,
                                       double value_sum = 0.0) {
    auto node = std::make_unique<UCTTreeNode>(0);
    node->visits = visits;
    node->black_wins = black_wins;
    node->value_count = value_count;
    node->value_sum = value_sum;
    return node;
}

class TranspositionTableTest : public testing::Test {
protected:
    // A table of its own, already holding entries of KOMI.
    void SetUp() override {
        table = std::make_unique<TranspositionTable>();
        // A store that changes the komi empties the table and is not kept itself. This one takes
        // that role, whatever komi a new table starts with, so the first store of a test stays.
        table->store(1, KOMI, *node_with(0, 0.0));
    }
    std::unique_ptr<TranspositionTable> table;
};

TEST_F(TranspositionTableTest, SyncCopiesStoredStatisticsWithMoreVisits) {
    const uint64_t hash = 0x123456789ABCDEF0ULL;
    table->store(hash, KOMI, *node_with(40, 22.5, 3, 1.75));

    auto fresh = node_with(0, 0.0);
    fresh->amaf_wins = 7.0;
    // The AMAF wins and the prior get values that the stored node does not have, so a sync that
    // copied too much would show.
    fresh->prior = 0.3f;
    table->sync(hash, KOMI, *fresh);
    EXPECT_EQ(fresh->visits, 40);
    EXPECT_EQ(fresh->black_wins, 22.5);
    EXPECT_EQ(fresh->value_count, 3);
    EXPECT_EQ(fresh->value_sum, 1.75);
    EXPECT_TRUE(fresh->value_taken);
    // Nothing else of the node changes.
    EXPECT_EQ(fresh->amaf_wins, 7.0);
    EXPECT_EQ(fresh->amaf_visits, 20);
    EXPECT_EQ(fresh->prior, 0.3f);
}

TEST_F(TranspositionTableTest, APlayoutOnlyEntryLeavesTheValueFlag) {
    const uint64_t hash = 77;
    // The stored node has no value results, so the sync takes over its 10 visits without marking
    // the value as taken. In the test above, three stored results do set the flag.
    table->store(hash, KOMI, *node_with(10, 4.0));
    auto fresh = node_with(2, 1.0);
    table->sync(hash, KOMI, *fresh);
    EXPECT_EQ(fresh->visits, 10);
    EXPECT_FALSE(fresh->value_taken);
}

TEST_F(TranspositionTableTest, SyncCopiesNothingWithoutMoreStoredVisits) {
    const uint64_t hash = 99;
    table->store(hash, KOMI, *node_with(10, 4.0, 1, 0.5));
    // The stored entry has 10 visits. An equal count must block the copy just as a larger one
    // does, and the 9.0 wins differ from the stored 4.0 so that a wrong copy is seen.
    for (int64_t node_visits : {10, 11}) {
        auto node = node_with(node_visits, 9.0);
        table->sync(hash, KOMI, *node);
        EXPECT_EQ(node->visits, node_visits);
        EXPECT_EQ(node->black_wins, 9.0);
        EXPECT_EQ(node->value_count, 0);
        EXPECT_FALSE(node->value_taken);
    }
}

TEST_F(TranspositionTableTest, HashesSharingASlotReplaceEachOther) {
    struct Case {
        uint64_t first;
        uint64_t second;
    };
    // The same low 32 bits modulo the size: by the low bits alone, or by the high bits only.
    for (Case c : {Case{5, 5 + TranspositionTable::SIZE}, Case{5, 5 | (uint64_t{1} << 40)}}) {
        SCOPED_TRACE(testing::Message() << c.first << " and " << c.second);
        ASSERT_EQ(TranspositionTable::slot_of(c.first), TranspositionTable::slot_of(c.second));
        table->store(c.first, KOMI, *node_with(30, 10.0));
        // The newcomer has 20 visits against 30 and still takes the slot, so replacement does not
        // depend on the visit count. The sync for the first hash must then notice that the entry
        // belongs to another hash and leave the node at 0.
        table->store(c.second, KOMI, *node_with(20, 15.0));

        auto first = node_with(0, 0.0);
        table->sync(c.first, KOMI, *first);
        EXPECT_EQ(first->visits, 0);
        auto second = node_with(0, 0.0);
        table->sync(c.second, KOMI, *second);
        EXPECT_EQ(second->visits, 20);
        EXPECT_EQ(second->black_wins, 15.0);
    }
}

TEST_F(TranspositionTableTest, AStoreUnderAnotherKomiEmptiesTheTable) {
    const uint64_t kept = 1000;
    const uint64_t changing = 2000;
    table->store(kept, KOMI, *node_with(50, 25.0));

    // Both the old entry and the one being stored are gone afterwards; only the new komi remains.
    // The loop reads the slots directly, because a sync that copies nothing would not show that
    // they were cleared.
    table->store(changing, 6.5f, *node_with(40, 20.0));
    EXPECT_EQ(table->get_komi(), 6.5f);
    for (uint64_t hash : {kept, changing}) {
        const TranspositionEntry entry = table->entry(TranspositionTable::slot_of(hash));
        EXPECT_EQ(entry.hash, 0u);
        EXPECT_EQ(entry.visits, 0);
        EXPECT_EQ(entry.black_wins, 0.0);
    }
    // The next store under the new komi stays.
    table->store(changing, 6.5f, *node_with(40, 20.0));
    auto node = node_with(0, 0.0);
    table->sync(changing, 6.5f, *node);
    EXPECT_EQ(node->visits, 40);
}

TEST_F(TranspositionTableTest, SyncUnderAnotherKomiCopiesNothing) {
    const uint64_t hash = 4242;
    table->store(hash, KOMI, *node_with(50, 25.0));
    auto node = node_with(0, 0.0);
    table->sync(hash, 0.5f, *node);
    EXPECT_EQ(node->visits, 0);
    // The sync under the wrong komi must not have emptied the table: the same entry is still there
    // for the right one.
    table->sync(hash, KOMI, *node);
    EXPECT_EQ(node->visits, 50);
}

TEST_F(TranspositionTableTest, VisitCountsBeyondThirtyTwoBitsSurvive) {
    // This is 6442450944, more than 32 bits can hold. Cut to its low 32 bits it would be
    // 2147483648, so a narrower field anywhere on the way would change the result.
    const int64_t visits = int64_t{3} << 31;
    table->store(31, KOMI, *node_with(visits, 1.5 * static_cast<double>(visits)));
    auto node = node_with(0, 0.0);
    table->sync(31, KOMI, *node);
    EXPECT_EQ(node->visits, visits);
}

TEST_F(TranspositionTableTest, ConcurrentStoresAndSyncsKeepEntriesWhole) {
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 5000;
    // The latch releases the threads together, so that their stores and syncs overlap instead of
    // running one thread after another.
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            UCTTreeNode own(0);
            for (int i = 0; i < ROUNDS; i++) {
                // All threads share 64 hashes, which makes them meet on the same entries. Counting
                // from 1 avoids 0, the hash of an emptied entry.
                const uint64_t hash = 1 + static_cast<uint64_t>(i % 64);
                // Every thread and round has its own count: thread 2 in round 10 stores 2 x 5000 +
                // 10 + 1 = 10011. Visits from one store combined with wins from another therefore
                // break the ratio checked below. A reader that received nothing holds 0 and 0 and
                // passes.
                const auto visits = static_cast<int64_t>(t * ROUNDS + i + 1);
                own.visits = visits;
                own.black_wins = 2.0 * static_cast<double>(visits);
                table->store(hash, KOMI, own);
                UCTTreeNode reader(0);
                table->sync(hash, KOMI, reader);
                // Each store wrote a pair with black_wins = 2 x visits.
                if (reader.black_wins != 2.0 * static_cast<double>(reader.visits.load())) {
                    torn++;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(torn, 0);
}

TEST(TranspositionTableInstance, IsOneTable) {
    EXPECT_EQ(&TranspositionTable::get_instance(), &TranspositionTable::get_instance());
}

}  // namespace
