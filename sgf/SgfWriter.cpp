#include "sgf/SgfWriter.h"

#include <cmath>
#include <ctime>

#include <boost/format.hpp>

#include "board/ProgramVersion.h"

namespace {

std::string local_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%F", &local);
    return text;
}

// Above 19x19 "tt" is a point of the board, so a pass there is the empty value.
std::string move_text(const FastState& position, int vertex) {
    if (vertex == PASS) {
        return position.get_board_size() > 19 ? "" : "tt";
    }
    return position.vertex_to_sgf(vertex);
}

// "[point]" for every stone of the colour, column by column, each from the bottom row up.
std::string stone_points(const FastState& position, int color, int& count) {
    std::string points;
    count = 0;
    const int size = position.get_board_size();
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const int vertex = position.vertex_at(x, y);
            if (position.get_color(vertex) == color) {
                points += '[';
                points += position.vertex_to_sgf(vertex);
                points += ']';
                ++count;
            }
        }
    }
    return points;
}

// Reading a record plays every setup stone as a move, so the side to move after them is
// white after black stones only and black after any white stones.
int side_after_setup(int black_stones, int white_stones) {
    if (white_stones > 0) {
        return BLACK;
    }
    return black_stones > 0 ? WHITE : BLACK;
}

}  // namespace

namespace SgfWriter {

std::string game_to_text(const GameState& game, int engine_color) {
    GameState copy = game;
    const int current_move = game.get_movenum();
    copy.rewind_to_start();

    std::string header = "(;GM[1]FF[4]RU[Chinese]";
    header += (boost::format("DT[%s]SZ[%d]KM[%.1f]") % local_date() % copy.get_board_size() %
               game.get_komi()).str();
    if (engine_color == WHITE) {
        header += (boost::format("PW[Vantok %s]PB[Human]") % PROGRAM_VERSION).str();
    } else {
        header += (boost::format("PB[Vantok %s]PW[Human]") % PROGRAM_VERSION).str();
    }

    int black_stones = 0;
    int white_stones = 0;
    const std::string black_points = stone_points(copy, BLACK, black_stones);
    const std::string white_points = stone_points(copy, WHITE, white_stones);
    std::string body;
    // HA is the game's handicap count, which the score counts as extra komi, and not the
    // number of black stones: a reader takes the count from HA, so the record scores the same.
    if (game.get_handicap() > 0) {
        header += (boost::format("HA[%d]") % game.get_handicap()).str();
    }
    if (black_stones > 0) {
        body += "AB" + black_points;
    }
    if (white_stones > 0) {
        body += "AW" + white_points;
    }
    if (copy.get_to_move() != side_after_setup(black_stones, white_stones)) {
        body += copy.get_to_move() == WHITE ? "PL[W]" : "PL[B]";
    }
    body += '\n';

    bool resigned = false;
    int written = 0;
    while (copy.get_movenum() < current_move && copy.step_forward()) {
        const int move = copy.get_last_move();
        if (move == RESIGN) {
            resigned = true;
            break;
        }
        body += copy.get_to_move() == WHITE ? ";B[" : ";W[";
        body += move_text(copy, move);
        body += ']';
        if (++written % 10 == 0) {
            body += '\n';
        }
    }

    // Only a game that ended has a result: the score of a game in progress would be a guess,
    // and a reader would take it for the outcome.
    if (resigned) {
        header += copy.get_to_move() == WHITE ? "RE[W+Resign]" : "RE[B+Resign]";
    } else if (copy.get_passes() >= 2) {
        // Dead stones are taken off by playouts first; black ahead when positive.
        const float score = copy.final_score(nullptr, true);
        if (score > 0) {
            header += (boost::format("RE[B+%.1f]") % score).str();
        } else {
            header += (boost::format("RE[W+%.1f]") % std::fabs(score)).str();
        }
    }
    return header + "\n" + body + ")\n";
}

}  // namespace SgfWriter
