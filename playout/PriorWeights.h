// The prior model: weights of the 12-point patterns and of the move feature bits, and the score
// of a move as the product of its pattern's weight and the weights of its set bits.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

struct MoveFeatures;

class PriorWeights {
public:
    // The instance of the search, created and loaded with the built-in weights by the first
    // call. That call takes no lock, so it must come before any job on another thread may make
    // it (the program start-up makes it); afterwards the instance is only read.
    static PriorWeights& get_instance();

    // Replaces the weights by the built-in ones and reports their numbers through log_printf.
    void load_defaults();

    // Replaces the weights by the given ones, narrowed to single precision. Precondition: one
    // pattern weight per key.
    void assign(std::span<const double> features, std::span<const std::uint32_t> pattern_keys,
                std::span<const double> pattern_values);

    // The weight of the move's pattern key (1.0 when absent) times the weight of every set bit
    // that has one, in single precision. Allocates nothing.
    float score(const MoveFeatures& features) const;

    // One weight per feature bit in bit order; empty in a new object.
    std::vector<float> feature_weights;
    // Pattern key to weight; a key not listed weighs 1.0.
    std::map<std::int64_t, float> pattern_weights;

    // ---- Training (playout/PriorTune.cpp) ----

    // Fits this object's weights to the moves played in the SGF collection: gathers the teams,
    // chooses the good patterns, starts from neutral weights and runs passes without end, each
    // writing "r_fparam<pass>.txt" in the working directory. Never returns; raises
    // std::runtime_error when the file cannot be opened or gives no game or no position.
    [[noreturn]] void tune(const std::string& file_name);
};
