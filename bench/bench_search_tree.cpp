// Tree speed: child selection, backup and the transposition table on a 35-child node, and expansion.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "board/HistoryState.h"
#include "board/ZobristKeys.h"
#include "gtp/Settings.h"
#include "playout/Playout.h"
#include "search/TranspositionTable.h"
#include "search/UCTTreeNode.h"

namespace {

// The search settings of a 19x19 search without networks, on one thread.
void use_search_settings() {
    // These values are process-wide and are not put back, so the benchmarks that rely on them call
    // this before building their nodes.
    Settings::threads = 1;
    Settings::policy_expand_visits = 25;
    Settings::pattern_expand_visits = 30;
    Settings::uct_coefficient = 0.01f;
    Settings::rave_equivalence = 25.5f;
    Settings::prior_coefficient = 0.0078f;
    Settings::value_mix_start = 0.66f;
    Settings::value_mix_end = 0.49f;
}

// A node after some searching: 35 children with spread visits, rates and AMAF statistics.
std::unique_ptr<UCTTreeNode> searched_node() {
    auto node = std::make_unique<UCTTreeNode>(0);
    int64_t total = 0;
    for (int i = 0; i < 35; i++) {
        auto* child = new UCTTreeNode(30 + i, 0.01f * static_cast<float>(35 - i), 0, {30, 25});
        // Integer division spreads the visits from 1000 (i = 0) through 500 and 333 down to 28 (i
        // = 34), while Black's win rate barely moves: 0.45 for the first child, about 0.462 for
        // the last.
        const int64_t visits = 1000 / (i + 1);
        child->visits = visits;
        child->black_wins = 0.45 * static_cast<double>(visits) + 0.01 * i;
        // Both AMAF terms follow the visits, so the ratio is 0.5 for every child: 510 / 1020 for
        // the first, 24 / 48 for the last.
        child->amaf_wins = 10.0 + 0.5 * static_cast<double>(visits);
        child->amaf_visits = 20 + visits;
        // Prepending reverses the order: the child made last, with the fewest visits, heads the
        // list and the 1000-visit child ends it.
        child->next_sibling = node->first_child;
        node->first_child = child;
        total += visits;
    }
    node->visits = total;
    node->expanded = true;
    return node;
}

void BM_SelectChildThirtyFive(benchmark::State& state) {
    use_search_settings();
    auto node = searched_node();
    for (auto _ : state) {
        benchmark::DoNotOptimize(node->select_child(BLACK, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectChildThirtyFive);

void BM_BackupWithAmaf(benchmark::State& state) {
    use_search_settings();
    auto node = searched_node();
    Playout result;
    result.score_fraction = 0.1f;
    // Twelve vertices (30, 33, ... 63) match every third child of searched_node, so the playout
    // holds moves of some children and not of others.
    for (int v = 30; v < 65; v += 3) {
        result.first_moves[BLACK].set(static_cast<size_t>(v));
    }
    for (auto _ : state) {
        node->add_amaf_results(result, BLACK);
        node->add_result(result, BLACK, true);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BackupWithAmaf);

void BM_TranspositionSyncAndStore(benchmark::State& state) {
    TranspositionTable& table = TranspositionTable::get_instance();
    UCTTreeNode node(0);
    node.visits = 10;
    uint64_t hash = 0x9E3779B97F4A7C15ULL;
    for (auto _ : state) {
        table.sync(hash, 7.5f, node);
        table.store(hash, 7.5f, node);
        // Unsigned arithmetic wraps modulo 2^64. With a multiplier that is 1 modulo 4 and an odd
        // increment, no key recurs within 2^64 steps, so sync is never asked for a key this loop
        // has already stored.
        hash = hash * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranspositionSyncAndStore);

void BM_ExpandEmptyNineteen(benchmark::State& state) {
    use_search_settings();
    ZobristKeys::init_engine_keys();
    HistoryState position;
    position.new_game(19, 7.5f);
    std::atomic<int32_t> nodes{0};
    for (auto _ : state) {
        // A fresh node in each pass keeps the expansion starting from an unexpanded node; making
        // and destroying it is part of the measured time.
        UCTTreeNode node(0);
        node.expand_by_patterns(nodes, position, true, false);
        benchmark::DoNotOptimize(node.first_child);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandEmptyNineteen);

}  // namespace
