/*
 * Hand-built search trees check the decisions taken after or during a search: which move is
 * played, when the engine passes or resigns, and when a search may stop early. No simulation is
 * started by the tests. Instead, link_children hangs children with chosen priors, visits and wins
 * under the root, and the decision is then asked for directly. Most tests compare both the answer
 * and the log text, because the text shows which rule gave the answer. For that the two fixtures
 * turn off the quiet setting that UCTTreeTest turns on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameState.h"
#include "search/UCTTree.h"
#include "tests/board/BoardFixtures.h"
#include "tests/search/UCTTreeFixtures.h"

namespace {

GameState new_game(int size, float komi) {
    GameState game;
    game.new_game(size, komi);
    return game;
}

// What pick_move chose and what it wrote.
struct Choice {
    int move;
    // Everything logged during the call, newlines included; empty when no rule had anything to
    // say.
    std::string log;
};

class PickMove : public UCTTreeTest {
protected:
    void SetUp() override {
        UCTTreeTest::SetUp();
        // This must follow the base SetUp, which saves the old value and then sets quiet to true.
        // The base TearDown restores the saved value, so no TearDown is needed here.
        Settings::quiet = false;
    }

    // Builds a new tree on the game for each call, so no statistics carry over from one case to
    // the next. The move is stored from inside the lambda because captured_log itself returns the
    // text.
    Choice pick(GameState& game, const std::vector<ChildSpec>& children, int flags) {
        UCTTree tree(game);
        link_children(tree.get_root(), children);
        Choice choice{};
        choice.log = captured_log([&] { choice.move = tree.pick_move(flags); });
        return choice;
    }
};

// With flags 0 and no visits on either child, the higher prior puts e5 before the pass. The empty
// log shows that neither the pass rules nor resignation reported anything.
TEST_F(PickMove, AnUnvisitedBestChildIsPlayedWithoutFurtherRules) {
    GameState game = new_game(9, 7.5f);
    const int e5 = point(game, "e5");
    const Choice choice = pick(game, {{.move = e5, .prior = 0.5f}, {.move = PASS, .prior = 0.1f}}, 0);
    EXPECT_EQ(choice.move, e5);
    EXPECT_EQ(choice.log, "");
}

TEST_F(PickMove, PassRulesBeforeTheOpponentHasPassed) {
    struct Case {
        std::string name;
        float komi;
        bool other_move;  // a child besides the pass
        int flags;
        bool expect_pass;
        std::string expect_log;
    };
    // On an empty board the final score is minus the komi: 0 is no loss for black, 7.5 is.
    const std::vector<Case> cases = {
        {"avoid pass, another move", 7.5f, true, MOVE_AVOID_PASS, false, "Preferring not to pass.\n"},
        {"avoid pass, pass alone", 7.5f, false, MOVE_AVOID_PASS, true,
         "Pass is the only acceptable move.\n"},
        {"passing wins", 0.0f, true, 0, true, "Passing wins :-)\n"},
        {"passing loses", 7.5f, true, 0, false,
         "Passing loses :-(\nAvoiding pass because it loses.\n"},
        {"passing loses, pass alone", 7.5f, false, 0, true,
         "Passing loses :-(\nNo alternative to passing.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState game = new_game(9, c.komi);
        const int e5 = point(game, "e5");
        // With 50 visits against 10 the pass ranks first, so the pass rules are what decides. Both
        // children have a rate of 0.5, which keeps resignation out of the picture.
        std::vector<ChildSpec> children = {{.move = PASS, .prior = 0.5f, .visits = 50, .black_wins = 25}};
        if (c.other_move) {
            children.push_back({.move = e5, .prior = 0.2f, .visits = 10, .black_wins = 5});
        }
        const Choice choice = pick(game, children, c.flags);
        EXPECT_EQ(choice.move, c.expect_pass ? PASS : e5);
        EXPECT_EQ(choice.log, c.expect_log);
    }
}

TEST_F(PickMove, AfterAPassPlayOnWhenPassingLoses) {
    struct Case {
        std::string name;
        bool pass_best;   // the search ranks the pass first
        bool other_move;  // a child besides the pass
        bool expect_pass;
        std::string expect_log;
    };
    // The first log line answers the opponent's pass and appears in all three cases. A second line
    // follows only where the pass is also the best child, and it tells whether there was another
    // move to switch to.
    const std::vector<Case> cases = {
        {"another move best", false, true, false, "Passing loses, I'll play on.\n"},
        {"pass best", true, true, false,
         "Passing loses, I'll play on.\nAvoiding pass because it loses.\n"},
        {"pass alone", true, false, true,
         "Passing loses, I'll play on.\nNo alternative to passing.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty board, komi -0.5: black leads by half a point, so white may not pass it out.
        GameState game = new_game(9, -0.5f);
        // Black's pass gives white the move and makes a second pass one that would end the game.
        game.play_move(BLACK, PASS);
        const int e5 = point(game, "e5");
        // The visits decide the ranking against the 50 of e5: with 80 the pass comes first, with
        // 10 it comes second.
        std::vector<ChildSpec> children = {
            {.move = PASS, .prior = 0.1f, .visits = c.pass_best ? 80 : 10, .black_wins = 5}};
        if (c.other_move) {
            children.push_back({.move = e5, .prior = 0.5f, .visits = 50, .black_wins = 20});
        }
        const Choice choice = pick(game, children, 0);
        EXPECT_EQ(choice.move, c.expect_pass ? PASS : e5);
        EXPECT_EQ(choice.log, c.expect_log);
    }
}

TEST_F(PickMove, AfterAPassPassOutAWonGame) {
    // Black owns the whole board; white has just passed.
    const Diagram diagram = {
        ". X . X .",
        "X X X X X",
        ". X . X .",
        "X X X X X",
        ". X . X .",
    };
    // White is set to move so that the pass on the next line is white's own turn and leaves black
    // to move.
    GameState game = position_from_diagram<GameState>(diagram, WHITE, 0.5f);
    game.play_move(WHITE, PASS);
    ASSERT_EQ(game.get_to_move(), BLACK);
    const int a5 = point(game, "a5");
    // The pass is not among the children, yet it is the expected answer: passing out a won game
    // does not depend on how the search ranked the moves.
    const Choice choice = pick(game, {{.move = a5, .prior = 0.5f, .visits = 50, .black_wins = 45}}, 0);
    EXPECT_EQ(choice.move, PASS);
    // The dead-stone playouts win nearly all of them for black.
    EXPECT_EQ(choice.log.substr(0, 14), "Passing wins (");
    EXPECT_NE(choice.log.find("%), I'll pass out.\n"), std::string::npos);
}

TEST_F(PickMove, APassIsJudgedByThePositionItLeaves) {
    // A capturing race of two five-stone strings in atari (black d1-d5, liberty c1; white e1-e5,
    // liberty f1), each side's other stones alive: whoever moves first takes the other's string.
    // Black to move wins by 3.5 after f1; once black has passed, white takes d1-d5 and wins by
    // 19.5. So neither may black pass the game out after white's pass, nor pass first.
    const Diagram diagram = {
        ". O . O X . X",
        "O O O O X X X",
        "O . O X O X X",
        "O O O X O X .",
        "O . O X O X X",
        "O O O X O X X",
        ". O . X O . .",
    };
    for (const bool opponent_passed : {true, false}) {
        SCOPED_TRACE(opponent_passed ? "after white's pass" : "before any pass");
        GameState game = position_from_diagram<GameState>(diagram, opponent_passed ? WHITE : BLACK, 0.5f);
        if (opponent_passed) {
            game.play_move(WHITE, PASS);
        }
        ASSERT_EQ(game.get_to_move(), BLACK);
        const int f1 = point(game, "f1");
        // Both children have a rate of 0.9 (45 of 50 and 36 of 40), and the pass leads by visits.
        // Choosing f1 therefore has to come from the judgement on passing, not from the ranking.
        const Choice choice = pick(game, {{.move = PASS, .prior = 0.5f, .visits = 50, .black_wins = 45},
                                          {.move = f1, .prior = 0.4f, .visits = 40, .black_wins = 36}},
                                   0);
        EXPECT_EQ(choice.move, f1);
        // Only the first line differs, and it shows which of the two pass rules was applied.
        EXPECT_EQ(choice.log, opponent_passed
                                  ? "Passing loses, I'll play on.\nAvoiding pass because it loses.\n"
                                  : "Passing loses :-(\nAvoiding pass because it loses.\n");
    }
}

TEST_F(PickMove, ResignsOnlyWhenLateLostAndWellVisited) {
    struct Case {
        std::string name;
        int size;
        int movenum;
        int64_t visits;
        double rate;           // Black's playout rate of the best child
        int64_t value_count;   // value-network results of the best child
        double value_rate;     // their mean, Black's view
        int flags;
        bool resigns;
    };
    // The cases sit on either side of each limit. 90 visits are too few and 91 are enough. Move 27
    // is too early on 9x9 and 28 is not; on 19x19 the same holds for 120 and 121, which fits a
    // third of the 81 or 361 points. A rate of 0.15 counts as lost and 0.25 does not, but a value
    // mean of 0.3 holds back a resignation at 0.15.
    const std::vector<Case> cases = {
        {"lost, late, 91 visits", 9, 28, 91, 0.05, 0, 0.0, 0, true},
        {"exactly 90 visits", 9, 28, 90, 0.05, 0, 0.0, 0, false},
        {"too early on 9x9", 9, 27, 200, 0.05, 0, 0.0, 0, false},
        {"too early on 19x19", 19, 120, 200, 0.05, 0, 0.0, 0, false},
        {"late enough on 19x19", 19, 121, 200, 0.05, 0, 0.0, 0, true},
        {"resignation refused", 9, 28, 200, 0.05, 0, 0.0, MOVE_NO_RESIGN, false},
        {"0.15 without value results", 19, 121, 200, 0.15, 0, 0.0, 0, true},
        {"0.15 with a hopeful value mean", 19, 121, 200, 0.15, 10, 0.3, 0, false},
        {"0.15 with a hopeless value mean", 19, 121, 200, 0.15, 10, 0.1, 0, true},
        {"not lost", 9, 28, 200, 0.25, 0, 0.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState game = new_game(c.size, 7.5f);
        // The move number is set directly and no stones are played, so the board stays empty and
        // the point chosen below is free.
        game.movenum = c.movenum;
        const int move = game.vertex_at(2, 2);
        const auto visits = static_cast<double>(c.visits);
        const auto values = static_cast<double>(c.value_count);
        // The tree stores sums, so the rates are multiplied out: 0.05 over 91 visits gives 4.55
        // wins, and a value mean of 0.3 over 10 results gives a sum of 3. A count of 0 gives a sum
        // of 0.
        const Choice choice = pick(game,
                                   {{.move = move,
                                     .prior = 0.5f,
                                     .visits = c.visits,
                                     .black_wins = c.rate * visits,
                                     .value_count = c.value_count,
                                     .value_sum = c.value_rate * values}},
                                   c.flags);
        EXPECT_EQ(choice.move, c.resigns ? RESIGN : move);
        EXPECT_EQ(choice.log, c.resigns ? "Score looks bad. Resigning.\n" : "");
    }
}

TEST_F(PickMove, ResignationReadsTheRateOfTheMoveActuallyChosen) {
    // The best child is the pass, which is avoided; the alternative is unvisited and counts 1.0.
    GameState game = new_game(9, 7.5f);
    // Late enough to resign on 9x9. The pass, with 2 wins in 200 visits, has a rate of 0.01, so
    // reading its rate instead of that of e5 would end in a resignation.
    game.movenum = 40;
    const int e5 = point(game, "e5");
    const Choice choice = pick(game, {{.move = PASS, .prior = 0.5f, .visits = 200, .black_wins = 2},
                                      {.move = e5, .prior = 0.1f}},
                               MOVE_AVOID_PASS);
    EXPECT_EQ(choice.move, e5);
    EXPECT_EQ(choice.log, "Preferring not to pass.\n");
}

// ---- Early exits ----

class EarlyExit : public UCTTreeTest {
protected:
    void SetUp() override {
        UCTTreeTest::SetUp();
        Settings::quiet = false;
    }
};

TEST_F(EarlyExit, DecidesByConfidenceIntervalsAndExtremeRates) {
    struct Case {
        std::string name;
        std::vector<ChildSpec> children;  // Black to move, rates are Black's
        bool exits;
        // Only the beginning of the log is given, as figures may follow it. An empty text means
        // that nothing at all may be logged.
        std::string log_start;
    };
    const int a = 20;
    const int b = 30;
    // The overlapping pair has rates of 55% and 45%; the pair that lies apart has 97% and 45%. The
    // certain win is also at 97%, but against 90% and with a tenth of the visits, so there the
    // score is reported instead of the interval.
    const std::vector<Case> cases = {
        {"one visited child", {{.move = a, .visits = 10, .black_wins = 5}, {.move = b}}, true, ""},
        {"nothing visited", {{.move = a}, {.move = b}}, false, ""},
        {"intervals overlap",
         {{.move = a, .visits = 400, .black_wins = 220}, {.move = b, .visits = 300, .black_wins = 135}},
         false, ""},
        {"intervals apart",
         {{.move = a, .visits = 400, .black_wins = 388}, {.move = b, .visits = 300, .black_wins = 135}},
         true, "Allowing early exit: low: "},
        {"certain win",
         {{.move = a, .visits = 40, .black_wins = 38.8}, {.move = b, .visits = 30, .black_wins = 27}},
         true, "Allowing early exit: score: 97.0"},
        {"hopeless",
         {{.move = a, .visits = 40, .black_wins = 2}, {.move = b, .visits = 30, .black_wins = 1.5}},
         true, "Allowing early exit: score: 5.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState game = new_game(9, 7.5f);
        UCTTree tree(game);
        link_children(tree.get_root(), c.children);
        bool exits = false;
        const std::string log = captured_log([&] { exits = tree.allow_early_exit(); });
        EXPECT_EQ(exits, c.exits);
        EXPECT_EQ(log.substr(0, c.log_start.size()), c.log_start);
        // An empty prefix matches any log in the check above, so silence needs a check of its own.
        if (c.log_start.empty()) {
            EXPECT_EQ(log, "");
        }
    }
}

// No children are linked here, so the root is still as the constructor left it.
TEST_F(EarlyExit, NeverBeforeTheRootIsExpanded) {
    GameState game = new_game(9, 7.5f);
    UCTTree tree(game);
    EXPECT_FALSE(tree.allow_early_exit());
}

TEST_F(EarlyExit, TheVeryEarlyExitNeedsTheNetworks) {
    // A prior that would dominate, but the priors come from the prior model: no very-early exit.
    GameState game = new_game(9, 7.5f);
    UCTTree tree(game);
    // One prior is 90 times the other and neither child has a visit. The fixture has switched the
    // networks off, which alone must be enough for the answer to be no.
    link_children(tree.get_root(), {{.move = 20, .prior = 0.9f}, {.move = 30, .prior = 0.01f}});
    EXPECT_FALSE(tree.very_early_exit_possible());
}

}  // namespace
