// The text form of the prior-model weights: written by the trainer after each pass, and the form
// in which the built-in weights are kept (playout/data/prior_weights.txt, read by the build).
//
// One line per feature weight in bit order, one empty line, one line "<key>," per pattern with
// the 24-bit key in decimal, one empty line, one line "<weight>," per pattern in the same order.
// Weights are in the stream's default notation (6 significant digits); every line ends with a
// line break.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

struct PriorWeightList {
    std::vector<double> features;  // one per feature bit
    std::vector<std::uint32_t> pattern_keys;
    std::vector<double> pattern_weights;  // in the order of the keys
};

// The number of feature bits of a move; a weight file holds one weight for each.
inline constexpr int PRIOR_FEATURE_COUNT = 110;

// Writes the weights in the file form. Precondition: as many pattern weights as keys.
void write_prior_weights(std::ostream& out, std::span<const float> features,
                         std::span<const std::int64_t> pattern_keys, std::span<const float> pattern_weights);

// Creates or overwrites the named file; false (and nothing written) when it cannot be created.
bool save_prior_weights(const std::string& file_name, std::span<const float> features,
                        std::span<const std::int64_t> pattern_keys, std::span<const float> pattern_weights);

// Reads a weight file: exactly PRIOR_FEATURE_COUNT feature weights, then the keys (distinct,
// 0 to 0xffffff) and one weight per key. Weights must be finite and not negative; a carriage
// return before a line break is accepted. Throws std::runtime_error naming the first offending
// line.
PriorWeightList read_prior_weights(std::istream& in);
