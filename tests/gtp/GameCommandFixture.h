// A game driven by GTP lines, with the answers they write, for the command tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/GameState.h"
#include "gtp/GtpDriver.h"

class GameCommandTest : public ::testing::Test {
protected:
    GameCommandTest() { game.new_game(19, 7.5f); }

    // Runs the line through the executor and returns what it wrote on standard output.
    std::string answer(const std::string& line) {
        ::testing::internal::CaptureStdout();
        GtpDriver::run_command(game, line);
        return ::testing::internal::GetCapturedStdout();
    }

    GameState game;
};
