/*
 * Tests the game layer that adds move history and superko to the hashed board. play_move appends
 * hash and ko_hash to two parallel lists whose first entry is the starting position, and
 * repeats_position tells whether a ko_hash belongs to a position already recorded.
 */
#include <gtest/gtest.h>

#include "board/HistoryState.h"
#include "tests/board/BoardFixtures.h"

namespace {

// Black at C3 captures B3, and white at B3 can then capture C3: two moves bring the same stones
// back.
const Diagram KO = {
    ". . . . .",
    ". X O . .",
    "X O . O .",
    ". X O . .",
    ". . . . .",
};

}  // namespace

TEST(HistoryStateGames, NewGameStartsFromScratch) {
    HistoryState state = position_from_diagram<HistoryState>(KO);
    // Leaves a ko, a prisoner, a move count and a history behind, so that new_game has something
    // to clear in those fields.
    state.play_move(BLACK, point(state, "C3"));
    state.set_handicap(2);
    state.candidates.push_back(MoveCandidate{PASS, 1, 0, 1.0f});
    state.new_game(19, 6.5f);
    EXPECT_EQ(state.get_board_size(), 19);
    EXPECT_EQ(state.get_komi(), 6.5f);
    EXPECT_EQ(state.get_handicap(), 0);
    EXPECT_EQ(state.get_movenum(), 0);
    EXPECT_EQ(state.get_passes(), 0);
    EXPECT_EQ(state.ko_square, 0);
    EXPECT_EQ(state.last_move, 0);
    EXPECT_EQ(state.prev_move, 0);
    EXPECT_EQ(state.prisoners, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(state.hash, 0xD3D4AF73792A4C5CULL);
    EXPECT_EQ(state.hash_history, std::vector<uint64_t>{state.hash});
    EXPECT_EQ(state.ko_hash_history, std::vector<uint64_t>{state.ko_hash});
    EXPECT_EQ(state.candidates.size(), 1u) << "scratch lists are left alone";
    EXPECT_TRUE(board_invariants_hold(state));
}

TEST(HistoryStateGames, RestartKeepsSizeAndKomi) {
    HistoryState state;
    state.new_game(9, 5.5f);
    state.set_handicap(3);
    state.play_move(point(state, "E5"));
    state.play_move(PASS);
    state.restart_game();
    EXPECT_EQ(state.get_board_size(), 9);
    EXPECT_EQ(state.get_komi(), 5.5f);
    EXPECT_EQ(state.get_handicap(), 0);
    EXPECT_EQ(state.total_stones[BLACK], 0);
    EXPECT_EQ(state.hash_history.size(), 1u);
    EXPECT_EQ(state.hash, state.compute_hash());
}

TEST(HistoryStateGames, EveryMoveAppendsBothHashes) {
    HistoryState state;
    state.new_game(9, 7.5f);
    state.play_move(point(state, "E5"));
    state.play_move(PASS);
    state.play_move(RESIGN);
    ASSERT_EQ(state.hash_history.size(), 4u);
    ASSERT_EQ(state.ko_hash_history.size(), 4u);
    EXPECT_EQ(state.hash_history.back(), state.hash);
    // Index 0 is the empty board, 1 follows E5, 2 the pass and 3 the resignation.
    EXPECT_EQ(state.ko_hash_history[1], state.ko_hash_history[3]) << "passes change no stone";
    EXPECT_NE(state.hash_history[1], state.hash_history[2]);
}

TEST(HistoryStateSuperko, CurrentAndEarlierPositionsRepeat) {
    HistoryState state = position_from_diagram<HistoryState>(KO);
    // The list includes the current position, so its own ko_hash counts as a repeat.
    EXPECT_TRUE(state.repeats_position(state.ko_hash));
    const uint64_t start = state.ko_hash;
    state.play_move(BLACK, point(state, "C3"));
    EXPECT_TRUE(state.repeats_position(start));
    EXPECT_TRUE(state.repeats_position(state.ko_hash));
    // Taking back the ko at once recreates the first position's stones: superko, although the
    // prisoners and the side to move differ.
    const int b3 = point(state, "B3");
    EXPECT_TRUE(state.repeats_position(state.ko_hash_after(WHITE, b3)));
    EXPECT_FALSE(state.repeats_position(state.ko_hash_after(WHITE, point(state, "E5"))));
    state.play_move(WHITE, b3);
    EXPECT_EQ(state.ko_hash, start);
    // The stones are those of the start, but each side now holds one prisoner, and the full hash
    // keeps the two positions apart.
    EXPECT_NE(state.hash, state.hash_history[0]);
}

TEST(HistoryStateCopies, AreIndependent) {
    HistoryState state;
    state.new_game(9, 7.5f);
    HistoryState copy = state;
    copy.play_move(point(copy, "E5"));
    EXPECT_EQ(state.hash_history.size(), 1u);
    EXPECT_EQ(state.get_color(point(state, "E5")), EMPTY);
    // The position with E5 went into the copy's list, so the original has not seen it.
    EXPECT_FALSE(state.repeats_position(copy.ko_hash));
}
