#include "board/ZobristKeys.h"

#include "board/RandomSource.h"

namespace {

// Upper halves of two consecutive outputs: the first in the upper word, the second in the lower.
uint64_t draw_key(RandomSource& generator) {
    const uint64_t first = generator.next() >> 32;
    const uint64_t second = generator.next() >> 32;
    return (first << 32) | second;
}

}  // namespace

void ZobristKeys::init(RandomSource& generator) {
    for (auto& colour_keys : point_keys) {
        for (auto& key : colour_keys) {
            key = draw_key(generator);
        }
    }
    for (auto& colour_keys : prisoner_keys) {
        for (auto& key : colour_keys) {
            key = draw_key(generator);
        }
    }
    for (auto& key : pass_keys) {
        key = draw_key(generator);
    }
}

void ZobristKeys::init_engine_keys() {
    RandomSource generator(5489);
    init(generator);
}
