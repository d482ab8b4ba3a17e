#include <cstdio>

#include "board/RandomSource.h"
#include "board/ZobristKeys.h"
#include "gtp/Settings.h"
#include "search/ThreadPool.h"

int main() {
    // The pool's workers, once: their number stays fixed for the whole run.
    Utils::thread_pool.initialize(static_cast<unsigned>(Settings::threads));
    // Hash keys from a fixed seed: the same in every run and build (the opening library relies on it).
    RandomSource key_generator(5489);
    ZobristKeys::init(key_generator);
    return 0;
}
