// Sampling positions of game records into teams of candidate moves for the prior-model trainer.
//
// The calling thread reads the games a round at a time and makes every draw that decides which
// positions become teams, in the order of the games; the pool's threads then describe the round's
// positions (ownership playouts, maps, features) one position per thread at a time, each with
// ownership statistics of its own, and put every team in its place in the list.
#include "playout/TeamGathering.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

#include "board/HistoryState.h"
#include "board/Logging.h"
#include "board/RandomSource.h"
#include "gtp/Settings.h"
#include "playout/OwnershipStats.h"
#include "playout/Playout.h"
#include "search/ThreadPool.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"

namespace {

// Playouts whose ownership describes a sampled position to its features.
constexpr int OWNERSHIP_PLAYOUTS = 64;
// Games read per round, at most. A round's positions (some 75 a game) keep every thread busy to
// the round's last few positions; its game trees are held until the round ends, so a round also
// ends once they hold the round's cap (ROUND_POSITION_BYTES).
constexpr std::size_t GAMES_PER_ROUND = 32;

// One position in three is sampled.
bool samples(std::uint64_t draw) {
    return draw % 3 == 0;
}

// The seed of a position's playouts, from the draw that sampled it: its top 31 bits, never the
// clock-seeded -1. The playouts of a position then depend on the collection and the calling
// thread's generator alone, not on which thread describes it.
std::int32_t playout_seed(std::uint64_t draw) {
    return static_cast<std::int32_t>(draw >> 33);
}

// A position to describe: a sampled main-line position (one team), or the final position of a
// game that did not end by a pass (its pass team and the team of the reply, as drawn).
struct SampledPosition {
    const HistoryState* position = nullptr;
    int played = PASS;
    bool end_of_game = false;
    bool keep_pass = false;   // end of game: the pass team is kept
    bool keep_reply = false;  // end of game: the reply's team is kept
    std::size_t team = 0;     // its first team's number among the teams gathered, from 0
    std::int32_t seed = 0;
};

// What the progress line of a game reports, and the message of a move not found.
struct PlannedGame {
    int length = 0;
    std::size_t teams = 0;  // both running totals after the game
    long long candidates = 0;
    std::optional<int> missing_move;
};

// The games of one round and their positions; `teams` and `candidates` run on from round to round.
struct Round {
    std::vector<SampledPosition> positions;
    std::vector<PlannedGame> games;
    std::size_t teams = 0;
    long long candidates = 0;
};

void add_team(Round& round, std::size_t candidates) {
    round.teams++;
    round.candidates += static_cast<long long>(candidates);
}

// The node's move of that colour, or nothing when its text cannot be read (only in a record
// whose loading failed there).
std::optional<int> readable_move(const SgfNode& node, int color) {
    try {
        return node.move_for(color);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The two pass teams of a game that did not end by a pass: the pass in the final position and
// the pass that answers it, each kept with chance 1/3. Both see the ownership and the maps of
// the final position; with neither kept, the position is not described.
void plan_end_of_game(const HistoryState& position, RandomSource& random, Round& round) {
    if (position.get_passes() != 0) {
        return;
    }
    const std::uint64_t pass_draw = random.next();
    const std::uint64_t reply_draw = random.next();
    SampledPosition sampled;
    sampled.position = &position;
    sampled.end_of_game = true;
    sampled.keep_pass = samples(pass_draw);
    sampled.keep_reply = samples(reply_draw);
    sampled.team = round.teams;
    sampled.seed = playout_seed(pass_draw);
    if (sampled.keep_pass) {
        add_team(round, position.legal_moves(position.get_to_move()).size());
    }
    if (sampled.keep_reply) {
        HistoryState after_pass = position;
        after_pass.play_move(PASS);
        add_team(round, after_pass.legal_moves(after_pass.get_to_move()).size());
    }
    if (sampled.keep_pass || sampled.keep_reply) {
        round.positions.push_back(sampled);
    }
}

// The walk of one game's main line with its draws: which positions become teams, and where the
// game's sampling ends.
void plan_game(const SgfNode& root, bool fully_built, RandomSource& random, Round& round, PlannedGame& game) {
    if (!root.has_state()) {
        return;
    }
    const int length = root.main_line_length();
    const SgfNode* node = &root;
    for (int j = 0; j < length; j++) {
        const std::uint64_t draw = random.next();
        const SgfNode* child = node->get_child(0);
        if (child == nullptr || !child->has_state()) {
            return;  // past the last built node of a record that failed to load
        }
        if (samples(draw)) {
            const HistoryState& position = node->get_state();
            const std::optional<int> played = readable_move(*child, position.get_to_move());
            if (!played) {
                return;
            }
            if (*played == 0) {
                break;  // the next move is not of the side to move: the game ends here
            }
            const std::vector<int> moves = position.legal_moves(position.get_to_move());
            if (std::find(moves.begin(), moves.end(), *played) == moves.end()) {
                game.missing_move = *played;
                return;
            }
            round.positions.push_back(SampledPosition{&position, *played, false, false, false, round.teams,
                                                      playout_seed(draw)});
            add_team(round, moves.size());
        }
        node = child;
    }
    if (fully_built) {
        plan_end_of_game(node->get_state(), random, round);
    }
}

// The ownership, maps and teams of one sampled position, its teams moved to their places. The
// playouts run on the calling thread from the position's own seed; the thread's generator is
// given back as it was.
void describe(const SampledPosition& sampled, OwnershipStats& ownership, std::vector<TuneTeam>& teams) {
    const HistoryState& position = *sampled.position;
    ownership.reset();
    RandomSource& random = RandomSource::thread_instance();
    const RandomSource own_stream = random;
    random = RandomSource(sampled.seed);
    std::atomic<float> wins{0.0f};
    std::atomic<float> scores{0.0f};
    Playout::mc_owner_task(OWNERSHIP_PLAYOUTS, position, wins, scores, ownership);
    random = own_stream;

    const PriorMaps maps = position.prior_maps(ownership);
    if (!sampled.end_of_game) {
        teams[sampled.team] = make_team(position, maps, ownership, sampled.played);
        return;
    }
    std::size_t team = sampled.team;
    if (sampled.keep_pass) {
        teams[team++] = make_team(position, maps, ownership, PASS);
    }
    if (sampled.keep_reply) {
        // The features of the reply see the ownership and maps of the position before the pass.
        HistoryState after_pass = position;
        after_pass.play_move(PASS);
        teams[team] = make_team(after_pass, maps, ownership, PASS);
    }
}

// Every position of the round described by Settings::threads tasks, each taking the next
// position not yet taken, so that no thread waits while positions are left. Team number n goes
// to teams[first_team + n].
void describe_round(const Round& round, std::size_t first_team, std::vector<TuneTeam>& teams) {
    std::atomic<std::size_t> next{0};
    const int tasks = std::clamp(static_cast<int>(round.positions.size()), 1, std::max(Settings::threads, 1));
    TaskGroup group(Utils::thread_pool);
    for (int t = 0; t < tasks; t++) {
        group.add_task([&] {
            const auto ownership = std::make_unique<OwnershipStats>();
            for (std::size_t i = next.fetch_add(1); i < round.positions.size(); i = next.fetch_add(1)) {
                SampledPosition sampled = round.positions[i];
                sampled.team += first_team;
                describe(sampled, *ownership, teams);
            }
        });
    }
    group.wait_all();
}

}  // namespace

TuneTeam make_team(const HistoryState& position, const PriorMaps& maps, const OwnershipStats& ownership,
                   int played) {
    const std::vector<int> moves = position.legal_moves(position.get_to_move());
    TuneTeam team;
    team.winner = -1;
    team.candidates.reserve(moves.size());
    MoveFeatures features;
    for (std::size_t i = 0; i < moves.size(); i++) {
        features.gather(position, maps.influence, maps.territory, moves[i], ownership);
        team.candidates.push_back(TuneCandidate::from_features(features));
        if (moves[i] == played) {
            team.winner = static_cast<int>(i);
        }
    }
    return team;
}

GatherCounts gather_teams(const std::string& file_name, std::vector<TuneTeam>& teams) {
    return gather_game_texts(SgfReader::split_file(file_name, SgfReader::ALL_GAMES), teams);
}

GatherCounts gather_game_texts(const std::vector<std::string>& games, std::vector<TuneTeam>& teams,
                               std::size_t round_bytes) {
    GatherCounts counts;
    counts.games = static_cast<int>(games.size());
    log_printf("Total games in file: %d\n", counts.games);
    RandomSource& random = RandomSource::thread_instance();
    const std::size_t first_team = teams.size();
    Round round;
    for (std::size_t start = 0, end = 0; start < games.size(); start = end) {
        round.positions.clear();
        round.games.clear();
        std::deque<SgfNode> roots;  // the positions of the round live in their trees
        std::size_t held = 0;
        for (end = start; end < games.size() && end - start < GAMES_PER_ROUND && held < round_bytes;
             end++) {
            const std::size_t i = end;
            SgfNode& root = roots.emplace_back();
            bool fully_built = true;
            try {
                root.load_text(games[i]);
            } catch (const std::exception&) {
                fully_built = false;  // the game is used as far as it was built
            }
            // A text with no property and no node is no game record (a file that is not SGF at
            // all splits into one such text).
            if (!root.get_properties().empty() || root.child_count() > 0) {
                counts.usable_games++;
            }
            PlannedGame& game = round.games.emplace_back();
            plan_game(root, fully_built, random, round, game);
            game.length = root.main_line_length();
            game.teams = round.teams;
            game.candidates = round.candidates;
            held += root.position_bytes();
        }
        teams.resize(first_team + round.teams);
        describe_round(round, first_team, teams);
        for (std::size_t i = start; i < end; i++) {
            const PlannedGame& game = round.games[i - start];
            if (game.missing_move) {
                log_printf("Mainline move not found: %d\n", *game.missing_move);
            }
            log_printf("Game %d, %3d moves, %zu positions, %lld allpos\n", static_cast<int>(i) + 1, game.length,
                       game.teams, game.candidates);
        }
    }
    log_printf("Gathering pass done.\n");
    return counts;
}
