// Which pattern keys the prior-model trainer gives weights, and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playout/GoodPatterns.h"
#include "tests/board/BoardFixtures.h"

namespace {

// One team per entry of keys, all its candidates with that key; the winner is irrelevant here.
std::vector<TuneTeam> teams_of(const std::vector<std::pair<std::uint32_t, int>>& keys) {
    std::vector<TuneTeam> teams;
    for (const auto& [key, count] : keys) {
        TuneTeam team;
        TuneCandidate candidate;
        candidate.pattern_key = key;
        team.candidates.assign(static_cast<std::size_t>(count), candidate);
        teams.push_back(team);
    }
    return teams;
}

}  // namespace

TEST(GoodPatterns, MostCountedFirstThenAscendingKeysDownToTheThreshold) {
    // Counts: key 10 three times (in two teams), 7 three times, 2 four, 5 twice, 900 once.
    const std::vector<TuneTeam> teams = teams_of({{10, 2}, {7, 3}, {5, 2}, {10, 1}, {2, 4}, {900, 1}});
    std::vector<std::int64_t> good;
    const std::string log = captured_log([&] { good = choose_good_patterns(teams, 3); });
    // A key counted exactly the threshold is good; 5 (2) and 900 (1) are not.
    EXPECT_EQ(good, (std::vector<std::int64_t>{2, 7, 10}));
    EXPECT_EQ(log, "Good patterns: 3 (original: 5)\n");
}

TEST(GoodPatterns, TheDefaultThresholdIsFiveThousand) {
    const std::vector<TuneTeam> teams = teams_of({{4, 4999}, {8, 5000}, {3, 6000}});
    std::vector<std::int64_t> good;
    const std::string log = captured_log([&] { good = choose_good_patterns(teams); });
    EXPECT_EQ(good, (std::vector<std::int64_t>{3, 8}));
    EXPECT_EQ(log, "Good patterns: 2 (original: 3)\n");
}

TEST(GoodPatterns, NoTeamsGiveNoPatterns) {
    std::vector<std::int64_t> good{1};
    const std::string log = captured_log([&] { good = choose_good_patterns({}, 1); });
    EXPECT_TRUE(good.empty());
    EXPECT_EQ(log, "Good patterns: 0 (original: 0)\n");
}
