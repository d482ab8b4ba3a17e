// The reinforcement and supervised trainers of the playout weights.
#include "playout/PlayoutPolicyTrainer.h"

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "board/FileReplacement.h"
#include "board/Logging.h"
#include "board/RandomSource.h"
#include "playout/Playout.h"
#include "playout/PlayoutOptimizer.h"
#include "playout/PlayoutWeightFile.h"
#include "playout/PlayoutWeightGradient.h"
#include "playout/PlayoutWeights.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"

namespace {

// Trains the live playout weights from game collections, in one of two endless loops. The
// reinforcement loop draws a position from a random game, estimates Black's winning chance by
// playouts, and steps the weights by how far that misses the real result. The supervised loop
// records the candidates at each move of a batch of games and steps once per batch towards the
// moves played. Both gather into the shared playout_weight_gradient, which has to be empty before
// a new sum begins, and both save the weights at every report.
constexpr std::uint8_t BLACK_WON = 0;
constexpr std::uint8_t WHITE_WON = 1;

// Loads a game text; a game that fails part way is kept as far as it was built.
bool load_game(SgfNode& game, const std::string& text) {
    try {
        game.load_text(text);
        return true;
    } catch (const std::runtime_error&) {
        // The reinforcement trainer ignores this result and uses the part that was built; the
        // supervised one drops the game. Exceptions of other types pass through.
        return false;
    }
}

// Through a temporary file renamed into place: a run stopped while writing leaves the last
// complete file.
void save_live_weights(const std::string& file_name) {
    std::ostringstream text;
    write_playout_weights(text, playout_feature_weights, playout_pattern_weights);
    // A failed write is only logged, and training goes on.
    if (!replace_file_contents(file_name, text.str())) {
        log_printf("Could not write the weight file %s\n", file_name.c_str());
    }
}

std::vector<std::string> read_collection(const std::string& file_name) {
    std::vector<std::string> games = SgfReader::split_file(file_name, SgfReader::ALL_GAMES);
    log_printf("Total games in file: %d\n", static_cast<int>(games.size()));
    return games;
}

std::uint32_t game_count(const std::vector<std::string>& games) {
    return static_cast<std::uint32_t>(games.size());
}

}  // namespace

// Scales the top 16 bits of x to the range 0 to length - 1. With length 200, top bits of 32768
// give 100 and 65535 gives 199; a length of 0 gives 0.
int rltune_position_index(std::uint64_t x, int length) {
    const auto modulus = static_cast<std::uint64_t>(length) % 65536;
    return static_cast<int>(((x >> 48) * modulus) >> 16);
}

// Follows first children and stops at the first node without a state. The root itself is not
// counted, so a game without moves gives 0.
int built_line_length(const SgfNode& root) {
    int length = 0;
    for (const SgfNode* node = root.get_child(0); node != nullptr && node->has_state(); node = node->get_child(0)) {
        ++length;
    }
    return length;
}

// The list must not be empty, since step() draws from it, and the interval must not be 0, since it
// is used as a divisor.
RlTuner::RlTuner(std::vector<std::string> game_texts, int interval, std::string prefix)
    : games(std::move(game_texts)), report_interval(interval), file_prefix(std::move(prefix)) {}

// Returns false, with weights and counters untouched, when the drawn game has no known winner or
// no state. The random numbers are used up in either case.
bool RlTuner::step() {
    RandomSource& random = RandomSource::thread_instance();
    SgfNode game;
    load_game(game, games[random.next_below(game_count(games))]);

    // The index is drawn below the positions actually built, so a game cut short by an error
    // is used only as far as it goes.
    const std::uint8_t winner = game.get_winner();
    const int index = rltune_position_index(random.next(), built_line_length(game));
    if ((winner != BLACK_WON && winner != WHITE_WON) || !game.has_state()) {
        return false;
    }
    const FastState position = game.state_at(index);

    playout_weight_gradient.clear();
    const float z = winner == BLACK_WON ? 1.0f : 0.0f;

    float estimate = 0.0f;
    // This first round only measures the share of playouts Black wins. The second round records
    // its decisions and is compared with that share, so the estimate does not depend on the
    // playouts it judges.
    for (int i = 0; i < PLAYOUTS; ++i) {
        scratch = position;
        Playout playout;
        playout.play_to_end(scratch, false, true, nullptr);
        if (playout.score > 0.0f) {
            estimate += 1.0f / static_cast<float>(PLAYOUTS);
        }
    }
    for (int i = 0; i < PLAYOUTS; ++i) {
        scratch = position;
        // Emptied before each playout, so that its decisions are credited with its own result
        // only.
        decisions.clear();
        Playout playout;
        playout.play_to_end(scratch, false, true, &decisions);
        accumulate_rl_gradient(playout_weight_gradient, decisions, PLAYOUTS, estimate, playout.score > 0.0f);
    }
    decisions.clear();
    // When White won and no playout scored above 0, z and estimate are both 0: the weights stay
    // put, but the moments still move.
    update_playout_weights(z, estimate);

    ++positions_used;
    const float error = z - estimate;
    squared_error_sum += static_cast<double>(error * error);
    if (positions_used % report_interval == 0) {
        report();
    }
    return true;
}

void RlTuner::report() {
    const ClockStamp now;
    const std::int32_t centis = ClockStamp::centis_between(interval_start, now);
    // Set before the weights are saved, so the time spent writing counts towards the next
    // interval.
    interval_start = now;
    // Positions per second over the interval; an interval of 0 centiseconds gives infinity.
    const float rate = static_cast<float>(report_interval) * 100.0f / static_cast<float>(centis);
    log_printf("n=%d MSE MC=%1.4f ips=%f\n", positions_used, squared_error_sum / report_interval,
               static_cast<double>(rate));
    save_live_weights(file_prefix + std::to_string(positions_used) + ".txt");
    // The sum starts again here, so it holds exactly report_interval terms at the next report.
    squared_error_sum = 0.0;
}

// The interval counts games, not batches, and is tested only after a whole batch. With batches of
// 128 and an interval of 1000, the first report comes at 16000 games.
SlTuner::SlTuner(std::vector<std::string> game_texts, int batch_size, int interval, std::string prefix)
    : games(std::move(game_texts)), batch_games(batch_size), report_interval(interval), file_prefix(std::move(prefix)) {}

void SlTuner::batch() {
    RandomSource& random = RandomSource::thread_instance();
    for (int i = 0; i < batch_games; ++i) {
        record_game(games[random.next_below(game_count(games))]);
        // Games that fail to load are counted as well.
        ++drawn;
    }
    // A target of 1 and an estimate of 0 make d = 1, so the gradient is applied at full scale.
    update_playout_weights(1.0f, 0.0f);
    playout_weight_gradient.clear();
    std::cout << '.' << std::flush;
    if (drawn % report_interval == 0) {
        report();
    }
}

// Walks the main line and records one decision per move, comparing the candidates at a position
// with the move that follows it. The walk ends early when move_for gives 0 for the side to move;
// the decisions gathered up to there still count.
void SlTuner::record_game(const std::string& text) {
    SgfNode game;
    if (!load_game(game, text)) {
        return;
    }
    decisions.clear();
    const int length = game.main_line_length();
    const SgfNode* node = &game;
    for (int moves = 0; moves < length; ++moves) {
        const HistoryState& position = node->get_state();
        const int color = position.get_to_move();
        const SgfNode* child = node->get_child(0);
        if (child == nullptr) {
            break;
        }
        const int vertex = child->move_for(color);
        if (vertex == 0) {
            break;
        }
        // Recording clears the critical points and refills the candidate list, so it works on a
        // copy and leaves the game's own position alone.
        scratch = position;
        scratch.record_policy_candidates(color, decisions, vertex);
        node = child;
    }
    accumulate_sl_gradient(playout_weight_gradient, decisions, correct, total);
    decisions.clear();
}

void SlTuner::report() {
    // The division is in floating point, so an interval without decisions gives not-a-number
    // instead of a trap.
    const double accuracy = 100.0 * correct / total;
    std::cout << "\nPred: " << accuracy << "w" << std::flush;
    correct = 0;
    total = 0;
    save_live_weights(file_prefix + std::to_string(drawn) + ".txt");
}

// The load result is ignored because step() also uses games that break off part way.
bool has_game_with_known_winner(const std::vector<std::string>& games) {
    for (const std::string& text : games) {
        SgfNode game;
        load_game(game, text);
        if (game.get_winner() == BLACK_WON || game.get_winner() == WHITE_WON) {
            return true;
        }
    }
    return false;
}

// Only fully loaded games count, as record_game skips the others.
bool has_game_with_moves(const std::vector<std::string>& games) {
    for (const std::string& text : games) {
        SgfNode game;
        if (load_game(game, text) && game.main_line_length() > 0) {
            return true;
        }
    }
    return false;
}

void rltune(const std::string& file_name) {
    std::vector<std::string> games = read_collection(file_name);
    if (!has_game_with_known_winner(games)) {
        throw std::runtime_error("No game with a known winner in file");
    }
    // Done after the check, so a file without a usable game leaves the live weights as they were.
    reset_playout_weights();
    RlTuner tuner(std::move(games));
    for (;;) {
        // A false result needs no handling: the next call draws another game.
        tuner.step();
    }
}

void sltune(const std::string& file_name) {
    std::vector<std::string> games = read_collection(file_name);
    if (!has_game_with_moves(games)) {
        throw std::runtime_error("No game with moves in file");
    }
    reset_playout_weights();
    // batch() clears the gradient only after its update, so anything left from earlier training
    // would enter the first batch.
    playout_weight_gradient.clear();
    SlTuner tuner(std::move(games));
    for (;;) {
        tuner.batch();
    }
}
