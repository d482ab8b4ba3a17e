// The proof-number tree: the nested budget, expansion's candidates and pass child, saturating sums
// and freeing of trees as deep as the search can grow them.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tactics/CaptureProver.h"
#include "tactics/ProofNode.h"
#include "tests/tactics/ProverFixtures.h"

namespace {

TEST(NestedBudget, StartsNearEighteenHundredAndReachesHalfAtTheMidpoint) {
    EXPECT_EQ(nested_budget(1), 0);
    EXPECT_EQ(nested_budget(1000), 0);
    EXPECT_EQ(nested_budget(1700), 0);
    EXPECT_EQ(nested_budget(2000), 1);
    EXPECT_EQ(nested_budget(450000), 225000);
    EXPECT_EQ(nested_budget(2000000), 2000000);  // the sigmoid has long reached 1
}

std::vector<std::string> child_moves(const HistoryState& state, const ProofNode& node) {
    std::vector<std::string> moves;
    for (std::size_t i = 0; i < node.child_count(); i++) {
        moves.push_back(state.vertex_to_text(node.get_child(i).get_move()));
    }
    return moves;
}

TEST(ProofNodeExpansion, FewerThanThreeCandidatesGetAPassChildLast) {
    for (int to_move : {WHITE, BLACK}) {
        const HistoryState state = position_from_diagram(TWO_STONES_IN_ATARI, to_move);
        ProofNode root;
        EXPECT_EQ(root.expand(state, BLACK, point(state, "A1"), 0), 3);
        EXPECT_EQ(child_moves(state, root), (std::vector<std::string>{"C1", "D1", "pass"}));
        EXPECT_TRUE(root.is_expanded());
    }
}

TEST(ProofNodeExpansion, ThreeOrMoreCandidatesGetNoPassChild) {
    const HistoryState state = position_from_diagram(
        {
            ". . . . .",
            ". . . . .",
            ". . . . .",
            ". . . . .",
            "X X . . .",
        },
        WHITE);
    ProofNode root;
    root.expand(state, BLACK, point(state, "A1"), 0);
    // The liberties and the empty points next to them, in vertex order.
    EXPECT_EQ(child_moves(state, root), (std::vector<std::string>{"C1", "D1", "A2", "B2", "C2", "A3", "B3"}));
}

TEST(ProofNodeExpansion, LeavesOutSuicide) {
    // A1 is black's eye: a white stone there would have no liberty and capture nothing.
    const HistoryState state = position_from_diagram(
        {
            ". . . . .",
            ". . . . .",
            ". . . . .",
            "X X . . .",
            ". X . . .",
        },
        WHITE);
    ProofNode root;
    root.expand(state, BLACK, point(state, "B2"), 0);
    const std::vector<std::string> moves = child_moves(state, root);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "A1"), 0);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "C1"), 1);
}

TEST(ProofNodeExpansion, LeavesOutARepetitionOfTheGame) {
    // White B1 has just taken a black stone at C1; black's retaking at C1 would repeat the
    // position before, which the game's history holds.
    HistoryState game = position_from_diagram(
        {
            ". . . . .",
            ". . . . .",
            ". . . . .",
            "X X O . .",
            "X . X O .",
        },
        WHITE);
    game.play_move(WHITE, point(game, "B1"));
    ASSERT_EQ(game.get_color(point(game, "C1")), EMPTY);
    // The same position without that history: the retaking is a candidate.
    const HistoryState fresh = position_from_diagram(
        {
            ". . . . .",
            ". . . . .",
            ". . . . .",
            "X X O . .",
            "X O . O .",
        },
        BLACK);
    for (const HistoryState* state : {static_cast<const HistoryState*>(&game), &fresh}) {
        ProofNode root;
        root.expand(*state, BLACK, point(*state, "A1"), 0);
        const std::vector<std::string> moves = child_moves(*state, root);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), "C1"), state == &fresh ? 1 : 0);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), "A3"), 1);
    }
}

TEST(ProofNodeExpansion, TheCapturingChildIsDisproved) {
    const HistoryState state = position_from_diagram(TWO_STONES_IN_ATARI, WHITE);
    ProofNode root;
    root.evaluate(state, PASS, BLACK, point(state, "A1"), 0);
    EXPECT_EQ(root.get_proof(), 2);     // no eye
    EXPECT_EQ(root.get_disproof(), 1);  // one liberty
    root.expand(state, BLACK, point(state, "A1"), 0);
    EXPECT_EQ(root.get_child(0).get_proof(), PROOF_INFINITY);
    EXPECT_EQ(root.get_child(0).get_disproof(), 0);
    ProofNode::propagate(&root, false);
    EXPECT_EQ(root.get_disproof(), 0);
    EXPECT_EQ(root.best_child(false).get_move(), point(state, "C1"));
}

// Black strings on every other row of the largest board, all linked through the rows between:
// 300 empty points next to the group, each a child.
Diagram striped_board() {
    Diagram rows;
    for (int row = 0; row < MAX_BOARD_SIZE; row++) {
        std::string line;
        for (int x = 0; x < MAX_BOARD_SIZE; x++) {
            line += row % 2 == 0 ? 'X' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(ProofNodePropagation, SumsOfManyChildrenAtTheCapStayAtTheCap) {
    // Owner to move after two passes: every child is shown alive, disproof PROOF_INFINITY each,
    // so the OR node's disproof sum would pass 2^31 if it were not saturated.
    HistoryState alive = position_from_diagram(striped_board(), BLACK);
    alive.set_passes(2);
    const int group = point(alive, "A1");
    ProofNode or_node;
    ASSERT_EQ(or_node.expand(alive, BLACK, group, 0), 300);
    ProofNode::propagate(&or_node, true);
    EXPECT_EQ(or_node.get_proof(), 0);
    EXPECT_EQ(or_node.get_disproof(), PROOF_INFINITY);

    // The attacker to move where the group's point is not of the searched colour: every child is
    // shown captured, proof PROOF_INFINITY each, and the AND node's proof sum stays at the cap.
    const HistoryState gone = position_from_diagram(striped_board(), WHITE);
    ProofNode and_node;
    ASSERT_EQ(and_node.expand(gone, WHITE, group, 0), 300);
    ProofNode::propagate(&and_node, false);
    EXPECT_EQ(and_node.get_proof(), PROOF_INFINITY);
    EXPECT_EQ(and_node.get_disproof(), 0);
}

TEST(ProofNodePropagation, RecomputesEveryExpandedNodeUpToTheRoot) {
    const HistoryState state = position_from_diagram(TWO_STONES_IN_ATARI, BLACK);
    const int group = point(state, "A1");
    ProofNode root;
    root.expand(state, BLACK, group, 0);
    ProofNode::propagate(&root, true);
    // A child is valued on its parent's position, before its move: no eye, the one liberty.
    ProofNode& extension = root.get_child(0);
    EXPECT_EQ(extension.get_proof(), 2);
    EXPECT_EQ(extension.get_disproof(), 1);
    HistoryState after = state;
    after.play_move(point(state, "C1"));
    extension.expand(after, BLACK, group, 0);
    ProofNode::propagate(&extension, false);
    // The root is an OR node: its proof is the smallest of its children's, its disproof the sum.
    int32_t smallest = PROOF_INFINITY;
    int32_t sum = 0;
    for (std::size_t i = 0; i < root.child_count(); i++) {
        smallest = std::min(smallest, root.get_child(i).get_proof());
        sum += root.get_child(i).get_disproof();
    }
    EXPECT_EQ(root.get_proof(), smallest);
    EXPECT_EQ(root.get_disproof(), sum);
}

// A chain as deep as the iteration cap allows: each level expanded again on the same position.
std::unique_ptr<ProofNode> deep_chain(int depth) {
    const HistoryState state = position_from_diagram(
        {
            ". . .",
            ". . .",
            "X X .",
        },
        BLACK);
    auto root = std::make_unique<ProofNode>();
    ProofNode* node = root.get();
    for (int level = 0; level < depth; level++) {
        node->expand(state, BLACK, point(state, "A1"), 0);
        node = &node->get_child(node->child_count() - 1);
    }
    return root;
}

void* free_tree(void* tree) {
    delete static_cast<ProofNode*>(tree);
    return nullptr;
}

TEST(ProofNodeFreeing, TheDeepestTreeIsFreedOnASmallStack) {
    // A freeing that recursed once per level would need far more than this stack for 5000 levels.
    std::unique_ptr<ProofNode> tree = deep_chain(CaptureProver::MAX_ITERATIONS + 1);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, free_tree, tree.release()), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(ProofNodeFreeing, FreeChildrenKeepsTheNodeAndEmptiesIt) {
    std::unique_ptr<ProofNode> tree = deep_chain(50);
    ProofNode& middle = tree->get_child(tree->child_count() - 1);
    middle.free_children();
    EXPECT_FALSE(middle.has_children());
    EXPECT_TRUE(tree->has_children());
    EXPECT_EQ(tree->child_count(), 6u);
}

}  // namespace
