// The minorization-maximization updates of the prior-model weights and the weight file of a pass.
#include "playout/PriorTrainer.h"

#include <bit>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "board/FileReplacement.h"
#include "board/Logging.h"
#include "playout/PriorWeightFile.h"

namespace {

// Fits pattern and feature weights to teams of candidates of which one won, where a candidate's
// strength is the product of its pattern's weight and the weights of its set bits. The constructor
// gives each weighted pattern a slot and notes the slot of every candidate in one flat order over
// all teams, which the strengths share. A pass computes the strengths, updates the patterns, then
// the features, and saves the result. Each update divides a weight's wins by the sum, over the
// teams, of what its carriers would weigh without it relative to the team's total.
constexpr std::int64_t KEY_LIMIT = std::int64_t{1} << 24;

// The terms of one virtual win and one virtual loss against an opponent of strength 1 keep every
// weight finite and positive, also for a pattern or bit that never wins.
float virtual_loss(float weight) {
    // Each of the two virtual games contributes 1 / (weight + 1), so weight 1 gives 1 and weight 3
    // gives 0.5. The virtual win itself is the 1 at which the win counters start.
    return 2.0f / (weight + 1.0f);
}

}  // namespace

std::string tune_weight_file_name(int pass) {
    return "r_fparam" + std::to_string(pass) + ".txt";
}

// Writes the patterns in the order of good_patterns, with 1.0 for a key that has no weight yet;
// patterns outside that list are left out of the file.
bool save_tune_weights(const std::string& file_name, const PriorWeights& weights,
                       const std::vector<std::int64_t>& good_patterns) {
    std::vector<float> pattern_weights;
    pattern_weights.reserve(good_patterns.size());
    for (std::int64_t key : good_patterns) {
        const auto found = weights.pattern_weights.find(key);
        pattern_weights.push_back(found == weights.pattern_weights.end() ? 1.0f : found->second);
    }
    std::ostringstream text;
    write_prior_weights(text, weights.feature_weights, good_patterns, pattern_weights);
    return replace_file_contents(file_name, text.str());
}

PriorTrainer::PriorTrainer(PriorWeights& weights_, const std::vector<TuneTeam>& teams_,
                           std::vector<std::int64_t> good_patterns)
    : weights(weights_), teams(teams_), good(std::move(good_patterns)) {
    if (weights.feature_weights.size() != static_cast<std::size_t>(PRIOR_FEATURE_COUNT)) {
        throw std::invalid_argument("the trainer needs one weight per feature bit");
    }
    std::unordered_map<std::int64_t, std::int32_t> slot_of;
    for (std::int64_t key : good) {
        // A key packs twelve points of two bits each, hence the limit of 24 bits.
        if (key < 0 || key >= KEY_LIMIT) {
            throw std::invalid_argument("a pattern key has more than 24 bits");
        }
        const auto found = weights.pattern_weights.find(key);
        // Good patterns take the first slots, slot q belonging to good[q]; pattern_phase relies on
        // this to tell trained patterns from fixed ones by comparing the slot with good.size().
        slot_of.emplace(key, static_cast<std::int32_t>(slot_weight.size()));
        slot_weight.push_back(found == weights.pattern_weights.end() ? 1.0f : found->second);
    }
    for (const auto& [key, weight] : weights.pattern_weights) {
        // Other weighted patterns follow: they count in the strengths but are not updated. With
        // good keys 5 and 9 and weights for 9, 12 and 20, keys 5 and 9 get slots 0 and 1, and the
        // other two get slots 2 and 3.
        if (slot_of.emplace(key, static_cast<std::int32_t>(slot_weight.size())).second) {
            slot_weight.push_back(weight);
        }
    }
    std::size_t count = 0;
    for (const TuneTeam& team : teams) {
        // This also rejects a team without candidates, so the phases can index the winner
        // unchecked and have at least one strength in each total.
        if (team.winner < 0 || static_cast<std::size_t>(team.winner) >= team.candidates.size()) {
            throw std::invalid_argument("a team's winner is not one of its candidates");
        }
        count += team.candidates.size();
    }
    candidate_slot.reserve(count);
    strength.reserve(count);
    for (const TuneTeam& team : teams) {
        for (const TuneCandidate& candidate : team.candidates) {
            const auto found = slot_of.find(candidate.pattern_key);
            candidate_slot.push_back(found == slot_of.end() ? -1 : found->second);
        }
    }
}

// An absent pattern counts as 1.0, so emptying the map resets the patterns. The constructor copies
// pattern weights into its slots, so a reset has to come before the trainer is built.
void PriorTrainer::reset_weights(PriorWeights& target) {
    target.feature_weights.assign(static_cast<std::size_t>(PRIOR_FEATURE_COUNT), 1.0f);
    target.pattern_weights.clear();
}

// The index is the candidate's place in the flat order over all teams and must belong to this
// candidate, since its pattern weight is found through it.
float PriorTrainer::score(const TuneCandidate& candidate, std::size_t index) const {
    // The same products in the same order as PriorWeights::score: the pattern weight, then the
    // weight of each set bit in ascending bit order.
    float product = slot_weight_of(candidate_slot[index]);
    for (std::size_t word = 0; word < candidate.bits.size(); word++) {
        // Clearing the lowest set bit each round visits only the set bits: 12 gives bit 2, then 8
        // gives bit 3, then 0 ends the loop.
        for (std::uint32_t rest = candidate.bits[word]; rest != 0; rest &= rest - 1) {
            const std::size_t bit = word * TuneCandidate::WORD_BITS + static_cast<std::size_t>(std::countr_zero(rest));
            product *= weights.feature_weights[bit];
        }
    }
    return product;
}

void PriorTrainer::compute_strengths() {
    strength.clear();
    for (const TuneTeam& team : teams) {
        for (const TuneCandidate& candidate : team.candidates) {
            // The current size is the flat index of the candidate about to be added.
            strength.push_back(score(candidate, strength.size()));
        }
    }
}

// Expects strengths that match the current weights and leaves them outdated. Example: a pattern of
// weight 2 wins its only team with strength 2 against 6. The team adds (2 / 2) / 8 = 0.125 to the
// virtual 2 / 3, and 2 wins / 0.792 gives a new weight of about 2.53.
void PriorTrainer::pattern_phase() {
    // The strengths stay fixed through the phase and each pattern's own weight changes only at
    // its update, so one sweep over the teams gives every pattern's sums: a team adds its term
    // A / B to the patterns among its candidates, in team order as a sweep per pattern would.
    const std::size_t count = good.size();
    std::vector<float> old_weight(count);
    std::vector<float> denominator(count);
    std::vector<int> wins(count, 1);
    for (std::size_t q = 0; q < count; q++) {
        old_weight[q] = slot_weight[q];
        denominator[q] = virtual_loss(old_weight[q]);
    }
    std::vector<float> team_sum(count, 0.0f);
    std::vector<char> in_team(count, 0);
    std::vector<std::size_t> present;
    std::size_t offset = 0;
    for (const TuneTeam& team : teams) {
        float total = 0.0f;
        present.clear();
        for (std::size_t i = 0; i < team.candidates.size(); i++) {
            const float s = strength[offset + i];
            total += s;
            const std::int32_t q = candidate_slot[offset + i];
            if (q >= 0 && static_cast<std::size_t>(q) < count) {
                const auto index = static_cast<std::size_t>(q);
                if (!in_team[index]) {
                    in_team[index] = 1;
                    present.push_back(index);
                }
                // Dividing by the pattern's own weight leaves the product of the candidate's other
                // weights; candidates of one team that share the pattern are summed.
                team_sum[index] += s / old_weight[index];
            }
        }
        const std::int32_t winner = candidate_slot[offset + static_cast<std::size_t>(team.winner)];
        if (winner >= 0 && static_cast<std::size_t>(winner) < count) {
            wins[static_cast<std::size_t>(winner)]++;
        }
        for (std::size_t index : present) {
            // The division has to wait until the team's total is complete. Clearing just the
            // patterns present keeps the cost of a team in proportion to its candidates, not to
            // all good patterns.
            denominator[index] += team_sum[index] / total;
            team_sum[index] = 0.0f;
            in_team[index] = 0;
        }
        offset += team.candidates.size();
    }
    const int team_count = static_cast<int>(teams.size());
    for (std::size_t q = 0; q < count; q++) {
        const float updated = static_cast<float>(wins[q]) / denominator[q];
        log_printf("PParm %d, %5d wins (out of %d), %f prob, %f -> %f\n", static_cast<int>(q), wins[q], team_count,
                   static_cast<double>(denominator[q] / static_cast<float>(team_count)),
                   static_cast<double>(old_weight[q]), static_cast<double>(updated));
        // Both copies must change together: scoring reads the slot, while saving reads the map.
        weights.pattern_weights[good[q]] = updated;
        slot_weight[q] = updated;
    }
}

// A candidate has one pattern but can have several bits, so the bits are updated one after
// another, each against strengths that already include the earlier updates.
void PriorTrainer::feature_phase() {
    // Needed because pattern_phase has just changed the pattern weights.
    compute_strengths();
    const int team_count = static_cast<int>(teams.size());
    for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
        // Only the candidates with the bit updated last have a new strength; scoring just them
        // again gives the same numbers as scoring every candidate afresh.
        const int changed = b - 1;
        const float old_weight = weights.feature_weights[static_cast<std::size_t>(b)];
        float denominator = virtual_loss(old_weight);
        int wins = 1;
        std::size_t offset = 0;
        for (const TuneTeam& team : teams) {
            float total = 0.0f;
            float with_bit = 0.0f;
            for (std::size_t i = 0; i < team.candidates.size(); i++) {
                const TuneCandidate& candidate = team.candidates[i];
                // A reference, so that the new score is kept for the later bits; it must be
                // refreshed before it enters the total.
                float& s = strength[offset + i];
                if (changed >= 0 && candidate.has_bit(changed)) {
                    s = score(candidate, offset + i);
                }
                total += s;
                if (candidate.has_bit(b)) {
                    with_bit += s / old_weight;
                }
            }
            denominator += with_bit / total;
            wins += team.candidates[static_cast<std::size_t>(team.winner)].has_bit(b);
            offset += team.candidates.size();
        }
        const float updated = static_cast<float>(wins) / denominator;
        log_printf("FParm %d, %5d wins (out of %d), %f prob, %f -> %f\n", b, wins, team_count,
                   static_cast<double>(denominator / static_cast<float>(team_count)),
                   static_cast<double>(old_weight), static_cast<double>(updated));
        // Stored before the next round, which rescores the carriers of this bit with the new
        // weight.
        weights.feature_weights[static_cast<std::size_t>(b)] = updated;
    }
    // The strengths of the last bit's candidates, so that all of them match the weights again.
    std::size_t index = 0;
    for (const TuneTeam& team : teams) {
        for (const TuneCandidate& candidate : team.candidates) {
            if (candidate.has_bit(PRIOR_FEATURE_COUNT - 1)) {
                strength[index] = score(candidate, index);
            }
            index++;
        }
    }
}

void PriorTrainer::run_pass(int pass) {
    log_printf("Team gathering...");
    compute_strengths();
    log_printf("%zu done\n", strength.size());
    pattern_phase();
    feature_phase();
    log_printf("Pass %d done\n", pass);
    const std::string name = tune_weight_file_name(pass);
    // Without an output directory the bare name is used, relative to the working directory.
    save_tune_weights(output_directory.empty() ? name : (std::filesystem::path(output_directory) / name).string(),
                      weights, good);
}
