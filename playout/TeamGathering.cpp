// Sampling positions of game records into teams of candidate moves for the prior-model trainer.
#include "playout/TeamGathering.h"

#include <exception>
#include <optional>

#include "board/HistoryState.h"
#include "board/Logging.h"
#include "board/RandomSource.h"
#include "playout/OwnershipStats.h"
#include "playout/Playout.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"

namespace {

// Playouts whose ownership describes a sampled position to its features.
constexpr int OWNERSHIP_PLAYOUTS = 64;

// One position in three is sampled.
bool draw_sample(RandomSource& random) {
    return random.next() % 3 == 0;
}

// The ownership statistics of `position` from fresh playouts, then its two maps.
struct DescribedPosition {
    std::vector<int> influence;
    std::vector<int> territory;
};

DescribedPosition describe(const HistoryState& position) {
    OwnershipStats::get_instance().reset();
    Playout::mc_owner(position, OWNERSHIP_PLAYOUTS);
    return {position.influence_map(), position.territory_map()};
}

void append_team(TuneTeam&& team, std::vector<TuneTeam>& teams, long long& candidates) {
    candidates += static_cast<long long>(team.candidates.size());
    teams.push_back(std::move(team));
}

// The two pass teams of a game that did not end by a pass: the pass in the final position, and
// the pass that answers it. Each is kept with chance 1/3.
void gather_end_of_game(const HistoryState& position, std::vector<TuneTeam>& teams, long long& candidates) {
    if (position.get_passes() != 0) {
        return;
    }
    RandomSource& random = RandomSource::thread_instance();
    const DescribedPosition described = describe(position);
    TuneTeam first = make_team(position, described.influence, described.territory, PASS);
    if (draw_sample(random)) {
        append_team(std::move(first), teams, candidates);
    }
    // The features of the reply see the ownership and maps of the position before the pass.
    HistoryState after_pass = position;
    after_pass.play_move(PASS);
    TuneTeam second = make_team(after_pass, described.influence, described.territory, PASS);
    if (draw_sample(random)) {
        append_team(std::move(second), teams, candidates);
    }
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

}  // namespace

TuneTeam make_team(const HistoryState& position, const std::vector<int>& influence,
                   const std::vector<int>& territory, int played) {
    const std::vector<int> moves = position.legal_moves(position.get_to_move());
    TuneTeam team;
    team.winner = -1;
    team.candidates.reserve(moves.size());
    MoveFeatures features;
    for (std::size_t i = 0; i < moves.size(); i++) {
        features.gather(position, influence, territory, moves[i]);
        team.candidates.push_back(TuneCandidate::from_features(features));
        if (moves[i] == played) {
            team.winner = static_cast<int>(i);
        }
    }
    return team;
}

void gather_game_teams(const SgfNode& root, bool fully_built, std::vector<TuneTeam>& teams,
                       long long& candidates) {
    if (!root.has_state()) {
        return;
    }
    RandomSource& random = RandomSource::thread_instance();
    const int length = root.main_line_length();
    const SgfNode* node = &root;
    for (int j = 0; j < length; j++) {
        const bool sampled = draw_sample(random);
        const SgfNode* child = node->get_child(0);
        if (child == nullptr || !child->has_state()) {
            return;  // past the last built node of a record that failed to load
        }
        if (sampled) {
            const HistoryState& position = node->get_state();
            const std::optional<int> played = readable_move(*child, position.get_to_move());
            if (!played) {
                return;
            }
            if (*played == 0) {
                break;  // the next move is not of the side to move: the game ends here
            }
            const DescribedPosition described = describe(position);
            TuneTeam team = make_team(position, described.influence, described.territory, *played);
            if (team.winner < 0) {
                log_printf("Mainline move not found: %d\n", *played);
                return;
            }
            append_team(std::move(team), teams, candidates);
        }
        node = child;
    }
    if (fully_built) {
        gather_end_of_game(node->get_state(), teams, candidates);
    }
}

GatherCounts gather_teams(const std::string& file_name, std::vector<TuneTeam>& teams) {
    const std::vector<std::string> games = SgfReader::split_file(file_name, SgfReader::ALL_GAMES);
    GatherCounts counts;
    counts.games = static_cast<int>(games.size());
    log_printf("Total games in file: %d\n", counts.games);
    const std::size_t first_team = teams.size();
    long long candidates = 0;
    for (std::size_t i = 0; i < games.size(); i++) {
        SgfNode root;
        bool fully_built = true;
        try {
            root.load_text(games[i]);
        } catch (const std::exception&) {
            fully_built = false;  // the game is used as far as it was built
        }
        // A text with no property and no node is no game record (a file that is not SGF at all
        // splits into one such text).
        if (!root.get_properties().empty() || root.child_count() > 0) {
            counts.usable_games++;
        }
        gather_game_teams(root, fully_built, teams, candidates);
        log_printf("Game %d, %3d moves, %zu positions, %lld allpos\n", static_cast<int>(i) + 1,
                   root.main_line_length(), teams.size() - first_team, candidates);
    }
    log_printf("Gathering pass done.\n");
    return counts;
}
