#include "search/UCTTree.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "board/GameState.h"
#include "board/InputReader.h"
#include "board/Logging.h"
#include "board/ZobristKeys.h"
#include "book/Book.h"
#include "gtp/Settings.h"
#include "network/Network.h"
#include "playout/OwnershipStats.h"
#include "playout/Playout.h"
#include "search/SearchThreads.h"
#include "search/TranspositionTable.h"
#include "search/UCTWorker.h"

namespace {

// Pattern expansion stops once the tree holds more nodes than this.
constexpr int32_t MAX_TREE_NODES = 9999999;
// Library moves are taken while the move number is at most this.
constexpr int LAST_BOOK_MOVE = 29;
// Playouts of the first estimate that a search prints and pondering warms up with.
constexpr int FIRST_ESTIMATE_PLAYOUTS = 64;
// Centiseconds between two progress lines.
constexpr int32_t REPORT_INTERVAL = 250;
// Early-exit tests run at simulation counts that are multiples of this.
constexpr int64_t EXIT_TEST_PERIOD = 128;

// The search constants of one kind of search; written into Settings by every new tree.
struct SearchConstants {
    int pattern_expand_visits;
    float uct_coefficient;
    float rave_equivalence;
    float prior_coefficient;
};

SearchConstants search_constants(bool use_nets, int board_size) {
    if (use_nets) {
        return {Network::pattern_expand_visits_with_nets(), 0.085f, 42.5f, 0.045f};
    }
    if (board_size <= 9) {
        return {16, 0.01f, 16.5f, 0.0025f};
    }
    if (board_size <= 13) {
        return {20, 0.01f, 22.0f, 0.0035f};
    }
    return {30, 0.01f, 25.5f, 0.0078f};
}

// Makes `color` the side to move, with the position hash following: positions that differ only
// in the side to move must never share transposition-table entries.
void set_side_to_move(GameState& game, int color) {
    if (game.get_to_move() != color) {
        game.set_to_move(color);
        game.hash ^= ZOBRIST_BLACK_TO_MOVE;
    }
}

// Whether the stones after the move just played repeat an earlier position (positional superko).
// The last history entry is the position the move made.
bool repeats_earlier_position(const HistoryState& position) {
    const auto& history = position.ko_hash_history;
    const auto before_move = history.end() - 1;
    return std::find(history.begin(), before_move, position.get_ko_hash()) != before_move;
}

}  // namespace

int64_t playouts_per_second(int64_t playouts, int32_t centis) {
    return playouts * 100 / (static_cast<int64_t>(centis) + 1);
}

UCTTree::UCTTree(GameState& game)
    : state(game),
      root(game.total_stones[BLACK] + game.total_stones[WHITE]),
      max_playouts(Settings::max_playouts > 0 ? Settings::max_playouts : INT_MAX),
      use_nets(Settings::use_nets && game.get_board_size() == 19) {
    const SearchConstants constants = search_constants(use_nets, game.get_board_size());
    Settings::pattern_expand_visits = constants.pattern_expand_visits;
    Settings::uct_coefficient = constants.uct_coefficient;
    Settings::rave_equivalence = constants.rave_equivalence;
    Settings::prior_coefficient = constants.prior_coefficient;
}

bool UCTTree::keep_simulating() const {
    return running.load() && playouts.load() < max_playouts;
}

int UCTTree::search_move(int color, int flags, int32_t budget_limit) {
    state.clock.start(color);
    set_side_to_move(state, color);
    const ClockStamp start;
    state.clock.set_board_size(state.get_board_size());
    const int32_t budget = std::min(state.clock.move_budget(color), budget_limit);
    search_start = start;
    search_budget = budget;
    // Each also keeps the longest pass seen, for the simulations' evaluations.
    const OutOfTime value_past_budget = [this](int32_t pass) {
        value_pass_centis = std::max(value_pass_centis, pass);
        return out_of_time(pass);
    };
    const OutOfTime policy_past_budget = [this](int32_t pass) {
        policy_pass_centis = std::max(policy_pass_centis, pass);
        return out_of_time(pass);
    };

    if (state.get_movenum() <= LAST_BOOK_MOVE && Settings::use_book) {
        const int move = book_move(state);
        if (move != -1) {
            return move;
        }
    }

    OwnershipStats::get_instance().reset();
    float score = 0.0f;
    const float mc_rate = Playout::mc_owner(state, FIRST_ESTIMATE_PLAYOUTS, &score);
    if (use_nets) {
        const float vn_rate = Network::get_instance().evaluate_value_mean(state, value_past_budget);
        log_printf("MC winrate=%f, NN eval=%f, score=", mc_rate, vn_rate);
    } else {
        log_printf("MC winrate=%f, score=", mc_rate);
    }
    if (score > 0.0f) {
        log_printf("B+%3.1f\n", score);
    } else {
        log_printf("W+%3.1f\n", -score);
    }

    root.expand_by_patterns(nodes, state, true, use_nets);
    if (use_nets) {
        // The mean over all eight symmetries, merged before any worker runs: stage 8 at once.
        root.expand_by_policy(nodes, state, true, policy_past_budget);
    }
    root.remove_superko_children(state);

    playouts.store(0);
    const bool try_very_early = very_early_exit_possible();
    run_search_threads(running, Settings::threads - 1, UCTWorker(state, *this, root),
                       [&] { search_until_stopped(budget, start, try_very_early); });

    if (!root.expanded.load()) {
        return PASS;
    }
    state.clock.stop(color);
    log_printf("\n");
    print_child_stats();
    const int32_t elapsed = ClockStamp::centis_between(start, ClockStamp());
    if (elapsed >= 1) {
        const int64_t simulations = playouts.load();
        log_printf("\n%lld visits, %d nodes, %lld playouts, %lld p/s\n\n",
                   static_cast<long long>(root.visits.load()), nodes.load(),
                   static_cast<long long>(simulations),
                   static_cast<long long>(playouts_per_second(simulations, elapsed)));
    }
    return pick_move(flags);
}

bool UCTTree::out_of_time(int32_t ahead) const {
    const int64_t elapsed = ClockStamp::centis_between(search_start, ClockStamp());
    return elapsed + ahead >= search_budget;
}

void UCTTree::search_until_stopped(int32_t budget, ClockStamp start, bool try_very_early) {
    HistoryState position;
    int32_t last_report = 0;
    while (true) {
        position = state;
        run_simulation(position, root);
        const int64_t done = playouts.fetch_add(1) + 1;

        const int32_t elapsed = ClockStamp::centis_between(start, ClockStamp());
        if (elapsed - last_report > REPORT_INTERVAL) {
            print_search_summary();
            last_report = elapsed;
        }
        if (elapsed >= budget || done >= max_playouts) {
            return;
        }
        if (elapsed > budget / 5 && done % EXIT_TEST_PERIOD == 0) {
            if (try_very_early) {
                try_very_early = false;
                if (very_early_exit()) {
                    return;
                }
            }
            if (elapsed > budget / 3 && allow_early_exit()) {
                return;
            }
        }
    }
}

void UCTTree::ponder(bool report) {
    OwnershipStats::get_instance().reset();
    Playout::mc_owner(state, FIRST_ESTIMATE_PLAYOUTS);

    playouts.store(0);
    run_search_threads(running, Settings::threads - 1, UCTWorker(state, *this, root), [&] {
        HistoryState position;
        do {
            position = state;
            run_simulation(position, root);
            playouts.fetch_add(1);
        } while (!command_waiting());
    });

    if (!report) {
        return;
    }
    log_printf("\n");
    print_child_stats();
    log_printf("\n%lld visits, %d nodes\n\n", static_cast<long long>(root.visits.load()),
               nodes.load());
}

void UCTTree::play_out(HistoryState& position, Playout& result) {
    result.play_to_end(position, false, true, nullptr);
}

Playout UCTTree::run_simulation(HistoryState& position, UCTTreeNode& node) {
    Playout result;
    const int color = position.get_to_move();
    const uint64_t hash = position.get_hash();
    const float komi = position.get_komi();

    TranspositionTable& table = TranspositionTable::get_instance();
    table.sync(hash, komi, node);

    bool carry = true;
    if (use_nets && node.value_count.load() == 0 &&
        node.visits.load() > Settings::value_eval_visits && !out_of_time(value_pass_centis)) {
        node.evaluate_value_once(position);
        std::lock_guard<SpinLock> guard(node.lock);
        if (node.value_count.load() != 0 && !node.value_taken) {
            // This node counts its own result now; its ancestors get it through the record.
            result.has_value = true;
            result.value = static_cast<float>(node.value_sum.load());
            node.value_taken = true;
            carry = false;
        }
    }

    if (!node.expanded.load() && node.visits.load() > node.pattern_expand_threshold &&
        nodes.load() <= MAX_TREE_NODES) {
        node.expand_by_patterns(nodes, position, false, use_nets);
    }
    if (use_nets && node.expanded.load() && node.visits.load() > node.policy_expand_threshold &&
        !out_of_time(policy_pass_centis)) {
        // A new stage when the node's visits have reached it; see expand_by_policy.
        node.expand_by_policy(nodes, position, false);
    }

    if (!node.expanded.load()) {
        play_out(position, result);
    } else {
        UCTTreeNode* const child = node.select_child(color, use_nets);
        if (child == nullptr) {
            play_out(position, result);
        } else {
            position.play_move(color, child->move);
            if (child->move != PASS && repeats_earlier_position(position)) {
                // Never chosen again; its own statistics stay as they are.
                child->valid.exchange(false);
                play_out(position, result);
            } else {
                result = run_simulation(position, *child);
            }
        }
        node.add_amaf_results(result, color);
    }

    node.add_result(result, color, carry);
    table.store(hash, komi, node);
    return result;
}
