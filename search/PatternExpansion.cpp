// Expansion of a tree node by the prior model, and the thresholds its new children get.
#include <algorithm>
#include <mutex>
#include <vector>

#include "board/FastState.h"
#include "gtp/Settings.h"
#include "playout/MoveFeatures.h"
#include "playout/PriorWeights.h"
#include "search/UCTTreeNode.h"

namespace {

// Children of a node expanded by the prior model alone.
constexpr int PATTERN_CHILDREN = 35;
// Liberty count standing for "no such string next to the point".
constexpr int NO_STRING_LIBERTIES = 100;

}  // namespace

// Tells whether the point is an eye of the side to move, which both expansions leave out as a
// move. It needs a board point: PASS must not get here.
bool UCTTreeNode::is_own_eye(const Board& position, int vertex) {
    const int color = position.get_to_move();
    // Border neighbours count for both colours.
    if (position.count_neighbors(color, vertex) != 4) {
        return false;
    }
    int off_board = 0;
    int opponent = 0;
    // Four own neighbours do not make a real eye when the opponent holds too many diagonals.
    for (int corner : {0, 2, 5, 7}) {  // the diagonals among the eight surrounding squares
        const int square = position.get_color(vertex + position.extra_dirs[corner]);
        if (square == BORDER) {
            off_board++;
        } else if (square == !color) {
            opponent++;
        }
    }
    // Away from the edge one opposing diagonal is tolerated and two spoil the eye. On the edge or
    // in a corner, where some diagonals are off the board, a single one spoils it.
    return off_board == 0 ? opponent <= 1 : opponent == 0;
}

// Lowers a new child's visit thresholds when its move touches a string short of liberties. The
// cases are tested in rising precedence, and each starts again from the arguments, so reductions
// never multiply. With 90 and 300, an opposing string with two liberties gives 30 and 100.
UCTTreeNode::ExpandThresholds UCTTreeNode::expand_thresholds(const Board& position, int vertex,
                                                             int pattern_visits, int policy_visits,
                                                             bool own_two_rule) {
    ExpandThresholds thresholds{pattern_visits, policy_visits};
    if (vertex == PASS) {
        return thresholds;
    }
    const int color = position.get_to_move();
    // The start value lies above the limits tested below, so a side with no string next to the
    // point triggers none of them.
    int own = NO_STRING_LIBERTIES;
    int opp = NO_STRING_LIBERTIES;
    for (int dir : position.dirs) {
        const int neighbour = vertex + dir;
        const int square = position.get_color(neighbour);
        if (square == color) {
            own = std::min(own, position.get_liberties(neighbour));
        } else if (square == !color) {
            opp = std::min(opp, position.get_liberties(neighbour));
        }
    }
    if (opp <= 2) {
        thresholds = {pattern_visits / 3, policy_visits / 3};
    }
    // This overrides the opponent's case: with 90 and 300 the result is 45 and 150, even if an
    // opposing string also has two liberties or fewer.
    if (own_two_rule && own == 2) {
        thresholds = {pattern_visits / 2, policy_visits / 2};
    }
    if (own == 1) {
        thresholds = {pattern_visits / 3, policy_visits / 3};
    }
    return thresholds;
}

// Scores the candidate moves with the prior model and hands them to link_pattern_children. One
// thread claims the work under the lock; the others return at once and may find the node still
// unexpanded.
void UCTTreeNode::expand_by_patterns(std::atomic<int32_t>& node_counter, const FastState& position,
                                     bool score_pass, bool use_nets) {
    if (expanded.load()) {
        return;
    }
    {
        std::lock_guard<SpinLock> guard(lock);
        // After two passes the game is over and the node gets no children. Testing and setting the
        // flag under one lock lets a single thread through.
        if (position.get_passes() > 1 || pattern_expanding) {
            return;
        }
        pattern_expanding = true;
    }
    // From here on without the lock: only this thread gets past pattern_expanding.
    const auto influence = position.influence_map();
    const auto territory = position.territory_map();
    const PriorWeights& weights = PriorWeights::get_instance();
    // Scratch kept per thread: an expansion allocates nothing for its candidate list.
    thread_local std::vector<ScoredMove> moves;
    moves.clear();
    MoveFeatures features;
    const int color = position.get_to_move();
    for (int i = 0; i < position.empty_count; i++) {
        const int vertex = position.empty_list[i];
        // The ko point, own eyes and suicide never become children.
        if (vertex == position.get_ko_square() || is_own_eye(position, vertex)
            || position.is_suicide(vertex, color)) {
            continue;
        }
        features.gather(position, influence, territory, vertex);
        moves.push_back({weights.score(features), vertex});
    }
    float pass_score = 0.0f;
    if (score_pass) {
        features.gather(position, influence, territory, PASS);
        pass_score = weights.score(features);
    }
    // The pass is added even when it is not scored, so the list is never empty, not even on a
    // board without playable points.
    moves.push_back({pass_score, PASS});
    link_pattern_children(node_counter, position, moves, use_nets);
}

// Turns the best-scored moves into children. It reorders the caller's list, and does the sorting
// before it takes the lock to keep the locked part short.
void UCTTreeNode::link_pattern_children(std::atomic<int32_t>& node_counter, const FastState& position,
                                        std::span<ScoredMove> moves, bool use_nets) {
    if (moves.empty()) {
        return;
    }
    std::sort(moves.begin(), moves.end());
    const int policy_visits = Settings::policy_expand_visits;
    const int pattern_visits = Settings::pattern_expand_visits;
    const int stones = position.total_stones[BLACK] + position.total_stones[WHITE];
    const int limit = use_nets ? Settings::nets_max_children : PATTERN_CHILDREN;
    // The sort is ascending, so the best moves are at the end: of 100 moves with a limit of 35,
    // entries 65 to 99 are linked. A pass scored 0 sorts below positive scores and drops out when
    // enough of them exist. A limit of 0 or less links nothing.
    const size_t first = moves.size() > static_cast<size_t>(std::max(limit, 0))
                             ? moves.size() - static_cast<size_t>(std::max(limit, 0))
                             : 0;

    std::lock_guard<SpinLock> guard(lock);
    int32_t linked = 0;
    for (size_t i = first; i < moves.size(); i++) {
        const ScoredMove& entry = moves[i];
        // The list holds the new node by a plain pointer.
        auto* child = new UCTTreeNode(
            entry.vertex, entry.score, stones,
            expand_thresholds(position, entry.vertex, pattern_visits, policy_visits, true));
        // Ascending order inserted at the head: the list ends up best first.
        child->next_sibling = first_child;
        first_child = child;
        linked++;
    }
    node_counter.fetch_add(linked);
    if (linked > 0) {
        // Set only after the children are linked, because other methods test this flag without the
        // lock before they look at the list.
        expanded.exchange(true);
    }
}
