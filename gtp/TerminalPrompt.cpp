#include "gtp/TerminalPrompt.h"

#include <cstdio>

#include "board/GameState.h"

namespace {

bool prompt_on = false;
// Shown since the last line was read: a command that shows them before it ponders leaves
// nothing for the loop to show again.
bool showing = false;

}  // namespace

namespace TerminalPrompt {

void enable() {
    prompt_on = true;
}

bool enabled() {
    return prompt_on;
}

void show(const GameState& game) {
    if (!prompt_on || showing) {
        return;
    }
    // The board and the clocks come before the prompt.
    game.display_state();
    std::fputs("Vantok: ", stdout);
    showing = true;
}

void line_read() {
    showing = false;
}

}  // namespace TerminalPrompt
