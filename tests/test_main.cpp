// The test program's entry: brings up the same process-wide state as the engine's start-up.
#include <gtest/gtest.h>

#include "gtp/Settings.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GtpDriver::set_default_options();
    return RUN_ALL_TESTS();
}
