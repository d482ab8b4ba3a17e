#include <cstdio>

#include "board/RandomSource.h"
#include "board/ZobristKeys.h"

int main() {
    // Hash keys from a fixed seed: the same in every run and build (the opening library relies on it).
    RandomSource key_generator(5489);
    ZobristKeys::init(key_generator);
    return 0;
}
