#include "network/NetTuner.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "board/Logging.h"
#include "network/FinalOwnership.h"
#include "network/TrainingRecords.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"

namespace {

// A uniform draw from 0 to bound - 1 out of the process-wide rand(), whose 15-bit values are
// combined until they cover the range and redrawn where a remainder would bias the result.
unsigned draw_below(unsigned bound) {
    // bound must be at least 1, as both divisions below need it. With bound 1 the range stays 0
    // and the result is 0 without a call to rand().
    const std::uint64_t top = bound - 1;
    while (true) {
        std::uint64_t value = 0;
        std::uint64_t range = 0;
        while (range < top) {
            value = value * 32768 + static_cast<std::uint64_t>(std::rand() & 32767);
            range = range * 32768 + 32767;
        }
        // Only an incomplete last block is redrawn. For bound 10 one draw has range 32767, and its
        // last block, 32760 to 32767, lacks the remainders 8 and 9, so those eight values are
        // drawn again.
        if (value / bound < range / bound || range % bound == top) {
            return static_cast<unsigned>(value % bound);
        }
    }
}

void shuffle(std::vector<std::string>& games) {
    for (std::size_t i = 1; i < games.size(); i++) {
        // The draw includes i itself, so a game may stay in place; leaving i out would make some
        // orders impossible.
        const std::size_t j = draw_below(static_cast<unsigned>(i + 1));
        if (j != i) {
            std::swap(games[i], games[j]);
        }
    }
}

// Which of a game's first `candidates` positions give value records: `wanted` of them drawn
// without repetition, or all when there are no more.
std::vector<bool> value_choice(int candidates, unsigned wanted) {
    std::vector<bool> chosen(static_cast<std::size_t>(std::max(candidates, 0)), false);
    // Games with fewer than two moves arrive with a negative count, which the unsigned cast below
    // would turn into a huge one.
    if (candidates <= 0) {
        return chosen;
    }
    if (wanted >= static_cast<unsigned>(candidates)) {
        chosen.assign(chosen.size(), true);
        return chosen;
    }
    std::vector<int> order(chosen.size());
    for (int i = 0; i < candidates; i++) {
        order[i] = i;
    }
    for (unsigned k = 0; k < wanted; k++) {
        // The entries before k are already drawn, so j comes from k onwards and no position is
        // chosen twice.
        const unsigned j = k + draw_below(static_cast<unsigned>(candidates) - k);
        std::swap(order[k], order[j]);
        chosen[order[k]] = true;
    }
    return chosen;
}

// The files of one kind of set (training or testing).
struct RecordFiles {
    RecordFiles(const char* policy_name, const char* value_name)
        : policy(policy_name, TrainingRecordKind::POLICY), value(value_name, TrainingRecordKind::VALUE) {}
    bool good() const { return policy.good() && value.good(); }

    TrainingRecordWriter policy;
    TrainingRecordWriter value;
    // Added up by gather_training_data from walk_game's results; a position that gives both a
    // policy and a value record counts once.
    std::uint64_t positions = 0;
};

// What one game gives: where its positions go.
struct GamePlan {
    RecordFiles* files = nullptr;
    bool policy = false;
    unsigned value_positions = 0;
    int ownership_playouts = FINAL_OWNERSHIP_PLAYOUTS;
};

// Walks the main line of one loaded game and writes its records; returns the positions recorded.
std::uint64_t walk_game(const SgfNode& root, const GamePlan& plan) {
    const int length = root.main_line_length();
    const std::vector<int> moves = root.main_line_moves();
    // Positions with two following moves are the only candidates.
    const std::vector<bool> value_wanted = value_choice(static_cast<int>(moves.size()) - 2, plan.value_positions);
    const int winner = root.get_winner();
    // Read when the game's first value record is written, and only then: it costs a game's
    // worth of playouts.
    std::optional<FinalOwnership> ownership;
    std::uint64_t recorded = 0;
    const SgfNode* node = &root;
    NetworkPlanes planes;
    for (int t = 0; t < length; t++) {
        if (!node->has_state()) {
            break;
        }
        const HistoryState& state = node->get_state();
        if (state.get_board_size() != NETWORK_BOARD_SIZE) {
            break;
        }
        const int color = state.get_to_move();
        const SgfNode* child = node->get_child(0);
        if (child == nullptr || !child->has_state()) {
            break;
        }
        int move = 0;
        try {
            move = child->move_for(color);
        } catch (const std::runtime_error&) {
            break;  // a move text that cannot be read ends the game's walk, not the pass
        }
        if (move == 0) {
            break;
        }
        const std::vector<int> legal = state.legal_moves(color);
        const bool found = std::find(legal.begin(), legal.end(), move) != legal.end();
        if (t + 2 >= static_cast<int>(moves.size()) || moves[t + 1] == PASS || moves[t + 2] == PASS) {
            break;
        }
        if (move != PASS && !found) {
            log_printf("Mainline move not found: %d\n", move);
            break;
        }
        if (move != PASS) {
            const bool policy = plan.policy;
            const bool value = t < static_cast<int>(value_wanted.size()) && value_wanted[t];
            if (policy) {
                planes.clear();
                Network::gather_policy_planes(state, planes, nullptr);
                plan.files->policy.add_policy(planes, point_index(move), point_index(moves[t + 1]),
                                              point_index(moves[t + 2]));
            }
            if (value) {
                planes.clear();
                Network::gather_value_planes(state, planes);
                if (!ownership) {
                    ownership = final_ownership(root.state_at(length - 1), plan.ownership_playouts);
                }
                plan.files->value.add_value(planes, t, winner == color, point_index(move), ownership->bytes_for(color));
            }
            if (policy || value) {
                recorded++;
            }
        }
        node = child;
    }
    return recorded;
}

// Commits both files of a set; the records count only when their file is in place.
void finish(RecordFiles& files, NetGatheringCounts& counts, std::uint64_t& positions) {
    // Both files are finished before either result is used, so a failure of the first does not
    // skip the second.
    const bool policy = files.policy.finish();
    const bool value = files.value.finish();
    counts.policy_records += policy ? files.policy.count() : 0;
    counts.value_records += value ? files.value.count() : 0;
    positions = policy && value ? files.positions : 0;
}

}  // namespace

void NetTuner::tune(const std::string& file_name, const NetSampling& sampling) {
    gather_training_data(file_name, sampling);
}

NetGatheringCounts NetTuner::gather_training_data(const std::string& file_name, const NetSampling& sampling) {
    // Splitting comes before any record file is opened; an exception from it goes through tune to
    // gtp_nettune, which answers with a failure.
    std::vector<std::string> games = SgfReader::split_file(file_name, SgfReader::ALL_GAMES);
    log_printf("Total games in file: %d\n", static_cast<int>(games.size()));
    log_printf("Shuffling...\n");
    shuffle(games);

    RecordFiles training(POLICY_TRAINING_FILE, VALUE_TRAINING_FILE);
    std::optional<RecordFiles> testing;
    if (sampling.test_games > 0) {
        testing.emplace(POLICY_TESTING_FILE, VALUE_TESTING_FILE);
    }
    bool writable = training.good() && (!testing || testing->good());

    std::uint64_t total = 0;
    std::uint64_t since_report = 0;
    for (std::size_t g = 0; g < games.size() && writable; g++) {
        {
            // The tree is freed at the end of this inner block, so only one loaded game is held at
            // a time.
            auto root = std::make_unique<SgfNode>();
            try {
                root->load_text(games[g]);
            } catch (const std::exception&) {
                // The game is used as far as it was loaded.
            }
            const std::uint8_t winner = root->get_winner();
            if (root->has_state() && root->get_state().get_handicap() == 0 && winner <= 1
                && root->main_line_length() > 0) {
                GamePlan plan;
                // Skipped games use up their index too. With 100 test games and 1000 policy games,
                // g = 0 to 99 go to testing, 100 to 1099 give policy and value records, and later
                // ones value records only. The test also implies test_games > 0, so testing holds
                // a value when it is dereferenced.
                if (g < sampling.test_games) {
                    plan = {&*testing, true, UINT_MAX, sampling.ownership_playouts};
                } else {
                    const std::size_t rank = g - sampling.test_games;
                    plan = {&training, rank < sampling.policy_games, sampling.value_positions,
                            sampling.ownership_playouts};
                }
                const std::uint64_t recorded = walk_game(*root, plan);
                plan.files->positions += recorded;
                total += recorded;
                since_report += recorded;
            }
        }
        writable = training.good() && (!testing || testing->good());
        if ((g + 1) % 100 == 0) {
            log_printf("Game %d, %d new positions, %d total\n", static_cast<int>(g + 1),
                       static_cast<int>(since_report), static_cast<int>(total));
            since_report = 0;
        }
    }

    NetGatheringCounts counts;
    if (writable) {
        finish(training, counts, counts.training_positions);
        if (testing) {
            finish(*testing, counts, counts.testing_positions);
        }
    } else {
        // The files are left unfinished, so their temporary files are removed.
        log_printf("Gathering stopped: a record file could not be written.\n");
    }
    std::cout << counts.training_positions << " training positions." << std::endl;
    std::cout << counts.testing_positions << " testing positions." << std::endl;
    log_printf("Gathering pass done.\n");
    return counts;
}
