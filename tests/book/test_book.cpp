#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/HistoryState.h"
#include "board/RandomSource.h"
#include "book/Book.h"
#include "tests/board/BoardFixtures.h"

namespace {

HistoryState empty_board(int size) {
    HistoryState state;
    state.new_game(size, 7.5f);
    return state;
}

// The library key of the position after `move` for the side to move.
uint64_t key_after(const FastState& state, const std::string& move) {
    FastState after = state;
    after.play_move(point(after, move));
    return after.book_key();
}

// The next output the calling thread's generator will give, without consuming it.
uint64_t peek_thread_draw() {
    RandomSource copy = RandomSource::thread_instance();
    return copy.next();
}

TEST(BookMove, OtherBoardSizesKnowNoMoveAndStillDraw) {
    for (int size : {9, 13, 25}) {
        SCOPED_TRACE(size);
        const HistoryState state = empty_board(size);
        RandomSource before = RandomSource::thread_instance();
        int move = 0;
        const std::string log = captured_log([&] { move = book_move(state); });
        EXPECT_EQ(move, -1);
        EXPECT_EQ(log, "");
        before.next();  // the one draw of the call
        EXPECT_EQ(peek_thread_draw(), before.next());
    }
}

TEST(BookMove, DrawsAmongTheMovesAboveATwentiethOfTheMostFrequent) {
    // The 4-4 and 3-4 openings above the threshold, the 3-5 below it.
    const HistoryState state = empty_board(19);
    const BookTable table = {
        {key_after(state, "d4"), 1129958},
        {key_after(state, "c4"), 687770},
        {key_after(state, "c5"), 19001},
    };
    const std::set<std::string> expected = {"D4", "D16", "Q4", "Q16", "C4", "D3", "C16", "D17",
                                            "Q3", "R4", "Q17", "R16"};
    std::set<std::string> seen;
    for (int i = 0; i < 400; i++) {
        int move = 0;
        const std::string log = captured_log([&] { move = choose_book_move(table, state); });
        ASSERT_EQ(log, "12 book moves, 10021992 total positions\n");
        const std::string text = state.move_to_text(move);
        ASSERT_TRUE(expected.count(text)) << text;
        seen.insert(text);
    }
    // 400 draws over 12 moves, none rarer than 1 in 15: every one of them shows up.
    EXPECT_EQ(seen, expected);
}

TEST(BookMove, TheThresholdItselfIsNotEnough) {
    const HistoryState state = empty_board(5);
    struct Case {
        int corner_count;
        std::string log;
        std::set<std::string> moves;
    };
    // The centre occurred 1000 times; the threshold is 1000 / 20 = 50. The four corners share
    // one key.
    for (const Case& c : {Case{50, "1 book moves, 1000 total positions\n", {"C3"}},
                          Case{51, "5 book moves, 1204 total positions\n", {"C3", "A1", "A5", "E1", "E5"}}}) {
        SCOPED_TRACE(c.corner_count);
        const BookTable table = {{key_after(state, "c3"), 1000}, {key_after(state, "a1"), c.corner_count}};
        std::set<std::string> seen;
        for (int i = 0; i < 600; i++) {
            int move = 0;
            const std::string log = captured_log([&] { move = choose_book_move(table, state); });
            ASSERT_EQ(log, c.log);
            seen.insert(state.move_to_text(move));
        }
        // 600 draws: even a corner (51 in 1204) shows up.
        EXPECT_EQ(seen, c.moves);
    }
}

TEST(BookMove, APositionWithoutKnownContinuationsAnswersMinusOneSilently) {
    HistoryState state = empty_board(19);
    const BookTable table = {{key_after(state, "d4"), 5000}};
    state.play_move(point(state, "k10"));
    int move = 0;
    const std::string log = captured_log([&] { move = choose_book_move(table, state); });
    EXPECT_EQ(move, -1);
    EXPECT_EQ(log, "");
}

}  // namespace
