/*
 * Turns finished playouts into ownership counts for each point. add_playout asks playout_owner
 * about the points of the final position and raises black_owned and winner_owned, then the
 * playout, win and score totals. The relaxed operations set no order between the fields, so a
 * reader during play can see a point counted before its playout is.
 */
#include "playout/OwnershipStats.h"

#include "board/Board.h"
#include "search/AtomicAdd.h"

OwnershipStats& OwnershipStats::get_instance() {
    static OwnershipStats instance;
    return instance;
}

void OwnershipStats::reset() {
    for (auto& count : black_owned) {
        count.store(0, std::memory_order_relaxed);
    }
    for (auto& count : winner_owned) {
        count.store(0, std::memory_order_relaxed);
    }
    playouts.store(0, std::memory_order_relaxed);
    black_wins.store(0, std::memory_order_relaxed);
    score_sum.store(0.0, std::memory_order_relaxed);
}

int playout_owner(const Board& final_position, int vertex) {
    const int color = final_position.square[vertex];
    if (color == BLACK || color == WHITE) {
        return color;
    }
    if (color == EMPTY && final_position.is_playout_eye(BLACK, vertex)) {
        return BLACK;
    }
    return color == EMPTY && final_position.is_playout_eye(WHITE, vertex) ? WHITE : EMPTY;
}

void OwnershipStats::add_playout(const Board& final_position, bool black_won, float score) {
    // Only the points are counted: the other squares never reach black's area and no reader
    // looks at them.
    const int size = final_position.board_size;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const int vertex = final_position.vertex_at(x, y);
            const bool black_area = playout_owner(final_position, vertex) == BLACK;
            if (black_area) {
                black_owned[vertex].fetch_add(1, std::memory_order_relaxed);
            }
            // Equal flags credit the winner: with black_won true this counts black's area, with it
            // false everything else. A point that playout_owner calls EMPTY therefore counts too
            // when white won.
            if (black_area == black_won) {
                winner_owned[vertex].fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    playouts.fetch_add(1, std::memory_order_relaxed);
    if (black_won) {
        black_wins.fetch_add(1, std::memory_order_relaxed);
    }
    atomic_add(score_sum, static_cast<double>(score));
}
