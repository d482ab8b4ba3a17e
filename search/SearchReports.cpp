// What a search writes to the diagnostic output: best lines, the statistics of the root's children, progress.
#include <mutex>
#include <string>

#include "board/GameState.h"
#include "board/Logging.h"
#include "gtp/Settings.h"
#include "search/SideRate.h"
#include "search/UCTTree.h"

namespace {

// Root children printed whatever their visits.
constexpr int ALWAYS_PRINTED = 2;

// Percentages of a node for `color`: a Black-view sum over its count; 0 for no results.
float percent_for(int color, double black_sum, int64_t count) {
    // A node can have visits but no network values, so each count is tested for zero by itself.
    if (count == 0) {
        return 0.0f;
    }
    return rate_for(color, static_cast<float>(black_sum / static_cast<double>(count))) * 100.0f;
}

float playout_percent(const UCTTreeNode& node, int color) {
    return percent_for(color, node.black_wins.load(), node.visits.load());
}

float value_percent(const UCTTreeNode& node, int color) {
    return percent_for(color, node.value_sum.load(), node.value_count.load());
}

// Takes no colour: the pair is already counted for the player who made the node's move.
float amaf_percent(const UCTTreeNode& node) {
    // Testing the visits is enough, since add_result raises both counters for each playout.
    if (node.visits.load() == 0) {
        return 0.0f;
    }
    return static_cast<float>(node.amaf_wins.load() / static_cast<double>(node.amaf_visits.load())) *
           100.0f;
}

}  // namespace

// Builds the best line by recursion, playing each move on `position`, so callers pass a copy they
// can give up. It ends at a node that is unexpanded or has no children. An expanded node without
// visited children still adds its move with the highest prior.
std::string UCTTree::principal_variation(HistoryState& position, UCTTreeNode& node) {
    if (!node.expanded.load()) {
        return {};
    }
    node.rank_children(position.get_to_move());
    UCTTreeNode* best = nullptr;
    {
        // The lock covers only the read of the head: rank_children takes the same lock itself, and
        // the recursion would otherwise hold it all the way down.
        std::lock_guard<SpinLock> guard(node.lock);
        best = node.first_child;
    }
    if (best == nullptr) {
        return {};
    }
    std::string line = position.move_to_text(best->move) + " ";
    position.play_move(best->move);
    line += principal_variation(position, *best);
    {
        std::lock_guard<SpinLock> guard(node.lock);
        // Undoes the ranking by visits, since select_child expects the children in prior order.
        node.sort_children_by_prior();
    }
    return line;
}

// Prints a line for each leading child of the root, best first, and then the best line of the
// whole search.
void UCTTree::print_child_stats() {
    if (!root.expanded.load()) {
        return;
    }
    const int color = state.get_to_move();
    root.rank_children(color);
    UCTTreeNode* best = nullptr;
    {
        std::lock_guard<SpinLock> guard(root.lock);
        best = root.first_child;
    }
    // Visited children rank first, so an unvisited head means that no child has results to show.
    if (best == nullptr || best->visits.load() == 0) {
        return;
    }

    // The workers have stopped: the list no longer changes while it is walked (the lines below
    // re-sort the children's own lists, not the root's).
    int printed = 0;
    for (UCTTreeNode* child = best; child != nullptr; child = child->next_sibling, printed++) {
        const int64_t visits = child->visits.load();
        // The first two children are printed in any case; after them the first one below the
        // setting ends the list.
        if (printed >= ALWAYS_PRINTED && visits < Settings::pattern_expand_visits) {
            break;
        }
        const std::string text = state.move_to_text(child->move);
        // With networks, W is the blended rate, U the playouts alone and V the value network with
        // its count; without them, R is the AMAF rate with its count. N is the prior in both.
        if (use_nets) {
            log_printf("%4s -> %7lld (W: %5.2f%%) (U: %5.2f%%) (V: %5.2f%%: %6lld) (N: %4.1f%%) PV: ",
                       text.c_str(), static_cast<long long>(visits),
                       child->mixed_winrate(color) * 100.0f, playout_percent(*child, color),
                       value_percent(*child, color),
                       static_cast<long long>(child->value_count.load()), child->prior * 100.0f);
        } else {
            log_printf("%4s -> %7lld (U: %5.2f%%) (R: %5.2f%%: %7lld) (N: %4.1f%%) PV: ",
                       text.c_str(), static_cast<long long>(visits), playout_percent(*child, color),
                       amaf_percent(*child), static_cast<long long>(child->amaf_visits.load()),
                       child->prior * 100.0f);
        }
        // A fresh copy for each child, because the line below plays its moves on it.
        HistoryState after = state;
        after.play_move(child->move);
        log_printf("%s %s\n", text.c_str(), principal_variation(after, *child).c_str());
    }

    HistoryState position = state;
    // This call sorts the root by prior again, so its head may now be another child. `best` was
    // taken before and still names the top-ranked one.
    const std::string line = principal_variation(position, root);
    log_printf("====================================\n%lld visits, score %5.2f%% (from %5.2f%%) PV: %s\n",
               static_cast<long long>(best->visits.load()), best->mixed_winrate(color) * 100.0f,
               root.mixed_winrate(color) * 100.0f, line.c_str());
}

// Prints one line about the root, with rates for the side to move. The best line is played out on
// a copy, so the tree's own state stays at the root position.
void UCTTree::print_search_summary() {
    const int color = state.get_to_move();
    HistoryState position = state;
    const std::string line = principal_variation(position, root);
    const long long visits = root.visits.load();
    const float mc = playout_percent(root, color);
    // Without value results the blended rate would equal the playout rate, so only that one is
    // printed.
    if (use_nets && root.value_count.load() != 0) {
        log_printf("Nodes: %lld, Win: %5.2f%% (MC:%5.2f%%/VN:%5.2f%%), PV: %s\n", visits,
                   root.mixed_winrate(color) * 100.0f, mc, value_percent(root, color), line.c_str());
    } else {
        log_printf("Nodes: %lld, Win: %5.2f%%, PV: %s\n", visits, mc, line.c_str());
    }
}
