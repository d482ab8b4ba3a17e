// The general stone placement path, shared by Board and HashedBoard (included by their sources only).
#pragma once

#include "board/Board.h"

// Hooks for a board that keeps nothing beside the stones.
struct NoPlacementHooks {
    void stone_placed(int, int) {}
    void stone_removed(int, int) {}
};

template <typename Hooks>
Board::PlacementResult Board::place_stone_general(int color, int vertex, bool& captured, Hooks& hooks) {
    make_single_stone(color, vertex, count_neighbors(EMPTY, vertex));
    hooks.stone_placed(color, vertex);
    add_neighbor(vertex, color);

    PlacementResult result{0, PASS};
    const int opponent = !color;
    for (int dir : dirs) {
        const int next = vertex + dir;
        const int next_color = square[next];
        if (next_color == opponent) {
            if (liberties[string_id[next]] == 0) {
                captured = true;
                result.captured_stones += remove_string(next, hooks);
                result.last_captured = next;
            }
        } else if (next_color == color) {
            const int own = string_id[vertex];
            const int other = string_id[next];
            if (other != own) {
                // Relabel the smaller string; on a tie the one holding the new stone survives.
                if (string_size[other] > string_size[own]) {
                    merge_strings(other, own);
                } else {
                    merge_strings(own, other);
                }
            }
        }
    }
    prisoners[color] += result.captured_stones;
    remove_empty(vertex);

    if (liberties[string_id[vertex]] == 0) {
        remove_string(vertex, hooks);  // suicide: nobody's prisoners change
    }
    return result;
}

template <typename Hooks>
int Board::remove_string(int stone, Hooks& hooks) {
    int removed = 0;
    int current = stone;
    do {
        const int color = square[current];
        hooks.stone_removed(color, current);
        square[current] = EMPTY;
        string_id[current] = MAX_SQUARES;
        total_stones[color]--;
        remove_neighbor(current, color);
        add_empty(current);
        removed++;
        current = next_stone[current];
    } while (current != stone);
    return removed;
}
