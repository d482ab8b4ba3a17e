/*
 * Checks the move list a position offers each colour: playable empty points in the board's own
 * empty-list order, then one closing pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/HistoryState.h"
#include "tests/board/BoardFixtures.h"

TEST(LegalMoves, EmptyBoardListsEveryPointThenPass) {
    HistoryState position;
    position.new_game(5, 7.5f);
    const std::vector<int> moves = position.legal_moves(BLACK);
    ASSERT_EQ(moves.size(), 26u);
    for (int i = 0; i < 25; i++) {
        EXPECT_EQ(moves[i], position.empty_list[i]);
    }
    EXPECT_EQ(moves.back(), PASS);
}

TEST(LegalMoves, LeavesOutTheKoPointAndSuicidesButNotEyes) {
    // Black takes the ko at B3 from C3; E1 is black's eye, a suicide for white.
    HistoryState position = position_from_diagram<HistoryState>({
        ". . . . .",
        ". X O . .",
        "X O . O .",
        ". X O . X",
        ". . . X .",
    });
    // The ko point must come from the capture below, so none is set beforehand.
    position.ko_square = PASS;
    position.play_move(BLACK, point(position, "C3"));
    ASSERT_EQ(position.ko_square, point(position, "B3"));
    const std::vector<int> white = position.legal_moves(WHITE);
    const std::vector<int> black = position.legal_moves(BLACK);
    const auto count = [&](const std::vector<int>& moves, const char* where) {
        return std::count(moves.begin(), moves.end(), point(position, where));
    };
    EXPECT_EQ(count(white, "B3"), 0);
    EXPECT_EQ(count(white, "E1"), 0);
    // The ko point is withheld from black too, although black could legally fill it.
    EXPECT_EQ(count(black, "B3"), 0);
    EXPECT_EQ(count(black, "E1"), 1);
    // With 9 stones left after the capture, 16 points are empty: white loses B3 and E1 and gains
    // the pass, 15 in all; black loses only B3, giving 16.
    EXPECT_EQ(static_cast<int>(white.size()), position.empty_count - 2 + 1);
    EXPECT_EQ(static_cast<int>(black.size()), position.empty_count - 1 + 1);
    EXPECT_EQ(white.back(), PASS);
    EXPECT_EQ(black.back(), PASS);
}

