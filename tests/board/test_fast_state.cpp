/*
 * Checks the incremental bookkeeping of FastState and HistoryState: position and ko hashes, pass
 * count, side to move, ko square, move numbers and the printed state. The small tests set up the
 * ko diagram, make a few moves and compare the fields with values worked out by hand.
 * hashes_from_scratch links them to the random games, where every incremental update is compared
 * with a full recomputation after each move.
 */
#include <gtest/gtest.h>

#include "board/FastState.h"
#include "board/HistoryState.h"
#include "board/RandomSource.h"
#include "board/ZobristKeys.h"
#include "tests/board/BoardFixtures.h"

namespace {

// The ko of these tests: black takes B3 from C3.
const Diagram KO = {
    ". . . . .",
    ". X O . .",
    "X O . O .",
    ". X O . .",
    ". . . . .",
};

// The pass count is handed to compute_hash because it is part of the position hash, so a count
// that moves without its key shows up here. The two failure texts tell which of the hashes went
// wrong.
testing::AssertionResult hashes_from_scratch(const FastState& state) {
    if (state.hash != state.compute_hash(state.passes)) {
        return testing::AssertionFailure() << "position hash differs from scratch";
    }
    if (state.ko_hash != state.compute_ko_hash()) {
        return testing::AssertionFailure() << "ko hash differs from scratch";
    }
    return testing::AssertionSuccess();
}

}  // namespace

// ---- Passes ----

TEST(FastStatePasses, FifthPassOnlyTogglesTheSide) {
    FastState state = position_from_diagram<HistoryState>(KO);
    for (int i = 0; i < 4; i++) {
        state.play_move(PASS);
        EXPECT_EQ(state.passes, i + 1);
        EXPECT_TRUE(hashes_from_scratch(state));
    }
    // The count stops at 4, so from here on a pass has no new pass key to swap in. The fifth one
    // may change the hash only by the side key, yet it still counts as a move, which makes movenum
    // 5.
    const uint64_t after_four = state.hash;
    state.play_move(PASS);
    EXPECT_EQ(state.passes, 4);
    EXPECT_EQ(state.hash, after_four ^ ZOBRIST_BLACK_TO_MOVE);
    EXPECT_TRUE(hashes_from_scratch(state));
    EXPECT_EQ(state.movenum, 5);
}

TEST(FastStatePasses, StoneAfterPassesClearsThePassKeys) {
    FastState state = position_from_diagram<HistoryState>(KO);
    state.play_move(PASS);
    state.play_move(PASS);
    state.play_move(PASS);
    const uint64_t before = state.hash;
    state.play_move(point(state, "E5"));
    EXPECT_EQ(state.passes, 0);
    // With passes back at 0, the hash must equal one computed without a pass count. A key left
    // over from the three passes would break the equality.
    EXPECT_EQ(state.hash, state.compute_hash());
    EXPECT_NE(state.hash, before);
    EXPECT_EQ(state.last_move, point(state, "E5"));
    EXPECT_EQ(state.prev_move, PASS);
}

TEST(FastStatePasses, PassKeepsTheKoSquare) {
    FastState state = position_from_diagram<HistoryState>(KO);
    // Black C3 fills the last liberty of the white stone on B3, whose other neighbours A3, B2 and
    // B4 are black. One stone is taken, so B3 becomes the ko square.
    state.play_move(BLACK, point(state, "C3"));
    EXPECT_EQ(state.ko_square, point(state, "B3"));
    EXPECT_TRUE(state.last_was_capture);
    const uint64_t ko_hash = state.ko_hash;
    state.play_move(PASS);
    EXPECT_EQ(state.ko_square, point(state, "B3"));
    EXPECT_EQ(state.ko_hash, ko_hash);
    EXPECT_FALSE(state.last_was_capture);
    // Black captured and white passed, so black is to move again with the ko square still set on
    // B3.
    EXPECT_EQ(state.get_to_move(), BLACK);
}

TEST(FastStatePasses, PassOfTheOtherColourStillTogglesTheSide) {
    FastState state = position_from_diagram<HistoryState>(KO);
    state.play_move(WHITE, PASS);
    // A pass flips the side to move whatever colour is named: black was to move, so white is next
    // even though white passed. A stone instead hands the turn to the opponent of its colour, as
    // StoneOfTheColourNotToMoveKeepsTheSide shows.
    EXPECT_EQ(state.get_to_move(), WHITE);
    EXPECT_TRUE(hashes_from_scratch(state));
}

TEST(FastStatePasses, ResignationIsRecordedAsAPass) {
    FastState state = position_from_diagram<HistoryState>(KO);
    state.play_move(RESIGN);
    EXPECT_EQ(state.last_move, PASS);
    EXPECT_EQ(state.passes, 1);
    EXPECT_EQ(state.movenum, 1);
}

TEST(FastStatePasses, SetPassesKeepsTheHashInStepAndStaysInRange) {
    FastState state = position_from_diagram<HistoryState>(KO);
    state.play_move(PASS);
    state.set_passes(0);
    EXPECT_EQ(state.get_passes(), 0);
    EXPECT_TRUE(hashes_from_scratch(state));
    // A stone after the reset must not leave a stale pass key behind.
    state.play_move(point(state, "E5"));
    EXPECT_TRUE(hashes_from_scratch(state));
    // Values outside 0 to 4 are clamped, 9 to 4 and -1 to 0, and the hash must follow the clamped
    // count, not the argument.
    state.set_passes(9);
    EXPECT_EQ(state.get_passes(), 4);
    EXPECT_TRUE(hashes_from_scratch(state));
    state.set_passes(-1);
    EXPECT_EQ(state.get_passes(), 0);
    EXPECT_TRUE(hashes_from_scratch(state));
}

// ---- Stones ----

TEST(FastStateMoves, StoneOfTheColourNotToMoveKeepsTheSide) {
    FastState state = position_from_diagram<HistoryState>(KO);
    state.play_move(WHITE, point(state, "E5"));
    EXPECT_EQ(state.get_to_move(), BLACK);
    EXPECT_TRUE(hashes_from_scratch(state));
    state.play_move(BLACK, point(state, "E4"));
    EXPECT_EQ(state.get_to_move(), WHITE);
    EXPECT_TRUE(hashes_from_scratch(state));
    EXPECT_EQ(state.movenum, 2);
    EXPECT_EQ(state.prev_move, point(state, "E5"));
}

TEST(FastStateMoves, CopiesAreIndependent) {
    FastState state = position_from_diagram<HistoryState>(KO);
    state.critical_points.push_back(point(state, "A1"));
    state.candidates.push_back(MoveCandidate{point(state, "A1"), 0, 0, 1.0f});
    FastState copy = state;
    // This move captures B3 in the copy only. The two vectors are cleared in the copy as well, so
    // storage shared between the states would show up in the original.
    copy.play_move(BLACK, point(state, "C3"));
    copy.critical_points.clear();
    copy.candidates.clear();
    EXPECT_EQ(state.get_color(point(state, "B3")), WHITE);
    EXPECT_EQ(state.critical_points.size(), 1u);
    EXPECT_EQ(state.candidates.size(), 1u);
    EXPECT_NE(state.hash, copy.hash);
}

// ---- Printing ----

TEST(FastStatePrint, EmptyNineteenShowsTheLibraryHash) {
    HistoryState state;
    state.new_game(19, 7.5f);
    const std::string text = captured_log([&] { state.print_state(); });
    char ko_line[64];
    // The position hash is a literal, so any change to the keys or to the way they are combined
    // fails here, while the ko hash is read from the state. The longest line takes 51 bytes with
    // its terminator and fits the buffer.
    std::snprintf(ko_line, sizeof(ko_line), "Hash: D3D4AF73792A4C5C Ko-Hash: %llX\n\n",
                  static_cast<unsigned long long>(state.ko_hash));
    const std::string head =
        "\nPasses: 0            Black (X) Prisoners: 0\n"
        "Black (X) to move    White (O) Prisoners: 0\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - std::string(ko_line).size()), ko_line);
    const std::string diagram = captured_log([&] { state.print_board(0); });
    EXPECT_NE(text.find(diagram), std::string::npos);
    std::printf("empty 19x19: %s", ko_line);
}

TEST(FastStatePrint, WhiteToMoveWithPrisonersAndLastMove) {
    FastState state = position_from_diagram<HistoryState>(KO);
    state.play_move(BLACK, point(state, "C3"));
    state.play_move(PASS);
    // The stone sets the pass count back to 0, leaves white to move and becomes the last move,
    // which the board row shows in brackets at E1.
    state.play_move(BLACK, point(state, "E1"));
    const std::string text = captured_log([&] { state.print_state(); });
    const std::string head =
        "\nPasses: 0            Black (X) Prisoners: 1\n"
        "White (O) to move    White (O) Prisoners: 0\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(" 1 . . . .(X) 1\n"), std::string::npos);
}

// ---- Random games ----

class RandomStateGames : public testing::TestWithParam<int> {};

// Random legal games (any empty point but the ko square, suicides included, some passes): both
// hashes stay equal to their values from scratch and every board invariant holds.
TEST_P(RandomStateGames, KeepHashesAndInvariants) {
    const int size = GetParam();
    // A seed fixed by the size makes a failing game repeatable: size 19 always starts from 19171.
    RandomSource random(size * 1009);
    HistoryState state;
    state.new_game(size, 7.5f);
    int captures = 0;
    int suicides = 0;
    int passes = 0;
    for (int move = 0; move < 3000; move++) {
        int v = PASS;
        // About one move in twenty is a pass. The check on empty_count keeps next_below from being
        // asked for a number below zero choices.
        if (random.next_below(20) != 0 && state.empty_count > 0) {
            v = state.empty_list[random.next_below(static_cast<uint32_t>(state.empty_count))];
            if (v == state.ko_square) {
                v = PASS;
            }
        }
        state.play_move(v);
        passes += v == PASS;
        if (v != PASS) {
            captures += state.last_was_capture;
            // If the point played is empty afterwards, the stone was removed with its own string,
            // which marks a suicide.
            suicides += state.get_color(v) == EMPTY;
        }
        ASSERT_TRUE(hashes_from_scratch(state)) << "move " << move;
        ASSERT_TRUE(board_invariants_hold(state)) << "move " << move;
        ASSERT_EQ(state.hash_history.back(), state.hash);
        ASSERT_EQ(state.ko_hash_history.back(), state.ko_hash);
        // Restarting, after 37 moves on 2x2 for instance, also tests that restart_game leaves
        // hashes and histories fit for the next game.
        if (state.movenum > 4 * size * size + 20) {
            state.restart_game();
        }
    }
    // The history holds the starting position and one entry for each move since the last restart.
    EXPECT_EQ(state.hash_history.size(), static_cast<size_t>(state.movenum) + 1);
    EXPECT_GT(passes, 0);
    if (size >= 3) {
        EXPECT_GT(captures, 0);
        EXPECT_GT(suicides, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomStateGames, testing::Values(2, 3, 4, 5, 7, 9, 13, 19, 21, 25));
