// The final ownership of a game's points that the value network's trunk learns: its counts, its
// bytes, and that reading it disturbs no other random sequence or counter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/FastState.h"
#include "board/RandomSource.h"
#include "network/FinalOwnership.h"
#include "playout/OwnershipStats.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

// Black's string on columns A to K, white's on L to T, each with one-point eyes on every third
// point of the rows and columns off their common edge: no move is left for either side.
Diagram split_board() {
    Diagram rows;
    for (int y = NETWORK_BOARD_SIZE - 1; y >= 0; y--) {
        std::string row;
        for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
            const bool eye = x % 3 == 1 && y % 3 == 1 && (x <= 7 || x >= 11);
            row += eye ? '.' : x <= 9 ? 'X' : 'O';
        }
        rows.push_back(row);
    }
    return rows;
}

FastState empty_board() {
    FastState position;
    position.setup(NETWORK_BOARD_SIZE);
    position.komi = 7.5f;
    position.hash = position.compute_hash();
    return position;
}

}  // namespace

TEST(FinalOwnership, BytesAreSharesOf255Rounded) {
    struct Case {
        int playouts;
        int owned;
        int byte;
    };
    const Case cases[] = {
        {64, 0, 0}, {64, 64, 255}, {64, 32, 128}, {64, 1, 4}, {64, 63, 251}, {3, 1, 85}, {3, 2, 170}, {2, 1, 128},
    };
    for (const Case& c : cases) {
        FinalOwnership counts;
        counts.playouts = c.playouts;
        counts.owned[BLACK][7] = c.owned;
        counts.owned[WHITE][7] = c.playouts - c.owned;
        EXPECT_EQ(counts.bytes_for(BLACK)[7], c.byte) << c.owned << " of " << c.playouts;
        EXPECT_EQ(counts.bytes_for(WHITE)[7], 255 - c.byte + (2 * c.owned == c.playouts ? 1 : 0))
            << c.owned << " of " << c.playouts;
        EXPECT_EQ(counts.bytes_for(BLACK)[6], 0);
    }
    EXPECT_EQ(FinalOwnership().bytes_for(BLACK)[0], 0) << "no playouts, no shares";
}

TEST(FinalOwnership, SettledPointsGoToTheirOwnerInNetworkOrder) {
    ensure_playout_settings();
    const FastState position = state_from_diagram(split_board(), WHITE, "", 7.5f);
    const FinalOwnership counts = final_ownership(position);
    ASSERT_EQ(counts.playouts, FINAL_OWNERSHIP_PLAYOUTS);
    const OwnershipBytes black = counts.bytes_for(BLACK);
    const OwnershipBytes white = counts.bytes_for(WHITE);
    for (int y = 0; y < NETWORK_BOARD_SIZE; y++) {
        for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
            // Point y * 19 + x: a transposed order would give the left half's points to white.
            const int i = y * NETWORK_BOARD_SIZE + x;
            EXPECT_EQ(black[i], x <= 9 ? 255 : 0) << "x " << x << ", y " << y;
            EXPECT_EQ(white[i], x <= 9 ? 0 : 255) << "x " << x << ", y " << y;
        }
    }
}

TEST(FinalOwnership, OpenBoardEndsWithNearlyEveryPointOwnedByOneSide) {
    ensure_playout_settings();
    FastState position = empty_board();
    const FinalOwnership counts = final_ownership(position, 16);
    long owned = 0;
    for (int i = 0; i < NETWORK_POINTS; i++) {
        EXPECT_LE(counts.owned[BLACK][i] + counts.owned[WHITE][i], 16) << "a point has one owner a playout";
        owned += counts.owned[BLACK][i] + counts.owned[WHITE][i];
    }
    // The eyes count as well as the stones: without them a quarter of the points would be nobody's.
    EXPECT_GE(owned, 16L * NETWORK_POINTS * 95 / 100);
}

TEST(FinalOwnership, SamePositionSameCountsAndNoOtherSequenceMoves) {
    ensure_playout_settings();
    FastState position = empty_board();
    position.play_move(BLACK, position.vertex_at(15, 15));
    position.play_move(WHITE, position.vertex_at(3, 3));
    OwnershipStats& shared = OwnershipStats::get_instance();
    const int shared_playouts = shared.playouts.load();
    RandomSource expected_stream = RandomSource::thread_instance();
    std::srand(77);
    const int expected_rand = std::rand();
    std::srand(77);

    const FinalOwnership first = final_ownership(position, 8);
    EXPECT_EQ(std::rand(), expected_rand) << "the gatherer's draws come from rand(): it must not move";
    EXPECT_EQ(RandomSource::thread_instance().next(), expected_stream.next()) << "the thread's generator is given back";
    EXPECT_EQ(shared.playouts.load(), shared_playouts) << "the search's counters are not touched";

    RandomSource::thread_instance() = RandomSource(12345);  // another thread state: the same counts
    const FinalOwnership second = final_ownership(position, 8);
    EXPECT_EQ(first.owned, second.owned);
    FastState other = position;
    other.play_move(BLACK, other.vertex_at(9, 9));
    EXPECT_NE(final_ownership(other, 8).owned, first.owned) << "another position, other playouts";
}
