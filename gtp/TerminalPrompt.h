// The board and the prompt that a person at the terminal sees before each command.
#pragma once

class GameState;

namespace TerminalPrompt {

// Turns the prompt on; main does so unless the gtp option is given. While it is off (a GTP
// controller, the unit tests) nothing here prints.
void enable();
bool enabled();

// Shows the board, the clocks (diagnostic output) and "Vantok: " (standard output), unless
// they are already showing for the next line. Main thread only.
void show(const GameState& game);

// A line was read: the next show prints the board and the prompt again.
void line_read();

}  // namespace TerminalPrompt
