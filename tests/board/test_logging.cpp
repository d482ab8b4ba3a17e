/*
 * Points Settings::log_file at a temporary file and checks that only the line logged with quiet
 * off arrives there.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "board/Logging.h"
#include "gtp/Settings.h"

TEST(Logging, QuietWritesNowhere) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Settings::log_file = file;
    Settings::quiet = true;
    log_printf("silent %d\n", 1);
    Settings::quiet = false;
    log_printf("heard %d\n", 2);
    // Detached before fclose, so the shared setting is not left holding a closed stream.
    Settings::log_file = nullptr;
    std::rewind(file);
    char buffer[64] = {};
    auto read = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, read), "heard 2\n");
}
