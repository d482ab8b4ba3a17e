// The capture prover's searches and scan, read from its log lines: solved roots, captures, linked
// groups searched once, and a few problems whose answer a Go player can check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tactics/CaptureProver.h"
#include "tests/tactics/ProverFixtures.h"

namespace {

std::vector<std::string> scan_lines(const HistoryState& state) {
    CaptureProver prover(state);
    return logged_lines([&] { prover.scan_board(); });
}

std::vector<std::string> group_lines(const HistoryState& state, const std::string& group) {
    CaptureProver prover(state);
    return logged_lines([&] { prover.prove_group(state.get_string_id(point(state, group))); });
}

TEST(CaptureProverScan, NoStringOfTwoStonesLogsNothing) {
    HistoryState empty;
    empty.new_game(19, 7.5f);
    EXPECT_TRUE(scan_lines(empty).empty());
    const HistoryState single_stones = position_from_diagram(
        {
            ". . . . .",
            ". X . O .",
            ". . . . .",
            ". O . X .",
            ". . . . .",
        },
        BLACK);
    EXPECT_TRUE(scan_lines(single_stones).empty());
}

// Black's corner group with true eyes at A1 and C1.
const Diagram TWO_EYES = lower_left_corner(9, {
    "X X X X",
    ". X . X",
});

TEST(CaptureProverGroup, TwoEyesAreSolvedAtTheRoot) {
    for (int to_move : {BLACK, WHITE}) {
        const HistoryState state = position_from_diagram(TWO_EYES, to_move);
        EXPECT_EQ(group_lines(state, "B2"),
                  (std::vector<std::string>{"Scanning group " + state.vertex_to_text(state.get_string_id(point(state, "B2"))),
                                            "P: 0 D: 10000000 Iter: 0 PV: "}));
    }
}

TEST(CaptureProverGroup, AfterTwoPassesEveryGroupSurvivesAtOnce) {
    HistoryState state = position_from_diagram(
        {
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . . O O . . . .",
            ". . . X X . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
        },
        BLACK);
    state.play_move(PASS);
    state.play_move(PASS);
    const std::vector<std::string> lines = scan_lines(state);
    ASSERT_EQ(lines.size(), 6u);
    for (int group = 0; group < 2; group++) {
        EXPECT_EQ(lines[3 * group + 1], "P: 0 D: 10000000 Iter: 0 PV: ");
    }
}

TEST(CaptureProverGroup, TwoStonesInAtariWithTheAttackerToMoveFallAfterOneExpansion) {
    const HistoryState state = position_from_diagram(TWO_STONES_IN_ATARI, WHITE);
    const std::vector<std::string> lines = group_lines(state, "A1");
    EXPECT_EQ(result_line(lines), "P: 10000000 D: 0 Iter: 1 PV: C1 ");
}

TEST(CaptureProverScan, LinkedStringsAreSearchedOnce) {
    // C3-C4 and E3-E4 share the liberties D3 and D4: one group, searched once, both marked.
    HistoryState state = position_from_diagram(
        {
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
            ". . X . X . . . .",
            ". . X . X . . . .",
            ". . . . . . . . .",
            ". . . . . . . . .",
        },
        BLACK);
    state.set_passes(2);  // every search ends at its root: only the scan is looked at here
    const std::string left = state.vertex_to_text(state.get_string_id(point(state, "C3")));
    const std::string right = state.vertex_to_text(state.get_string_id(point(state, "E3")));
    EXPECT_EQ(scan_lines(state), (std::vector<std::string>{"Scanning group " + left, "P: 0 D: 10000000 Iter: 0 PV: ",
                                                             "Marking " + left + " " + right + " as seen"}));
}

struct CaptureProblem {
    const char* name;
    Diagram diagram;
    int to_move;
    const char* group;
    const char* first_move;  // the attacker's killing move when the attacker is to move, or ""
};

const CaptureProblem CAPTURED[] = {
    // White C2 in atari runs along the first line and is caught at the corner.
    {"ladder_along_the_edge_19x19",
     lower_left_corner(19, {
         ". . X X",
         ". X O .",
         ". . X .",
     }),
     WHITE, "C2", ""},
    // Black's corner has one true eye at A1; White C1 takes the other liberty and A1 follows.
    {"one_eye_9x9",
     {
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         "O O O O . . . . .",
         "X X X O . . . . .",
         ". X . O . . . . .",
     },
     WHITE, "B2", "C1"},
    // It looks like seki (no eyes, two shared liberties), but Black throws in at C1 or C2:
    // White's capture leaves a bulky five, and White is dead. White to move cannot prevent it.
    {"throw_in_against_false_seki_9x9",
     {
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         "X X X X X . . . .",
         "O O O O X . . . .",
         "X X . O X . . . .",
         "X X . O X . . . .",
     },
     WHITE, "B3", ""},
};

class CaptureProblems : public testing::TestWithParam<CaptureProblem> {};

TEST_P(CaptureProblems, TheGroupIsShownCaptured) {
    const CaptureProblem& problem = GetParam();
    const HistoryState state = position_from_diagram(problem.diagram, problem.to_move);
    const std::string result = result_line(group_lines(state, problem.group));
    EXPECT_EQ(result.rfind("P: 10000000 D: 0 Iter: ", 0), 0u) << result;
    const std::string line = result.substr(result.find("PV: ") + 4);
    EXPECT_EQ(line.rfind(problem.first_move, 0), 0u) << result;
}

INSTANTIATE_TEST_SUITE_P(CaptureProver, CaptureProblems, testing::ValuesIn(CAPTURED),
                         [](const testing::TestParamInfo<CaptureProblem>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(CaptureProverGroup, AnUnsettledGroupStopsAtTheCap) {
    // In open space neither two eyes nor a capture can be shown: the search makes its 4999
    // expansions and reports 5000. Progress lines, if the search took long enough, carry N.
    const HistoryState state = position_from_diagram(
        {
            ". . . .",
            ". . . .",
            ". X X .",
            ". . . .",
        },
        WHITE);
    const std::vector<std::string> lines = group_lines(state, "B2");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(result_line(lines).find(" Iter: 5000 PV: "), std::string::npos) << result_line(lines);
    for (std::size_t i = 1; i + 1 < lines.size(); i++) {
        EXPECT_NE(lines[i].find(" N: "), std::string::npos) << lines[i];
    }
}

}  // namespace
