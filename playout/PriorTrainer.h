// The minorization-maximization passes that fit the prior-model weights to the played moves of
// the gathered teams (a generalized Bradley-Terry model: a move's strength is its prior score).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playout/PriorWeights.h"
#include "playout/TuneTeam.h"

// The weight file of a pass: "r_fparam<pass>.txt".
std::string tune_weight_file_name(int pass);

// Writes the feature weights and the weights of the good patterns (in their order) in the
// prior weight file form, through a temporary file in the same directory renamed into place
// (replace_file_contents). False, with the reason through log_printf and no file left behind,
// when it cannot be written.
bool save_tune_weights(const std::string& file_name, const PriorWeights& weights,
                       const std::vector<std::int64_t>& good_patterns);

// One trainer over a fixed list of teams. It changes the weights of the object it was given;
// all arithmetic is in single precision, as the strengths are. Holds 8 bytes per candidate: its
// strength and the index of its pattern among the weighted ones.
class PriorTrainer {
public:
    // Preconditions (std::invalid_argument otherwise): weights.feature_weights holds
    // PRIOR_FEATURE_COUNT weights, every good pattern is a 24-bit key and every team's winner
    // indexes one of its candidates. The teams and weights must outlive the trainer.
    PriorTrainer(PriorWeights& weights, const std::vector<TuneTeam>& teams,
                 std::vector<std::int64_t> good_patterns);

    // The starting weights of a training: every feature weight 1.0, no pattern weight.
    static void reset_weights(PriorWeights& weights);

    // Step 1 of a pass: the strength of every candidate, in team and candidate order.
    void compute_strengths();
    // Step 2: one update per good pattern, in their order, from the strengths of the last
    // compute_strengths (not refreshed as pattern weights change). Prints a "PParm" line each.
    void pattern_phase();
    // Step 3: one update per feature bit in bit order, each with the strengths of the weights
    // as they are at that moment (this pass's pattern weights and the bits already updated).
    // Prints an "FParm" line each.
    void feature_phase();
    // A whole pass numbered `pass`: the three steps, "Pass %d done", and the weight file
    // tune_weight_file_name(pass) in `output_directory` (the working directory when empty).
    void run_pass(int pass);

    const std::vector<float>& strengths() const { return strength; }
    const std::vector<std::int64_t>& good_patterns() const { return good; }

    std::string output_directory;

private:
    // PriorWeights::score of the candidate numbered `index` in team and candidate order.
    float score(const TuneCandidate& candidate, std::size_t index) const;
    // The weight of a pattern slot (1.0 for none).
    float slot_weight_of(std::int32_t slot) const {
        return slot < 0 ? 1.0f : slot_weight[static_cast<std::size_t>(slot)];
    }

    PriorWeights& weights;
    const std::vector<TuneTeam>& teams;
    std::vector<std::int64_t> good;
    // The weighted patterns: the good ones first (slot q is good pattern q), then any other key
    // that `weights` held at the start. Their weights mirror weights.pattern_weights.
    std::vector<float> slot_weight;
    // Per candidate in team and candidate order: its pattern's slot, -1 for an unweighted key.
    std::vector<std::int32_t> candidate_slot;
    std::vector<float> strength;
};
