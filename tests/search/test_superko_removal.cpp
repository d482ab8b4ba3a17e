/*
 * Checks that a search root loses the children whose move would bring back an earlier whole-board
 * position, and that deleting children empties a node's list. The ko tests replay a capture move
 * by move, since the repetition shows only in the history, then link children by hand, call
 * remove_superko_children and read the surviving list back. One test sets up the same stones
 * without that history and expects the retake to stay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/HistoryState.h"
#include "search/UCTTreeNode.h"
#include "tests/board/BoardFixtures.h"
#include "tests/search/SearchFixtures.h"

namespace {

// Black has just taken the ko at c4 (the stone on b4 is gone); white to move. Retaking at b4
// would bring back the position before black's capture.
//
//   5 . X O . .
//   4 X . X O .
//   3 . X O . .
//   2 . . . . .
//   1 . . . . X
HistoryState after_ko_capture() {
    HistoryState position;
    position.new_game(5, 7.5f);
    // Black and white alternate, so the nine moves leave white to move. The order matters: b4 is
    // white's, and c4 takes its last liberty once b5, a4 and b3 are black. Black's e1 is a move
    // elsewhere that leaves white the turn for d4.
    for (const char* move : {"b5", "c5", "a4", "b4", "b3", "c3", "e1", "d4", "c4"}) {
        position.play_move(point(position, move));
    }
    return position;
}

class RemoveSuperkoChildren : public SearchSettingsTest {};

TEST_F(RemoveSuperkoChildren, RemovesTheRetakeAndKeepsTheRest) {
    const HistoryState position = after_ko_capture();
    ASSERT_EQ(position.get_to_move(), WHITE);
    ASSERT_EQ(position.get_color(point(position, "b4")), EMPTY);
    const int retake = point(position, "b4");
    const int elsewhere = point(position, "a1");
    struct Case {
        std::string name;
        std::vector<int> children;
        std::vector<int> remaining;
    };
    // Head, middle and end need different relinking: without its first child the root must point
    // at the second one, otherwise the previous sibling must skip the removed node. The lists are
    // compared in order, so the survivors may not be shuffled either.
    const std::vector<Case> cases = {
        {"in the middle of the list", {elsewhere, retake, PASS}, {elsewhere, PASS}},
        {"at the head of the list", {retake, elsewhere, PASS}, {elsewhere, PASS}},
        {"at the end of the list", {PASS, elsewhere, retake}, {PASS, elsewhere}},
        {"nothing repeats", {elsewhere, PASS}, {elsewhere, PASS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCTTreeNode root(position.total_stones[BLACK] + position.total_stones[WHITE]);
        std::vector<ChildSpec> specs;
        for (int move : c.children) {
            specs.push_back({.move = move});
        }
        link_children(root, specs);
        root.remove_superko_children(position);
        EXPECT_EQ(child_moves(root), c.remaining);
    }
}

TEST_F(RemoveSuperkoChildren, FreesTheSubtreeOfARemovedChild) {
    const HistoryState position = after_ko_capture();
    UCTTreeNode root(0);
    link_children(root, {{.move = point(position, "b4")}, {.move = PASS}});
    // Once the b4 child is unlinked, its two children can no longer be reached through the root,
    // so they must be freed along with it. The list comparison below cannot notice if they are
    // not.
    link_children(*root.first_child, {{.move = point(position, "c4")}, {.move = point(position, "a1")}});
    root.remove_superko_children(position);  // the address sanitizer build catches a leak here
    EXPECT_EQ(child_moves(root), (std::vector<int>{PASS}));
}

TEST_F(RemoveSuperkoChildren, ARootLeftWithoutChildrenIsSafeToQuery) {
    const HistoryState position = after_ko_capture();
    UCTTreeNode root(0);
    root.visits = 5;
    // The retake is the sole child, so its removal leaves a null list under a root that already
    // counts visits. Selecting must then give null, and ranking must cope with nothing to sort.
    link_children(root, {{.move = point(position, "b4")}});
    ASSERT_TRUE(root.has_children());
    root.remove_superko_children(position);
    EXPECT_FALSE(root.has_children());
    EXPECT_EQ(root.first_child, nullptr);
    EXPECT_EQ(root.select_child(WHITE, false), nullptr);
    root.rank_children(WHITE);
    EXPECT_EQ(root.first_child, nullptr);
}

TEST_F(RemoveSuperkoChildren, AMoveThatRepeatsNoPositionStays) {
    // Without the capture in the history nothing repeats: the same stones set up from scratch.
    const auto position = position_from_diagram<HistoryState>({
        ". X O . .",
        "X . X O .",
        ". X O . .",
        ". . . . .",
        ". . . . X",
    }, WHITE);
    UCTTreeNode root(0);
    link_children(root, {{.move = point(position, "b4")}, {.move = PASS}});
    root.remove_superko_children(position);
    EXPECT_EQ(child_moves(root), (std::vector<int>{point(position, "b4"), PASS}));
}

TEST(DeleteChildren, EmptiesTheList) {
    UCTTreeNode root(0);
    // No position is consulted here, so plain numbers serve as moves. The grandchild makes the
    // deletion go deeper than one level.
    link_children(root, {{.move = 30}, {.move = 31}});
    link_children(*root.first_child, {{.move = 40}});
    root.delete_children();
    EXPECT_EQ(root.first_child, nullptr);
    EXPECT_FALSE(root.has_children());
}

}  // namespace
