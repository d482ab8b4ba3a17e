// The text form in which the playout weights are saved by the trainers and built into the program.
//
// 22 lines "<weight>f, /* = <j> */" with the feature weights in general notation (9 significant
// digits), one empty line, then 23518 lines "<weight>f," with the pattern weights in scientific
// notation (9 digits after the point); every line ends with a line break.
#pragma once

#include <array>
#include <iosfwd>
#include <span>
#include <string>

#include "playout/PlayoutCode.h"

struct PlayoutWeightSet {
    std::array<float, playout_code::FEATURE_COUNT> features{};
    std::array<float, playout_code::PATTERN_COUNT> patterns{};
};

// Writes the weights in the weight-file form.
void write_playout_weights(std::ostream& out, std::span<const float, playout_code::FEATURE_COUNT> features,
                           std::span<const float, playout_code::PATTERN_COUNT> patterns);

// Creates or overwrites the named file; false (and nothing written) when it cannot be created.
bool save_playout_weights(const std::string& file_name,
                          std::span<const float, playout_code::FEATURE_COUNT> features,
                          std::span<const float, playout_code::PATTERN_COUNT> patterns);

// Reads a weight file. Every line must have the form above (a carriage return before the line
// break is accepted) and every weight must be finite and not negative; otherwise throws
// std::runtime_error naming the first offending line.
PlayoutWeightSet read_playout_weights(std::istream& in);
