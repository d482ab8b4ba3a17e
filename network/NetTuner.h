// Gathering network training records from a collection of game records (GTP nettune).
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "network/FinalOwnership.h"
#include "network/Network.h"

// One position of a game's main line and the moves played from it, as the policy network
// learns them.
struct NetTrainingRecord {
    NetworkPlanes planes;  // the policy planes of the position, side to move's view
    std::int32_t move = 0;             // point index of the move played there
    std::int32_t next_move = 0;        // ... of the main-line move after it
    std::int32_t move_after_next = 0;  // ... of the one after that
};

// Which positions a gathering pass keeps. The games are taken in their shuffled order: the
// first `test_games` give every position to the testing files; of the rest, the first
// `policy_games` give every position to the policy file and every game gives up to
// `value_positions` positions, drawn at random, to the value file.
struct NetSampling {
    unsigned policy_games = UINT_MAX;
    unsigned value_positions = UINT_MAX;
    unsigned test_games = 0;
    // Playouts that read each game's final ownership for its value records.
    int ownership_playouts = FINAL_OWNERSHIP_PLAYOUTS;
};

// Records written by one pass. A position recorded for both networks counts once.
struct NetGatheringCounts {
    std::uint64_t training_positions = 0;
    std::uint64_t testing_positions = 0;
    std::uint64_t policy_records = 0;
    std::uint64_t value_records = 0;
};

// The files a pass writes in the working directory; the testing files only when games are
// set aside for testing.
inline constexpr const char* POLICY_TRAINING_FILE = "nettune_policy.bin";
inline constexpr const char* VALUE_TRAINING_FILE = "nettune_value.bin";
inline constexpr const char* POLICY_TESTING_FILE = "nettune_policy_test.bin";
inline constexpr const char* VALUE_TESTING_FILE = "nettune_value_test.bin";

class NetTuner {
public:
    // One gathering pass over the file with that sampling.
    void tune(const std::string& file_name, const NetSampling& sampling = {});
    // Reads every game of the file, shuffles them, walks the main line of every usable 19x19
    // game and streams its records to the files, logging progress; prints the two summary
    // lines. Raises "Error opening file" when the file cannot be read, before any file is
    // written. A file that cannot be written ends the pass; what was written is discarded.
    // A game that gives value records has its final ownership read by playouts on the calling
    // thread (final_ownership), which draw nothing from rand(): from a given rand() sequence
    // the pass chooses the positions it chose before the records carried the ownership.
    NetGatheringCounts gather_training_data(const std::string& file_name, const NetSampling& sampling);
};
