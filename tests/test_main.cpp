// The test program's entry: brings up the same process-wide state as the engine's start-up.
#include <gtest/gtest.h>

#include "board/ZobristKeys.h"
#include "gtp/Settings.h"
#include "search/ThreadPool.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The pool's workers run from the start, and a plain fork() would leave a child without
    // them (its exit would then join threads it does not have): death tests re-run the program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GtpDriver::set_default_options();
    // The pool gets its workers once, from the configured thread count.
    Utils::thread_pool.initialize(static_cast<unsigned>(Settings::threads));
    // The hashing keys of the engine's start-up.
    ZobristKeys::init_engine_keys();
    return RUN_ALL_TESTS();
}
