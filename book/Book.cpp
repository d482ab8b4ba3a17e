#include "book/Book.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "board/FastState.h"
#include "board/Logging.h"
#include "board/RandomSource.h"

// The generated table (written by the bookgen command) names its key type uint64.
using uint64 = std::uint64_t;
#include "book/BookData.h"

int book_move(const FastState& state) {
    return choose_book_move(book_data, state);
}

int choose_book_move(const BookTable& table, const FastState& state) {
    std::vector<std::pair<int, int>> known;  // (count, move) in legal-move order
    int most = 0;
    for (int vertex : state.legal_moves(state.get_to_move())) {
        if (vertex == PASS) {
            continue;
        }
        FastState after = state;
        after.play_move(vertex);
        const auto found = table.find(after.book_key());
        if (found != table.end()) {
            known.emplace_back(found->second, vertex);
            most = std::max(most, found->second);
        }
    }

    const int threshold = most / 20;
    std::vector<std::pair<int64_t, int>> cumulative;  // (running count, move)
    int64_t total = 0;
    for (const auto& [count, vertex] : known) {
        if (count > threshold) {
            total += count;
            cumulative.emplace_back(total, vertex);
        }
    }

    // Drawn on every call, also when nothing qualifies. A total beyond the generator's range
    // (never met with real counts) draws over the part it covers.
    const auto range = static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX));
    const int64_t r = RandomSource::thread_instance().next_below(range);
    if (cumulative.empty()) {
        return -1;
    }
    log_printf("%d book moves, %lld total positions\n", static_cast<int>(cumulative.size()),
               static_cast<long long>(total));
    for (const auto& [running, vertex] : cumulative) {
        if (running > r) {
            return vertex;
        }
    }
    return cumulative.back().second;
}
