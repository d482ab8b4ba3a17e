// Tests of the playout move generator: candidate lists, the draw, the random moves and the
// recording of decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/FastState.h"
#include "gtp/Settings.h"
#include "playout/MoveCandidate.h"
#include "playout/PlayoutDecision.h"
#include "playout/PlayoutWeights.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

// One black string with four one-point eyes: neither side has a playable non-eye point.
const Diagram FOUR_EYES = {
    "X X X X X",
    "X . X . X",
    "X X X X X",
    "X . X . X",
    "X X X X X",
};

// Black C3-D3 in atari after white D4: its escape C4 weighs far above the local threshold.
const Diagram TWO_STONES_IN_ATARI = {
    ". . . . .",
    ". . . O .",
    ". O X X O",
    ". . O O .",
    ". . . . .",
};

// Black C3 in atari after white D3: its escape C4 is also one of the points around D3.
const Diagram ONE_STONE_IN_ATARI = {
    ". . . . .",
    ". . . . .",
    ". O X O .",
    ". . O . .",
    ". . . . .",
};

class PlayoutPolicyTest : public testing::Test {
protected:
    void SetUp() override { ensure_playout_settings(); }
};

TEST_F(PlayoutPolicyTest, WithoutALastMoveTheCandidatesAreRandomMovesAndThePass) {
    for (const std::string last : {"", "pass"}) {
        FastState state = state_from_diagram(Diagram(9, ". . . . . . . . ."), BLACK);
        state.last_move = last.empty() ? 0 : PASS;
        std::vector<PlayoutDecision> recorder;
        const int played = state.play_policy_move(BLACK, &recorder);

        ASSERT_EQ(recorder.size(), 1u);
        const std::vector<MoveCandidate>& candidates = recorder[0].candidates;
        ASSERT_EQ(candidates.size(), static_cast<std::size_t>(Settings::playout_random_moves) + 1);
        for (std::size_t i = 0; i + 1 < candidates.size(); i++) {
            EXPECT_EQ(candidates[i].flags, CandidateFlag::RANDOM);
        }
        EXPECT_EQ(candidates.back().vertex, PASS);
        EXPECT_EQ(candidates.back().flags, CandidateFlag::PASS);
        EXPECT_EQ(candidates.back().weight, playout_feature_weights[0]);
        EXPECT_EQ(recorder[0].black_moved, 1);
        EXPECT_EQ(recorder[0].chosen.vertex, played);
        EXPECT_EQ(state.last_move, played);
        EXPECT_EQ(state.get_to_move(), WHITE);
        EXPECT_EQ(state.movenum, 1);
    }
}

TEST_F(PlayoutPolicyTest, AHeavyLocalCandidateLeavesRandomMovesAndThePassOut) {
    const FastState position = state_from_diagram(TWO_STONES_IN_ATARI, BLACK, "D4");
    for (int i = 0; i < 200; i++) {
        FastState state = position;
        std::vector<PlayoutDecision> recorder;
        const int played = state.play_policy_move(BLACK, &recorder);
        ASSERT_EQ(recorder.size(), 1u);
        float heaviest = 0.0f;
        for (const MoveCandidate& candidate : recorder[0].candidates) {
            EXPECT_EQ(candidate.flags & (CandidateFlag::RANDOM | CandidateFlag::PASS), 0u);
            heaviest = std::max(heaviest, candidate.weight);
        }
        ASSERT_GE(heaviest, Settings::playout_local_threshold);
        EXPECT_NE(played, PASS);
        EXPECT_EQ(recorder[0].candidates.front().vertex, point(state, "C4"));
    }
}

TEST_F(PlayoutPolicyTest, APointOfferedByTwoSourcesIsListedTwice) {
    FastState state = state_from_diagram(ONE_STONE_IN_ATARI, BLACK, "D3");
    std::vector<PlayoutDecision> recorder;
    state.play_policy_move(BLACK, &recorder);
    const std::vector<MoveCandidate>& candidates = recorder.at(0).candidates;
    const int escape = point(state, "C4");
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidate_text(state, candidates[0]), "C4 4400");
    EXPECT_EQ(std::count_if(candidates.begin(), candidates.end(),
                            [escape](const MoveCandidate& c) { return c.vertex == escape; }),
              2);
}

TEST_F(PlayoutPolicyTest, WithNothingPlayableThePassIsDrawnAndKeepsTheKoPoint) {
    FastState state = state_from_diagram(FOUR_EYES, BLACK);
    const int ko = point(state, "B2");
    state.ko_square = ko;
    EXPECT_EQ(state.random_move(BLACK), PASS);
    EXPECT_EQ(state.random_move(WHITE), PASS);

    std::vector<PlayoutDecision> recorder;
    EXPECT_EQ(state.play_policy_move(BLACK, &recorder), PASS);
    EXPECT_EQ(state.passes, 1);
    EXPECT_EQ(state.ko_square, ko);
    EXPECT_EQ(state.play_policy_move(WHITE, &recorder), PASS);
    EXPECT_EQ(state.passes, 2);
    EXPECT_EQ(state.movenum, 2);
    EXPECT_EQ(state.last_move, PASS);
    EXPECT_EQ(state.prev_move, PASS);
    ASSERT_EQ(recorder.size(), 2u);
    EXPECT_EQ(recorder[1].black_moved, 0);
    EXPECT_EQ(recorder[1].chosen.flags, CandidateFlag::PASS);
    ASSERT_EQ(recorder[1].candidates.size(), 1u);
}

TEST_F(PlayoutPolicyTest, PassesStopCountingAtFour) {
    FastState state = state_from_diagram(FOUR_EYES, BLACK);
    for (int i = 0; i < 6; i++) {
        state.play_policy_move(state.get_to_move(), nullptr);
    }
    EXPECT_EQ(state.passes, 4);
    EXPECT_EQ(state.movenum, 6);
}

TEST_F(PlayoutPolicyTest, IsPlayableNonEye) {
    struct Case {
        Diagram diagram;
        int color;
        const char* vertex;
        const char* ko;
        bool expected;
    };
    const std::vector<Case> cases = {
        // An own eye in the middle, with one opponent diagonal: still an eye.
        {{". . . . .", ". X X O .", ". X . X .", ". X X X .", ". . . . ."}, BLACK, "C3", "", false},
        // Two opponent diagonals make it a false eye: playable.
        {{". . . . .", ". O X O .", ". X . X .", ". X X X .", ". . . . ."}, BLACK, "C3", "", true},
        // On the edge a single opponent diagonal spoils the eye.
        {{". . . . .", ". . . . .", ". . . . .", "X X O . .", "X . X . ."}, BLACK, "B1", "", true},
        {{". . . . .", ". . . . .", ". . . . .", "X X X . .", "X . X . ."}, BLACK, "B1", "", false},
        // The opponent's eye: only as a capture.
        {{". . . . .", ". X X X .", ". X . X .", ". X X X .", ". . . . ."}, WHITE, "C3", "", false},
        {{". . . . .", ". O X O .", "O X . X O", ". O X O .", ". . O . ."}, WHITE, "C3", "", true},
        // The ko point, and an ordinary empty point.
        {{". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}, BLACK, "C3", "C3", false},
        {{". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}, BLACK, "C3", "", true},
    };
    for (const Case& c : cases) {
        FastState state = state_from_diagram(c.diagram, c.color);
        if (std::string(c.ko) != "") {
            state.ko_square = point(state, c.ko);
        }
        EXPECT_EQ(state.is_playable_non_eye(c.color, point(state, c.vertex)), c.expected) << c.vertex;
    }
}

TEST_F(PlayoutPolicyTest, RandomMoveFindsTheOnlyPlayablePoint) {
    // White's only playable point is D2: E1 is its own eye, B2, B4 and D4 lie inside black's
    // shape.
    FastState state = state_from_diagram(
        {
            "X X X X X",
            "X . X . X",
            "X X X X X",
            "X . X . O",
            "X X X O .",
        },
        WHITE);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(state.random_move(WHITE), point(state, "D2"));
    }
}

// Every move the roulette draws is a pass or an empty point other than the ko point, never a
// suicide inside the opponent's shape, and never an own eye when it comes from a random scan.
TEST_F(PlayoutPolicyTest, TheRouletteOnlyPicksLegalNonEyeMoves) {
    for (int size : {5, 9}) {
        for (int game = 0; game < 20; game++) {
            FastState state = state_from_diagram(Diagram(static_cast<std::size_t>(size), std::string(2 * size, '.')),
                                                 BLACK, "", 6.5f);
            std::vector<PlayoutDecision> recorder;
            while (state.passes < 2 && state.movenum < 2 * size * size) {
                const FastState before = state;
                const int color = state.get_to_move();
                recorder.clear();
                const int played = state.play_policy_move(color, &recorder);
                ASSERT_EQ(recorder.size(), 1u);
                const PlayoutDecision& decision = recorder[0];
                EXPECT_EQ(decision.chosen.vertex, played);
                for (const MoveCandidate& candidate : decision.candidates) {
                    if (candidate.flags & CandidateFlag::RANDOM) {
                        EXPECT_TRUE(before.is_playable_non_eye(color, candidate.vertex));
                    }
                }
                if (played == PASS) {
                    continue;
                }
                ASSERT_EQ(before.get_color(played), EMPTY);
                EXPECT_NE(played, before.ko_square);
                EXPECT_FALSE(before.is_suicide_in_opponent_shape(color, played));
                if (decision.chosen.flags & CandidateFlag::RANDOM) {
                    EXPECT_FALSE(before.is_playout_eye(color, played));
                }
            }
            ASSERT_TRUE(board_invariants_hold(state)) << "size " << size << " game " << game;
        }
    }
}

TEST_F(PlayoutPolicyTest, RecordingAddsAMoveNoSourceOffersAsARandomMove) {
    FastState state = state_from_diagram(ONE_STONE_IN_ATARI, BLACK, "D3");
    const FastState before = state;
    std::vector<PlayoutDecision> recorder;

    // The escape is among the local candidates: chosen with its own flags.
    state.record_policy_candidates(BLACK, recorder, point(state, "C4"));
    ASSERT_EQ(recorder.size(), 1u);
    EXPECT_EQ(candidate_text(state, recorder[0].chosen), "C4 4400");
    EXPECT_EQ(recorder[0].candidates.back().vertex, PASS);

    // The pass is always a candidate.
    state.record_policy_candidates(BLACK, recorder, PASS);
    EXPECT_EQ(recorder.back().chosen.flags, CandidateFlag::PASS);

    // A far point that no local source offers.
    const int far = point(state, "A5");
    state.record_policy_candidates(BLACK, recorder, far);
    const PlayoutDecision& decision = recorder.back();
    EXPECT_EQ(decision.chosen.vertex, far);
    EXPECT_NE(decision.chosen.flags & CandidateFlag::RANDOM, 0u);
    // Appended after the pass unless a random scan happened to offer it.
    const std::size_t count = decision.candidates.size();
    if (decision.candidates.back().vertex == far) {
        EXPECT_EQ(decision.candidates[count - 2].vertex, PASS);
    } else {
        EXPECT_EQ(decision.candidates.back().vertex, PASS);
    }
    for (const MoveCandidate& candidate : decision.candidates) {
        if (candidate.vertex != PASS) {
            EXPECT_LT(candidate.pattern, playout_code::PATTERN_COUNT);
        }
    }
    EXPECT_EQ(decision.black_moved, 1);

    // Nothing was played.
    EXPECT_EQ(state.movenum, before.movenum);
    EXPECT_EQ(state.get_to_move(), BLACK);
    EXPECT_EQ(state.square, before.square);
}

TEST_F(PlayoutPolicyTest, TheRememberedEscapeIsOfferedToTheOpponentAsACapture) {
    // Black's three stones in atari can only run out at C2, into a self-atari.
    const Diagram self_atari_escape = {
        ". . . . .",
        ". O O O .",
        "O X X X O",
        ". O . O .",
        ". . . . .",
    };
    std::vector<PlayoutDecision> recorder;
    for (const bool ran_out : {false, true}) {
        FastState state = state_from_diagram(self_atari_escape, BLACK, "D4");
        state.record_policy_candidates(BLACK, recorder, point(state, "E5"));
        ASSERT_EQ(state.critical_points, std::vector<int>{point(state, "C2")});
        // Black plays elsewhere, or runs out at C2, which leaves nothing to take there.
        state.play_move(BLACK, point(state, ran_out ? "C2" : "E5"));
        state.record_policy_candidates(WHITE, recorder, PASS);
        const std::vector<MoveCandidate>& candidates = recorder.back().candidates;
        EXPECT_EQ(candidate_text(state, candidates.at(0)) == "C2 40000", !ran_out);
        EXPECT_TRUE(state.critical_points.empty());
    }
}

}  // namespace
