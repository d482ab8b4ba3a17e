// Tests of playouts: the end of a playout, its score and first moves, the ownership counters,
// the Monte-Carlo win rate and the dead stones.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "board/FastState.h"
#include "gtp/Settings.h"
#include "playout/OwnershipStats.h"
#include "playout/Playout.h"
#include "playout/PlayoutEnd.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

Diagram empty_diagram(int size) {
    return Diagram(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(2 * size), '.'));
}

// One black string with four one-point eyes: no side has a move to play, 25 points for black.
const Diagram FOUR_EYES = {
    "X X X X X",
    "X . X . X",
    "X X X X X",
    "X . X . X",
    "X X X X X",
};

bool all_neighbours(const Board& board, int vertex, int color) {
    for (int dir : board.dirs) {
        const int c = board.get_color(vertex + dir);
        if (c != color && c != BORDER) {
            return false;
        }
    }
    return true;
}

// The area count written out square by square.
float expected_score(const FastState& state) {
    int black = 0;
    int white = 0;
    for (int v = 0; v < state.num_squares; v++) {
        const int c = state.get_color(v);
        black += c == BLACK || (c == EMPTY && all_neighbours(state, v, BLACK)) ? 1 : 0;
        white += c == WHITE || (c == EMPTY && all_neighbours(state, v, WHITE)) ? 1 : 0;
    }
    return static_cast<float>(black) - static_cast<float>(white) - state.komi - static_cast<float>(state.handicap);
}

// Black's area as the ownership counters see it: stones, and empty points all of whose
// neighbours are black or border whose diagonals hold no white stone on the edge, at most one
// inside.
bool in_black_area(const FastState& state, int v) {
    const int c = state.get_color(v);
    if (c == BLACK) {
        return true;
    }
    if (c != EMPTY || !all_neighbours(state, v, BLACK)) {
        return false;
    }
    int white = 0;
    bool edge = false;
    for (int i : {0, 2, 5, 7}) {
        const int d = state.get_color(v + state.extra_dirs[i]);
        white += d == WHITE ? 1 : 0;
        edge = edge || d == BORDER;
    }
    return white <= (edge ? 0 : 1);
}

class PlayoutTest : public testing::Test {
protected:
    void SetUp() override { ensure_playout_settings(); }
};

TEST_F(PlayoutTest, APlayoutEndsWithAScoredPosition) {
    for (int size : {5, 9, 13}) {
        for (const bool more_passes : {false, true}) {
            FastState state = state_from_diagram(empty_diagram(size), BLACK, "", 6.5f);
            Playout playout;
            playout.play_to_end(state, more_passes, false, nullptr);
            EXPECT_TRUE(playout.finished);
            const bool by_passes = state.passes >= (more_passes ? 4 : 2);
            EXPECT_TRUE(by_passes || state.movenum == playout_end::move_cap(size)) << size;
            EXPECT_EQ(playout.score, expected_score(state));
            EXPECT_EQ(playout.score_fraction, playout.score / static_cast<float>(size * size));
            EXPECT_FALSE(playout.has_value);
            EXPECT_TRUE(board_invariants_hold(state));
        }
    }
}

TEST_F(PlayoutTest, APlayoutThatStopsWhenDecidedStopsAtTheMargin) {
    for (int game = 0; game < 20; game++) {
        FastState state = state_from_diagram(empty_diagram(9), BLACK, "", 7.5f);
        Playout playout;
        playout.play_to_end(state, false, true, nullptr);
        EXPECT_TRUE(playout_end::is_decided(state) || state.passes >= 2 || state.movenum == playout_end::move_cap(9));
        EXPECT_EQ(playout.score, expected_score(state));
    }
}

TEST(PlayoutEnd, TheMarginOfA19x19GameWithKomi7Point5) {
    FastState state;
    state.setup(19);
    state.komi = 7.5f;
    EXPECT_EQ(playout_end::decision_margin(19), 120);
    EXPECT_EQ(playout_end::move_cap(19), 722);
    struct Case {
        int black;
        int white;
        bool decided;
    };
    // Komi and handicap count 7: decided once black - white - 6 reaches 120 or -120.
    for (const Case c : {Case{126, 0, true}, Case{125, 0, false}, Case{0, 114, true}, Case{0, 113, false},
                         Case{200, 74, true}, Case{0, 0, false}}) {
        state.total_stones = {c.black, c.white};
        EXPECT_EQ(playout_end::is_decided(state), c.decided) << c.black << " " << c.white;
    }
    state.handicap = 2;  // 9.5 counts 9
    state.total_stones = {128, 0};
    EXPECT_EQ(playout_end::stone_lead(state), 120);
}

TEST_F(PlayoutTest, AnEndedPositionIsScoredWithoutAMove) {
    FastState state = state_from_diagram(empty_diagram(7), BLACK, "", 0.5f);
    bool captured = false;
    state.place_stone(BLACK, point(state, "D4"), captured);
    state.passes = 2;
    const FastState before = state;
    Playout playout;
    playout.play_to_end(state, false, true, nullptr);
    EXPECT_EQ(state.movenum, before.movenum);
    EXPECT_EQ(state.square, before.square);
    EXPECT_TRUE(playout.finished);
    // The quick count: the stone, and no empty point is surrounded by black alone.
    EXPECT_EQ(playout.score, 1.0f - 0.5f);
    EXPECT_TRUE(playout.first_moves[BLACK].none());

    // With more passes two more passes are needed; on this board nobody has a move left.
    FastState eyes = state_from_diagram(FOUR_EYES, BLACK, "", 0.5f);
    eyes.passes = 2;
    Playout more;
    more.play_to_end(eyes, true, false, nullptr);
    EXPECT_EQ(eyes.movenum, 2);
    EXPECT_EQ(eyes.passes, 4);
    EXPECT_EQ(more.score, 24.5f);
}

TEST_F(PlayoutTest, FirstMovesAreDisjointPointsOfTheFirstThirtyMoves) {
    for (int game = 0; game < 20; game++) {
        FastState state = state_from_diagram(empty_diagram(7), BLACK, "", 0.5f);
        Playout playout;
        std::vector<PlayoutDecision> recorder;
        playout.play_to_end(state, false, false, &recorder);
        EXPECT_TRUE((playout.first_moves[BLACK] & playout.first_moves[WHITE]).none());
        // Each set holds points only, at most one per move of its colour among the first 30.
        std::array<std::size_t, 2> moves_played{0, 0};
        for (std::size_t i = 0; i < recorder.size() && i < 30; i++) {
            moves_played[recorder[i].black_moved ? BLACK : WHITE] += recorder[i].chosen.vertex != PASS ? 1 : 0;
        }
        for (int color : {BLACK, WHITE}) {
            EXPECT_LE(playout.first_moves[color].count(), moves_played[color]);
            for (int v = 0; v < MAX_SQUARES; v++) {
                if (playout.first_moves[color][v]) {
                    EXPECT_LT(v, state.num_squares);
                    EXPECT_NE(state.vertex_to_text(v), "error");
                }
            }
        }
        // The first move always counts.
        ASSERT_FALSE(recorder.empty());
        if (recorder[0].chosen.vertex != PASS) {
            EXPECT_TRUE(playout.first_moves[BLACK][recorder[0].chosen.vertex]);
        }
    }
}

TEST_F(PlayoutTest, OwnershipCountsSumOverThePlayouts) {
    OwnershipStats& stats = OwnershipStats::get_instance();
    stats.reset();
    const FastState position = state_from_diagram(empty_diagram(7), BLACK, "", 0.5f);
    std::array<int, MAX_SQUARES> black_owned{};
    std::array<int, MAX_SQUARES> winner_owned{};
    int black_wins = 0;
    double score_sum = 0.0;
    const int playouts = 40;
    for (int i = 0; i < playouts; i++) {
        FastState state = position;
        Playout playout;
        playout.play_to_end(state, true, false, nullptr);
        const bool black_won = playout.score > 0.0f;  // komi 0.5: no ties
        black_wins += black_won ? 1 : 0;
        score_sum += playout.score;
        for (int y = 0; y < 7; y++) {
            for (int x = 0; x < 7; x++) {
                const int v = state.vertex_at(x, y);
                const bool black = in_black_area(state, v);
                black_owned[v] += black ? 1 : 0;
                winner_owned[v] += black == black_won ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(stats.playouts.load(), playouts);
    EXPECT_EQ(stats.black_wins.load(), black_wins);
    EXPECT_DOUBLE_EQ(stats.score_sum.load(), score_sum);
    for (int v = 0; v < MAX_SQUARES; v++) {
        EXPECT_EQ(stats.black_owned[v].load(), black_owned[v]) << v;
        EXPECT_EQ(stats.winner_owned[v].load(), winner_owned[v]) << v;
    }

    stats.reset();
    EXPECT_EQ(stats.playouts.load(), 0);
    EXPECT_EQ(stats.score_sum.load(), 0.0);
    for (int v = 0; v < MAX_SQUARES; v++) {
        EXPECT_EQ(stats.black_owned[v].load(), 0);
        EXPECT_EQ(stats.winner_owned[v].load(), 0);
    }
}

TEST_F(PlayoutTest, McOwnerRunsWholeTasksOnThePool) {
    const int saved_threads = Settings::threads;
    OwnershipStats& stats = OwnershipStats::get_instance();
    const FastState position = state_from_diagram(empty_diagram(7), WHITE, "", 0.5f);
    for (const int threads : {1, 3, 8}) {
        Settings::threads = threads;
        stats.reset();
        float score = 1000.0f;
        const float rate = Playout::mc_owner(position, 10, &score);
        EXPECT_EQ(stats.playouts.load(), threads * ((10 + threads - 1) / threads));
        EXPECT_GE(rate, 0.0f);
        EXPECT_LE(rate, 1.0f);
        EXPECT_LE(std::fabs(score), 49.5f);
    }
    Settings::threads = saved_threads;
}

TEST_F(PlayoutTest, McOwnerGivesTheRateOfTheSideToMove) {
    struct Case {
        int to_move;
        float komi;
        float rate;
        float score;
    };
    // Black owns all 25 points and nobody can move: every playout has the same score. A score
    // of exactly 0 counts half a win.
    for (const Case c : {Case{BLACK, 0.5f, 1.0f, 24.5f}, Case{WHITE, 0.5f, 0.0f, 24.5f}, Case{BLACK, 25.0f, 0.5f, 0.0f},
                         Case{WHITE, 25.5f, 1.0f, -0.5f}}) {
        const FastState position = state_from_diagram(FOUR_EYES, c.to_move, "", c.komi);
        float score = 1000.0f;
        EXPECT_EQ(Playout::mc_owner(position, 16, &score), c.rate);
        EXPECT_EQ(score, c.score);
        float dead_rate = -1.0f;
        const std::bitset<MAX_SQUARES> dead = position.find_dead_stones(&dead_rate);
        EXPECT_EQ(dead_rate, c.score > 0.0f ? 1.0f : c.score == 0.0f ? 0.5f : 0.0f);
        EXPECT_TRUE(dead.none());
    }
    // The position itself is never played on.
    const FastState position = state_from_diagram(empty_diagram(5), BLACK, "", 0.5f);
    const FastState copy = position;
    Playout::mc_owner(position, 8);
    EXPECT_EQ(position.square, copy.square);
    EXPECT_EQ(position.movenum, copy.movenum);
}

TEST_F(PlayoutTest, FindDeadStonesFlagsAStoneInsideTheOpponentsArea) {
    const FastState position = state_from_diagram(SETTLED_WITH_DEAD_STONE, BLACK, "", 7.5f);
    float black_rate = -1.0f;
    const std::bitset<MAX_SQUARES> dead = position.find_dead_stones(&black_rate);
    EXPECT_TRUE(dead[point(position, "B8")]);
    for (int y = 1; y <= 9; y++) {
        for (const char* column : {"E", "F"}) {
            EXPECT_FALSE(dead[point(position, column + std::to_string(y))]) << column << y;
        }
    }
    // 256 playouts, a tie counting half.
    EXPECT_GE(black_rate, 0.0f);
    EXPECT_LE(black_rate, 1.0f);
    EXPECT_EQ(std::fmod(black_rate * 512.0f, 1.0f), 0.0f);
    // Black's 45 points against white's 36 and komi: black wins the playouts that capture B8.
    EXPECT_GT(black_rate, 0.5f);
    // Squares off the board are never flagged.
    EXPECT_FALSE(dead[0]);
    EXPECT_FALSE(dead[static_cast<std::size_t>(position.num_squares)]);
}

// White's C2 can only be taken; each side has its eyes. Counted as alive, C2 spoils black's
// points around it (white wins by 0.5); taken off, black wins by 4.5.
const Diagram DEAD_STONE_IN_EYE_SPACE = {
    ". O . O .",
    "O O O O O",
    "X X X X X",
    "X . O . X",
    ". X . X .",
};

TEST_F(PlayoutTest, DeadStonesAreFoundLateInALongGame) {
    // The playouts of a position late in a long game play as many moves as those of a fresh one.
    const Diagram& diagram = DEAD_STONE_IN_EYE_SPACE;
    const int cap = playout_end::move_cap(5);
    for (const int movenum : {0, cap - 1, cap, cap + 40}) {
        SCOPED_TRACE(movenum);
        FastState position = state_from_diagram(diagram, WHITE, "", 0.5f);
        position.movenum = movenum;
        EXPECT_TRUE(position.find_dead_stones(nullptr)[point(position, "C2")]);
        EXPECT_EQ(position.final_score(nullptr, true), 4.5f);
        FastState played = position;
        Playout playout;
        playout.play_to_end(played, true, false, nullptr);
        EXPECT_GT(played.movenum, movenum);
    }
}

TEST_F(PlayoutTest, DeadStonesAreFoundAfterAnyNumberOfPasses) {
    for (const int passes : {2, 3, 4}) {
        SCOPED_TRACE(passes);
        FastState position = state_from_diagram(DEAD_STONE_IN_EYE_SPACE, WHITE, "", 0.5f);
        position.set_passes(passes);
        EXPECT_TRUE(position.find_dead_stones(nullptr)[point(position, "C2")]);
        EXPECT_EQ(position.final_score(nullptr, true), 4.5f);
        EXPECT_EQ(position.passes, passes);
    }
}

}  // namespace
