// The prior-model training command: gathering once, then minorization-maximization passes forever.
#include <stdexcept>
#include <utility>
#include <vector>

#include "playout/GoodPatterns.h"
#include "playout/PriorTrainer.h"
#include "playout/PriorWeights.h"
#include "playout/TeamGathering.h"

void PriorWeights::tune(const std::string& file_name) {
    std::vector<TuneTeam> teams;
    const GatherCounts counts = gather_teams(file_name, teams);
    if (counts.usable_games == 0) {
        throw std::runtime_error("no game records in " + file_name);
    }
    // Usable records can still give no team, for example when no draw picks a position.
    if (teams.empty()) {
        throw std::runtime_error("no positions sampled from " + file_name);
    }
    std::vector<std::int64_t> good = choose_good_patterns(teams);
    // Must precede the trainer: its constructor requires PRIOR_FEATURE_COUNT feature weights and
    // gives slots to keys already in the map, which the reset leaves without any.
    PriorTrainer::reset_weights(*this);
    PriorTrainer trainer(*this, teams, std::move(good));
    for (int pass = 1;; pass++) {
        trainer.run_pass(pass);
    }
}
