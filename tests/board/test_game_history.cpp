// The compact game history gives back every position of a game exactly, over captures, passes,
// resignations, fields changed between moves, undo and redo across its stored positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/GameHistory.h"
#include "board/GameState.h"

namespace {

void expect_same_position(const HistoryState& got, const HistoryState& want, std::size_t entry) {
    EXPECT_EQ(got.square, want.square) << entry;
    EXPECT_EQ(got.next_stone, want.next_stone) << entry;
    EXPECT_EQ(got.string_id, want.string_id) << entry;
    EXPECT_EQ(got.liberties, want.liberties) << entry;
    EXPECT_EQ(got.string_size, want.string_size) << entry;
    EXPECT_EQ(got.neighbors, want.neighbors) << entry;
    EXPECT_EQ(got.empty_list, want.empty_list) << entry;
    EXPECT_EQ(got.empty_index, want.empty_index) << entry;
    EXPECT_EQ(got.empty_count, want.empty_count) << entry;
    EXPECT_EQ(got.prisoners, want.prisoners) << entry;
    EXPECT_EQ(got.total_stones, want.total_stones) << entry;
    EXPECT_EQ(got.get_to_move(), want.get_to_move()) << entry;
    EXPECT_EQ(got.hash, want.hash) << entry;
    EXPECT_EQ(got.ko_hash, want.ko_hash) << entry;
    EXPECT_EQ(got.komi, want.komi) << entry;
    EXPECT_EQ(got.handicap, want.handicap) << entry;
    EXPECT_EQ(got.passes, want.passes) << entry;
    EXPECT_EQ(got.ko_square, want.ko_square) << entry;
    EXPECT_EQ(got.movenum, want.movenum) << entry;
    EXPECT_EQ(got.last_move, want.last_move) << entry;
    EXPECT_EQ(got.prev_move, want.prev_move) << entry;
    EXPECT_EQ(got.last_was_capture, want.last_was_capture) << entry;
    EXPECT_EQ(got.ko_hash_history, want.ko_hash_history) << entry;
    EXPECT_EQ(got.hash_history, want.hash_history) << entry;
}

// A fixed sequence of moves on 7x7 that fills the board, so that strings are captured and
// points played again; every 13th move is a pass, one is a resignation, and some moves follow
// a change of fields no move makes (komi, handicap, pass count).
class PlayedGame : public ::testing::Test {
protected:
    PlayedGame() {
        game.new_game(7, 7.5f);
        positions.push_back(game);
        std::uint32_t seed = 12345;
        for (int move = 1; move <= 150; ++move) {
            seed = seed * 1103515245u + 12345u;
            if (move % 29 == 0) {
                game.set_komi(static_cast<float>(move % 7));
                game.set_handicap(move % 3);
                game.set_passes(0);
            }
            if (move == 77) {
                game.play_move(game.get_to_move(), RESIGN);
            } else if (move % 13 == 0) {
                game.play_pass(move % 2 == 0 ? BLACK : WHITE);
            } else {
                const std::vector<int> legal = game.legal_moves(game.get_to_move());
                game.play_move(legal[(seed >> 8) % legal.size()]);
            }
            positions.push_back(game);
        }
    }

    GameState game;
    std::vector<HistoryState> positions;  // every position, held whole
};

}  // namespace

TEST_F(PlayedGame, EveryEntryIsThePositionAsItWasPlayed) {
    ASSERT_EQ(game.game_history.size(), positions.size());
    ASSERT_GT(positions.size(), 4 * GameHistory::SPACING);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        expect_same_position(game.game_history[k], positions[k], k);
    }
    EXPECT_GT(positions.back().prisoners[BLACK] + positions.back().prisoners[WHITE], 10);
}

TEST_F(PlayedGame, UndoAndRedoWalkThroughEveryPosition) {
    for (std::size_t k = positions.size() - 1; k > 0; --k) {
        ASSERT_TRUE(game.step_back());
        HistoryState expected = positions[k - 1];
        expected.komi = game.komi;  // the komi set last stays in force
        expect_same_position(game, expected, k - 1);
    }
    EXPECT_FALSE(game.step_back());
    for (std::size_t k = 1; k < positions.size(); ++k) {
        ASSERT_TRUE(game.step_forward());
        HistoryState expected = positions[k];
        expected.komi = game.komi;
        expect_same_position(game, expected, k);
    }
    EXPECT_FALSE(game.step_forward());
}

TEST_F(PlayedGame, ANewMoveAfterUndoDropsTheUndonePositions) {
    // Back to a position past a stored one, to a stored one, and near the start, each time
    // with a new line from there.
    for (const std::size_t back_to : {2 * GameHistory::SPACING + 5, 2 * GameHistory::SPACING,
                                      std::size_t{3}}) {
        while (static_cast<std::size_t>(game.movenum) > back_to) {
            ASSERT_TRUE(game.step_back());
        }
        game.play_pass();
        EXPECT_EQ(game.game_history.size(), back_to + 2);
        EXPECT_FALSE(game.step_forward());
        expect_same_position(game.game_history[back_to + 1], game, back_to + 1);
        for (std::size_t k = 0; k <= back_to; ++k) {
            expect_same_position(game.game_history[k], positions[k], k);
        }
    }
}
