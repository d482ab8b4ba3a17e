/*
 * Stores a game as one small Entry per move plus a whole position at every SPACING-th entry, and
 * rebuilds any position on request by replaying moves from the nearest whole one. The hash
 * histories of all entries share one line per kind, in which entry k owns the first first_length +
 * k hashes. push_back, truncate and clear must keep the entries, the whole positions and both
 * lines in step, because operator[] indexes them without checks.
 */
#include "board/GameHistory.h"

#include <algorithm>

// The values are matched to Entry's members by position. Many neighbours are int, so a swapped
// pair would still compile; a new field has to be added here, in Entry and in restore_fields.
GameHistory::Entry GameHistory::entry_of(const HistoryState& position, int color, int vertex) {
    return {color,
            vertex,
            position.hash,
            position.ko_hash,
            position.komi,
            position.handicap,
            position.passes,
            position.ko_square,
            position.movenum,
            position.last_move,
            position.prev_move,
            position.get_to_move(),
            position.last_was_capture};
}

void GameHistory::restore_fields(FastState& position, const Entry& entry) {
    position.hash = entry.hash;
    position.ko_hash = entry.ko_hash;
    position.komi = entry.komi;
    position.handicap = entry.handicap;
    position.passes = entry.passes;
    position.ko_square = entry.ko_square;
    position.movenum = entry.movenum;
    position.last_move = entry.last_move;
    position.prev_move = entry.prev_move;
    position.set_to_move(entry.to_move);
    position.last_was_capture = entry.last_was_capture;
}

namespace {

// Appends what `history` holds beyond the line's length.
void extend_line(std::vector<std::uint64_t>& line, const std::vector<std::uint64_t>& history) {
    // A history no longer than the line appends nothing.
    const std::size_t from = std::min(line.size(), history.size());
    line.insert(line.end(), history.begin() + static_cast<std::ptrdiff_t>(from), history.end());
}

}  // namespace

void GameHistory::clear() {
    moves.clear();
    whole.clear();
    ko_hashes.clear();
    hashes.clear();
    first_length = 0;
}

// Undone entries must be truncated before a different move is pushed: the lines are only extended,
// never compared with the position's own histories, so old hashes would stay in them.
void GameHistory::push_back(const HistoryState& position, int color, int vertex) {
    if (moves.empty()) {
        // One length serves both lines, so the first position's two histories must be equally
        // long.
        first_length = position.ko_hash_history.size();
        ko_hashes.clear();
        hashes.clear();
    }
    // The position's histories extend the line's up to this entry by its own new hashes.
    const std::size_t kept = first_length + moves.size();
    ko_hashes.resize(std::min(ko_hashes.size(), kept));
    hashes.resize(std::min(hashes.size(), kept));
    extend_line(ko_hashes, position.ko_hash_history);
    extend_line(hashes, position.hash_history);
    if (moves.size() % SPACING == 0) {
        // The position without its histories: copying them too would make a game's history
        // quadratic in its length.
        whole.emplace_back();
        static_cast<FastState&>(whole.back()) = position;
    }
    moves.push_back(entry_of(position, color, vertex));
}

void GameHistory::truncate(std::size_t count) {
    if (count >= moves.size()) {
        return;
    }
    // Handled apart because count - 1 below would wrap around for 0.
    if (count == 0) {
        clear();
        return;
    }
    moves.resize(count);
    // Keeps the whole positions that the remaining entries need: 32 entries need one, 33 need two.
    whole.resize((count - 1) / SPACING + 1);
    ko_hashes.resize(first_length + count - 1);
    hashes.resize(first_length + count - 1);
}

// The index must be below size(). Entry 70 starts from whole[2], which is entry 64, and replays 65
// to 70; entry 64 itself replays nothing.
HistoryState GameHistory::operator[](std::size_t index) const {
    HistoryState position = whole[index / SPACING];
    for (std::size_t k = index - index % SPACING + 1; k <= index; ++k) {
        const Entry& entry = moves[k];
        if (entry.vertex != PASS && entry.vertex != RESIGN) {
            // The FastState version is named so that the replay doesn't grow the hash histories,
            // which are filled in once at the end.
            position.FastState::play_move(entry.color, entry.vertex);
        }
        // Restored after every step, so that the next move is replayed from the fields as they
        // were recorded.
        restore_fields(position, entry);
    }
    const auto length = static_cast<std::ptrdiff_t>(first_length + index);
    position.ko_hash_history.assign(ko_hashes.begin(), ko_hashes.begin() + length);
    position.hash_history.assign(hashes.begin(), hashes.begin() + length);
    return position;
}
