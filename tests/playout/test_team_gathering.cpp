// Sampling game records into the prior-model trainer's teams: which positions become teams, the
// played move as the winner, the pass teams at the end of a game, and the records it stops on.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/HistoryState.h"
#include "board/RandomSource.h"
#include "gtp/Settings.h"
#include "playout/MoveFeatures.h"
#include "playout/OwnershipStats.h"
#include "playout/Playout.h"
#include "playout/TeamGathering.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"
#include "tests/sgf/SampleCollection.h"
#include "tests/tactics/AllocationFailure.h"

namespace {

constexpr int PASS_AFTER_NO_PASS = prior_feature::PASS_MOVE;
constexpr int PASS_AFTER_A_PASS = prior_feature::PASS_MOVE + 1;

std::filesystem::path write_collection(const std::string& name, const std::string& text) {
    const auto dir = std::filesystem::temp_directory_path() / "vantok_team_gathering";
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// The first seed from 1 on whose generator draws the given samples (a draw samples when its
// remainder modulo 3 is 0), in that order.
std::int32_t seed_drawing(const std::vector<bool>& samples) {
    for (std::int32_t seed = 1;; seed++) {
        RandomSource random(seed);
        bool matches = true;
        for (bool sampled : samples) {
            matches = matches && ((random.next() % 3 == 0) == sampled);
        }
        if (matches) {
            return seed;
        }
    }
}

// How a team's played move shows: "move" for a point, "pass0" / "pass1" for a pass after no pass
// or after one (the pass candidate's own feature bit).
std::string winner_kind(const TuneTeam& team) {
    const TuneCandidate& winner = team.candidates.at(static_cast<std::size_t>(team.winner));
    if (winner.pattern_key != static_cast<std::uint32_t>(MoveFeatures::PASS_KEY)) {
        return "move";
    }
    EXPECT_EQ(team.winner + 1, static_cast<int>(team.candidates.size())) << "the pass is the last candidate";
    return winner.has_bit(PASS_AFTER_A_PASS) ? "pass1" : winner.has_bit(PASS_AFTER_NO_PASS) ? "pass0" : "pass?";
}

struct GatherCase {
    std::string name;
    std::string record;
    std::vector<bool> samples;  // every draw the gathering makes, in order
    std::vector<std::string> teams;
    std::string message;  // a line the log must hold ("" for none)
};

}  // namespace

TEST(TeamGathering, SamplesByTheThreadsDrawsAndStopsWhereTheRecordDoes) {
    ensure_playout_settings();
    const GatherCase cases[] = {
        // A game without moves: only the end-of-game check, on the root.
        {"no moves, first pass kept", "(;SZ[9])", {true, false}, {"pass0"}, ""},
        {"no moves, reply kept", "(;SZ[9])", {false, true}, {"pass1"}, ""},
        {"no moves, both kept", "(;SZ[9])", {true, true}, {"pass0", "pass1"}, ""},
        {"no moves, none kept", "(;SZ[9])", {false, false}, {}, ""},
        // A game that ends by a pass has no end-of-game teams (no draws for them either).
        {"ends by a pass", "(;SZ[9];B[ee];W[])", {true, true}, {"move", "pass0"}, ""},
        {"ends by a pass, unsampled", "(;SZ[9];B[ee];W[])", {false, false}, {}, ""},
        // Black's a9 between white b9 and a8 is a suicide: the rest of the game is dropped.
        {"suicide", "(;SZ[9];B[ee];W[ba];B[ge];W[ab];B[aa])", {true, false, false, false, true}, {"move"},
         "Mainline move not found: 100\n"},
        // The second move is black's again: sampled there, the walk ends and the game's end is
        // checked on that node; not sampled, the walk goes past it to the last node.
        {"colour out of turn, sampled", "(;SZ[9];B[ee];B[ff])", {false, true, true, true}, {"pass0", "pass1"}, ""},
        {"colour out of turn, passed", "(;SZ[9];B[ee];B[ff])", {false, false, true, false}, {"pass0"}, ""},
        // White on black's stone fails the loading; the game is used as far as it was built.
        {"failed load, move sampled", "(;SZ[9];B[ee];W[ee];B[cc])", {true, true}, {"move"},
         "Mainline move not found: 60\n"},
        {"failed load, walk runs out", "(;SZ[9];B[ee];W[ee];B[cc])", {true, false, true}, {"move"}, ""},
    };
    for (const GatherCase& c : cases) {
        const auto file = write_collection("case.sgf", c.record);
        const std::int32_t seed = seed_drawing(c.samples);
        RandomSource::thread_instance() = RandomSource(seed);
        std::vector<TuneTeam> teams;
        GatherCounts counts;
        const std::string log = captured_log([&] { counts = gather_teams(file.string(), teams); });
        EXPECT_EQ(counts.games, 1) << c.name;
        EXPECT_EQ(counts.usable_games, 1) << c.name;
        std::vector<std::string> kinds;
        for (const TuneTeam& team : teams) {
            kinds.push_back(winner_kind(team));
            EXPECT_EQ(team.candidates.size(), team.candidates.capacity()) << c.name << ": no slack kept";
        }
        EXPECT_EQ(kinds, c.teams) << c.name;
        // Exactly the listed draws were made.
        RandomSource expected(seed);
        for (std::size_t i = 0; i < c.samples.size(); i++) {
            expected.next();
        }
        EXPECT_EQ(RandomSource::thread_instance().next(), expected.next()) << c.name;
        if (!c.message.empty()) {
            EXPECT_NE(log.find(c.message), std::string::npos) << c.name << "\n" << log;
        } else {
            EXPECT_EQ(log.find("Mainline move not found"), std::string::npos) << c.name << "\n" << log;
        }
        EXPECT_EQ(log.find("Total games in file: 1\n"), 0u) << c.name << "\n" << log;
        EXPECT_NE(log.find("Gathering pass done.\n"), std::string::npos) << c.name;
    }
}

TEST(TeamGathering, ReportsEachGameWithTheRunningTotals) {
    ensure_playout_settings();
    // Two games of two moves on 9x9 with every position sampled: 82 then 81 legal moves.
    const auto file = write_collection("two.sgf", "(;SZ[9];B[ee];W[])(;SZ[9];B[aa];W[])");
    RandomSource::thread_instance() = RandomSource(seed_drawing({true, true, true, true}));
    std::vector<TuneTeam> teams;
    const std::string log = captured_log([&] { gather_teams(file.string(), teams); });
    EXPECT_NE(log.find("Game 1,   2 moves, 2 positions, 163 allpos\nGame 2,   2 moves, 4 positions, 326 allpos\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(teams.size(), 4u);
}

TEST(TeamGathering, ATextThatIsNoRecordCountsAsNoUsableGame) {
    ensure_playout_settings();
    const auto file = write_collection("plain.txt", "this is not a game record\n");
    std::vector<TuneTeam> teams;
    GatherCounts counts;
    captured_log([&] { counts = gather_teams(file.string(), teams); });
    EXPECT_EQ(counts.usable_games, 0);
    EXPECT_THROW(gather_teams((file.parent_path() / "absent.sgf").string(), teams), std::runtime_error);
}

TEST(TeamGathering, TeamsOfRealGamesHaveThePlayedMoveAsWinner) {
    SKIP_WITHOUT_SAMPLE_COLLECTION();
    ensure_playout_settings();
    const std::string collection = sample_collection();
    // Games 1 and 4 end by resignation, game 2 is counted to the end (a pass or not).
    const std::vector<std::string> games = SgfReader::split_file(collection, 3);
    ASSERT_GE(games.size(), 4u);
    std::string text;
    for (std::size_t i : {0u, 1u, 3u}) {
        text += "(;" + games[i] + "\n";
    }
    const auto file = write_collection("real.sgf", text);
    constexpr std::int32_t SEED = 2024;
    RandomSource::thread_instance() = RandomSource(SEED);
    std::vector<TuneTeam> teams;
    captured_log([&] { gather_teams(file.string(), teams); });

    // The same walk by hand with the same draws.
    RandomSource draws(SEED);
    std::size_t next = 0;
    int pass_teams = 0;
    const std::vector<int> no_map(MAX_SQUARES, 0);
    for (const std::string& game : SgfReader::split_file(file.string(), SgfReader::ALL_GAMES)) {
        SgfNode root;
        root.load_text(game);
        const SgfNode* node = &root;
        for (int j = 0; j < root.main_line_length(); j++) {
            const SgfNode* child = node->get_child(0);
            if (draws.next() % 3 == 0) {
                const HistoryState& position = node->get_state();
                const int played = child->move_for(position.get_to_move());
                ASSERT_NE(played, 0);
                const std::vector<int> legal = position.legal_moves(position.get_to_move());
                ASSERT_LT(next, teams.size());
                const TuneTeam& team = teams[next++];
                ASSERT_EQ(team.candidates.size(), legal.size()) << "move " << j;
                ASSERT_GE(team.winner, 0);
                EXPECT_EQ(legal[static_cast<std::size_t>(team.winner)], played) << "move " << j;
                MoveFeatures features;
                features.gather(position, no_map, no_map, played);
                EXPECT_EQ(team.candidates[static_cast<std::size_t>(team.winner)].pattern_key,
                          static_cast<std::uint32_t>(features.pattern_key))
                    << "move " << j;
            }
            node = child;
        }
        if (node->get_state().get_passes() == 0) {
            HistoryState position = node->get_state();
            for (int reply = 0; reply < 2; reply++) {
                if (draws.next() % 3 == 0) {
                    ASSERT_LT(next, teams.size());
                    const TuneTeam& team = teams[next++];
                    EXPECT_EQ(team.candidates.size(), position.legal_moves(position.get_to_move()).size());
                    EXPECT_EQ(winner_kind(team), reply == 0 ? "pass0" : "pass1");
                    pass_teams++;
                }
                position.play_move(PASS);
            }
        }
    }
    EXPECT_EQ(next, teams.size());
    EXPECT_GT(pass_teams, 0) << "the seed should keep some end-of-game team";
}

namespace {

// The teams of a collection gathered the plain way, on this thread: every sampled position in
// turn with the process-wide ownership statistics, its 64 playouts seeded from the draw that
// sampled it, the two maps made one after the other and the features of each legal move
// gathered on their own.
std::vector<TuneTeam> teams_one_position_at_a_time(const std::string& file, std::int32_t seed) {
    RandomSource draws(seed);
    std::vector<TuneTeam> teams;
    OwnershipStats& ownership = OwnershipStats::get_instance();
    const auto describe = [&](const HistoryState& position, std::uint64_t draw) {
        ownership.reset();
        RandomSource::thread_instance() = RandomSource(static_cast<std::int32_t>(draw >> 33));
        std::atomic<float> wins{0.0f};
        std::atomic<float> scores{0.0f};
        Playout::mc_owner_task(64, position, wins, scores);
        return std::pair{position.influence_map(), position.territory_map()};
    };
    const auto team_of = [](const HistoryState& position, const std::vector<int>& influence,
                            const std::vector<int>& territory, int played) {
        TuneTeam team;
        team.winner = -1;
        const std::vector<int> moves = position.legal_moves(position.get_to_move());
        for (std::size_t i = 0; i < moves.size(); i++) {
            MoveFeatures features;
            features.gather(position, influence, territory, moves[i]);
            team.candidates.push_back(TuneCandidate::from_features(features));
            team.winner = moves[i] == played ? static_cast<int>(i) : team.winner;
        }
        return team;
    };
    for (const std::string& game : SgfReader::split_file(file, SgfReader::ALL_GAMES)) {
        SgfNode root;
        root.load_text(game);
        const SgfNode* node = &root;
        for (int j = 0; j < root.main_line_length(); j++) {
            const SgfNode* child = node->get_child(0);
            const std::uint64_t draw = draws.next();
            if (draw % 3 == 0) {
                const HistoryState& position = node->get_state();
                const auto [influence, territory] = describe(position, draw);
                teams.push_back(team_of(position, influence, territory, child->move_for(position.get_to_move())));
            }
            node = child;
        }
        if (node->get_state().get_passes() == 0) {
            const std::uint64_t pass_draw = draws.next();
            const std::uint64_t reply_draw = draws.next();
            if (pass_draw % 3 == 0 || reply_draw % 3 == 0) {
                HistoryState position = node->get_state();
                const auto [influence, territory] = describe(position, pass_draw);
                if (pass_draw % 3 == 0) {
                    teams.push_back(team_of(position, influence, territory, PASS));
                }
                position.play_move(PASS);
                if (reply_draw % 3 == 0) {
                    teams.push_back(team_of(position, influence, territory, PASS));
                }
            }
        }
    }
    return teams;
}

void expect_same_teams(const std::vector<TuneTeam>& actual, const std::vector<TuneTeam>& expected,
                       const std::string& label) {
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t t = 0; t < actual.size(); t++) {
        EXPECT_EQ(actual[t].winner, expected[t].winner) << label << ", team " << t;
        ASSERT_EQ(actual[t].candidates.size(), expected[t].candidates.size()) << label << ", team " << t;
        for (std::size_t c = 0; c < actual[t].candidates.size(); c++) {
            const TuneCandidate& a = actual[t].candidates[c];
            const TuneCandidate& e = expected[t].candidates[c];
            ASSERT_TRUE(a.bits == e.bits && a.pattern_key == e.pattern_key)
                << label << ", team " << t << ", candidate " << c;
        }
    }
}

}  // namespace

TEST(TeamGathering, TeamsAreThoseOfOnePositionAtATimeWhateverTheThreadCount) {
    SKIP_WITHOUT_SAMPLE_COLLECTION();
    ensure_playout_settings();
    // Two 9x9 games that end by resignation (so with end-of-game teams) and the shortest 19x19
    // game among the first of the sample collection.
    std::string text = "(;SZ[9]KM[7];B[ee];W[cc];B[gc];W[ge];B[cg];W[eg];B[dd];W[dc];B[ed];W[gg];B[hf];W[fh])"
                       "(;SZ[9]KM[7];B[cc];W[gg];B[cg];W[gc];B[ee];W[ec];B[ce];W[eg];B[dh];W[hd];B[fe])";
    const std::string collection = sample_collection();
    std::string shortest;
    int shortest_length = 1 << 30;
    for (const std::string& game : SgfReader::split_file(collection, 20)) {
        SgfNode root;
        root.load_text(game);
        if (root.main_line_length() < shortest_length) {
            shortest_length = root.main_line_length();
            shortest = game;
        }
    }
    text += "(;" + shortest + "\n";
    const auto file = write_collection("threads.sgf", text);
    constexpr std::int32_t SEED = 77;
    const std::vector<TuneTeam> expected = teams_one_position_at_a_time(file.string(), SEED);

    const int threads = Settings::threads;
    for (int count : {1, 3}) {
        Settings::threads = count;
        RandomSource::thread_instance() = RandomSource(SEED);
        std::vector<TuneTeam> teams;
        captured_log([&] { gather_teams(file.string(), teams); });
        expect_same_teams(teams, expected, std::to_string(count) + " threads");
    }
    Settings::threads = threads;

    // The comparison covers what the playouts decide: some candidates are mostly owned by the
    // side to move, and both kinds of end-of-game team are there.
    int owned = 0;
    int pass_teams = 0;
    for (const TuneTeam& team : expected) {
        for (const TuneCandidate& candidate : team.candidates) {
            owned += candidate.has_bit(prior_feature::OWN_SHARE + 9);
        }
        pass_teams += winner_kind(team) != "move";
    }
    EXPECT_GT(owned, 0);
    EXPECT_GE(pass_teams, 2);
}

// A round's trees hold their positions until the round is described: records that hold much end
// the round early, so what the gathering holds follows the round's cap and not the number of
// games. The teams are the same wherever the rounds end.
TEST(TeamGathering, RecordsThatHoldMuchEndTheRoundEarly) {
    ensure_playout_settings();
    // Mostly nodes without a move: each holds a position, and the walk stops at the first.
    std::string collection;
    for (int i = 0; i < 16; i++) {
        collection += "(;SZ[9];B[ee];W[cc]" + std::string(300, ';') + ")\n";
    }
    std::istringstream input(collection);
    const std::vector<std::string> games = SgfReader::split_games(input, SgfReader::ALL_GAMES);
    ASSERT_EQ(games.size(), 16u);
    SgfNode one;
    one.load_text(games[0]);
    const std::size_t tree = one.position_bytes();
    EXPECT_GT(tree, 300 * sizeof(HistoryState));

    constexpr std::int32_t SEED = 5;
    RandomSource::thread_instance() = RandomSource(SEED);
    std::vector<TuneTeam> expected;
    captured_log([&] { gather_game_texts(games, expected); });
    RandomSource::thread_instance() = RandomSource(SEED);
    std::vector<TuneTeam> teams;
    AllocationFailure::restart_peak();
    const long before = AllocationFailure::live_bytes();
    captured_log([&] { gather_game_texts(games, teams, 2 * tree); });
    const long held = AllocationFailure::peak_bytes() - before;
    EXPECT_LT(held, static_cast<long>(5 * tree)) << "at most a round of two trees at a time";
    expect_same_teams(teams, expected, "rounds of two games");
}
