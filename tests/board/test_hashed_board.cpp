/*
 * Checks that place_stone, which updates hash and ko_hash as stones come and go, ends with the
 * values compute_hash and compute_ko_hash give from scratch, and that book_key is equal for
 * mirrored positions and keeps its fixed values. Boards come from diagrams or random play, and
 * hashes_match_scratch compares both hashes after a move. hash reflects stones, prisoners, passes
 * and the side to move; ko_hash depends on the stones alone.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>

#include "board/HashedBoard.h"
#include "board/ZobristKeys.h"
#include "tests/board/BoardFixtures.h"

namespace {

// A hashed board with the diagram's stones and hashes set from scratch.
HashedBoard hashed_from_diagram(const Diagram& diagram, int to_move = BLACK) {
    HashedBoard board;
    board.setup(diagram_size(diagram));
    place_diagram(board, diagram);
    board.set_to_move(to_move);
    // Computed last, because hash reflects the side to move as well as the stones.
    board.hash = board.compute_hash();
    board.ko_hash = board.compute_ko_hash();
    return board;
}

HashedBoard empty_hashed(int size) {
    return hashed_from_diagram(Diagram(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.')));
}

std::string hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%016" PRIX64, value);
    return text;
}

testing::AssertionResult hashes_match_scratch(const HashedBoard& board) {
    // The result object carries both values into the failure message. hash is compared first, so a
    // wrong ko_hash is reported when hash is right.
    if (board.hash != board.compute_hash()) {
        return testing::AssertionFailure() << "hash " << hex(board.hash) << " from scratch "
                                           << hex(board.compute_hash());
    }
    if (board.ko_hash != board.compute_ko_hash()) {
        return testing::AssertionFailure() << "ko hash " << hex(board.ko_hash) << " from scratch "
                                           << hex(board.compute_ko_hash());
    }
    return testing::AssertionSuccess();
}

}  // namespace

// ---- The compiled-in opening library's keys ----

TEST(LibraryKeys, CheckValuesOfTheEmptyBoardAndTheFourFourPoint) {
    HashedBoard empty = empty_hashed(19);
    const auto symmetric = empty.symmetric_hashes();
    for (uint64_t h : symmetric) {
        EXPECT_EQ(h, symmetric[0]);
    }
    EXPECT_EQ(symmetric[0], empty.hash);
    EXPECT_EQ(empty.book_key(), 0xD3D4AF73792A4C5CULL);

    HashedBoard stone = empty;
    bool captured = false;
    stone.place_stone(BLACK, stone.vertex_at(15, 15), captured);
    stone.set_to_move(WHITE);
    stone.hash = stone.compute_hash();
    EXPECT_EQ(stone.book_key(), 0x6D5D0D266E9BECFEULL);

    // The check values as this build computes them, for the record.
    std::printf("library key, empty 19x19, black to move: 0x%s\n", hex(empty.book_key()).c_str());
    std::printf("library key, black 4-4 (column 15, row 15), white to move: 0x%s\n",
                hex(stone.book_key()).c_str());
    RecordProperty("empty_19x19_book_key", "0x" + hex(empty.book_key()));
    RecordProperty("black_4_4_book_key", "0x" + hex(stone.book_key()));
}

TEST(LibraryKeys, MirrorImagesShareTheKeyButNotTheHash) {
    const HashedBoard left = hashed_from_diagram({
        ". . . . . . .",
        ". . . . . . .",
        ". . X O . . .",
        ". . . . . . .",
        ". X . . . . .",
        ". . . . . . .",
        ". . . . . . .",
    });
    const HashedBoard right = hashed_from_diagram({
        ". . . . . . .",
        ". . . . . . .",
        ". . . O X . .",
        ". . . . . . .",
        ". . . . . X .",
        ". . . . . . .",
        ". . . . . . .",
    });
    // This is left with columns and rows swapped: C5 goes to E3, D5 to E4 and B3 to C2.
    const HashedBoard turned = hashed_from_diagram({
        ". . . . . . .",
        ". . . . . . .",
        ". . . . . . .",
        ". . . . O . .",
        ". . . . X . .",
        ". . X . . . .",
        ". . . . . . .",
    });
    EXPECT_EQ(left.book_key(), right.book_key());
    EXPECT_EQ(left.book_key(), turned.book_key());
    EXPECT_NE(left.hash, right.hash);
    EXPECT_NE(left.hash, turned.hash);

    HashedBoard other_side = left;
    // The same stones with the other side to move are a different library position, so the key has
    // to differ.
    other_side.set_to_move(WHITE);
    other_side.hash = other_side.compute_hash();
    EXPECT_NE(other_side.book_key(), left.book_key());
}

TEST(LibraryKeys, SymmetryZeroIsThePositionHash) {
    HashedBoard board = hashed_from_diagram({
        ". . . . .",
        ". X O . .",
        "X O . O .",
        ". X O . .",
        ". . . . .",
    });
    bool captured = false;
    board.place_stone(BLACK, point(board, "C3"), captured);
    EXPECT_EQ(board.symmetric_hashes()[0], board.hash);
    // The argument is a pass count. The stored hash contains pass_keys[0], so XOR with that key
    // removes it and XOR with pass_keys[2] puts the other in.
    EXPECT_EQ(board.compute_hash(2), board.hash ^ ZobristKeys::pass_keys[0] ^ ZobristKeys::pass_keys[2]);
}

// ---- Placement with hash upkeep ----

TEST(HashedPlacement, KoOnlyForOneStoneTakenFromInsideOpponentStones) {
    HashedBoard ko = hashed_from_diagram({
        ". . . . .",
        ". X O . .",
        "X O . O .",
        ". X O . .",
        ". . . . .",
    });
    bool captured = false;
    // Black at C3 takes B3 and stands between white stones on C4, D3 and C2, so a white stone back
    // on B3 would capture it: B3 is returned as the ko point.
    EXPECT_EQ(ko.place_stone(BLACK, point(ko, "C3"), captured), point(ko, "B3"));
    EXPECT_TRUE(captured);
    EXPECT_TRUE(hashes_match_scratch(ko));

    HashedBoard open = hashed_from_diagram({
        ". . . . .",
        ". X . . .",
        "X O . . .",
        ". X . . .",
        ". . . . .",
    });
    captured = false;
    // C3 also takes B3 here, but it has liberties at C4, D3 and C2, so white cannot retake, and
    // PASS stands for no ko.
    EXPECT_EQ(open.place_stone(BLACK, point(open, "C3"), captured), PASS);
    EXPECT_TRUE(captured);
    EXPECT_EQ(open.prisoners[BLACK], 1);
    EXPECT_TRUE(hashes_match_scratch(open));

    HashedBoard two = hashed_from_diagram({
        ". . . . .",
        ". X O X .",
        "X O . O X",
        ". X O X .",
        ". . . . .",
    });
    // Both B3 and D3 are taken, while C4 and C2 live on through C5 and C1. Black's stone then has
    // two liberties, so there is no ko.
    EXPECT_EQ(two.place_stone(BLACK, point(two, "C3"), captured), PASS);
    EXPECT_TRUE(hashes_match_scratch(two));
}

TEST(HashedPlacement, SuicidesLeaveHashesAsFromScratch) {
    // B1 takes its own stone A1 with it; E1 is a suicide inside white's stones.
    HashedBoard board = hashed_from_diagram({
        ". . . . .",
        ". . . . .",
        ". . . . .",
        "O O . . O",
        "X . O O .",
    });
    const HashedBoard before = board;
    bool captured = false;
    EXPECT_EQ(board.place_stone(BLACK, point(board, "B1"), captured), PASS);
    EXPECT_FALSE(captured);
    EXPECT_EQ(board.get_color(point(board, "B1")), EMPTY);
    EXPECT_EQ(board.get_color(point(board, "A1")), EMPTY);
    EXPECT_TRUE(hashes_match_scratch(board));
    EXPECT_TRUE(board_invariants_hold(board));

    EXPECT_EQ(board.place_stone(BLACK, point(board, "E1"), captured), PASS);
    EXPECT_FALSE(captured);
    EXPECT_EQ(board.get_color(point(board, "E1")), EMPTY);
    // Stones lost to their own side's suicide count neither as a capture nor as prisoners; white's
    // five stones are untouched.
    EXPECT_EQ(board.prisoners, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(board.total_stones, (std::array<int, 2>{0, 5}));
    EXPECT_TRUE(hashes_match_scratch(board));
    EXPECT_TRUE(board_invariants_hold(board));
    EXPECT_NE(board.ko_hash, before.ko_hash);
}

TEST(HashedPlacement, PrisonerCountsBeyondTheKeyTableShareTheLastKey) {
    HashedBoard board = hashed_from_diagram({
        ". . . . .",
        ". X . . .",
        "X O . . .",
        ". X . . .",
        ". . . . .",
    });
    // The count starts three past the table size and the capture makes it four past. The update
    // and compute_hash must both map such counts to the last key, or the two hashes would part.
    board.prisoners[BLACK] = ZobristKeys::PRISONER_COUNTS + 3;
    // Setting prisoners directly bypasses the upkeep, so hash is recomputed; ko_hash does not
    // include prisoners and stays valid.
    board.hash = board.compute_hash();
    bool captured = false;
    board.place_stone(BLACK, point(board, "C3"), captured);
    EXPECT_TRUE(hashes_match_scratch(board));
}

TEST(HashedPlacement, KoHashAfterEqualsPlayingTheMove) {
    // White's D3-D2-C2 string touches C3 from two sides; B3 is a single stone in atari.
    HashedBoard board = hashed_from_diagram({
        ". . . . .",
        ". X . X .",
        "X O . O X",
        ". X O O X",
        ". . X X .",
    });
    const int c3 = point(board, "C3");
    const uint64_t predicted = board.ko_hash_after(BLACK, c3);
    EXPECT_EQ(board.ko_hash_after(BLACK, PASS), board.ko_hash);
    // E5 takes nothing, so one point changes: its EMPTY key is XORed out and its WHITE key in.
    EXPECT_EQ(board.ko_hash_after(WHITE, point(board, "E5")),
              board.ko_hash ^ ZobristKeys::point_keys[EMPTY][point(board, "E5")] ^
                  ZobristKeys::point_keys[WHITE][point(board, "E5")]);
    HashedBoard played = board;
    bool captured = false;
    played.place_stone(BLACK, c3, captured);
    // B3 gives one prisoner and the D3-D2-C2 string three. The string borders C3 twice, so
    // handling it once per neighbour would cancel its keys out again and spoil the prediction.
    EXPECT_EQ(played.prisoners[BLACK], 4);
    EXPECT_EQ(predicted, played.ko_hash);
    EXPECT_EQ(board.ko_hash, board.compute_ko_hash()) << "the prediction changes nothing";
}

// ---- Random sequences ----

class RandomHashedGames : public testing::TestWithParam<int> {};

// The same moves on a Board and a HashedBoard give the same boards and answers (the hashed board
// has no fast path of its own), and the hashes stay equal to their values from scratch.
TEST_P(RandomHashedGames, AgreeWithTheBoardAndWithHashesFromScratch) {
    const int size = GetParam();
    // The seed depends on the size alone, which makes the generator repeat its sequence from run
    // to run.
    std::mt19937 rng(static_cast<unsigned>(size) * 104729u);
    Board plain;
    plain.setup(size);
    HashedBoard hashed = empty_hashed(size);
    int kos = 0;
    for (int move = 0; move < 3000; move++) {
        const int color = move % 2;
        const int v = random_placement(plain, color, rng);
        if (v == PASS) {
            // With no placement found, both boards start over together; resetting one alone would
            // make the comparisons below meaningless.
            plain.setup(size);
            hashed = empty_hashed(size);
            continue;
        }
        bool plain_captured = false;
        bool hashed_captured = false;
        const int plain_ko = plain.place_stone(color, v, plain_captured);
        const int hashed_ko = hashed.place_stone(color, v, hashed_captured);
        ASSERT_EQ(plain_ko, hashed_ko) << plain.vertex_to_text(v);
        ASSERT_EQ(plain_captured, hashed_captured);
        ASSERT_EQ(plain.square, hashed.square);
        ASSERT_EQ(plain.empty_list, hashed.empty_list);
        ASSERT_EQ(plain.prisoners, hashed.prisoners);
        ASSERT_TRUE(hashes_match_scratch(hashed)) << "move " << move;
        kos += hashed_ko != PASS;
    }
    // Guards against a run that never met a ko; the boards of size 2 and 3 are not held to it.
    if (size >= 4) {
        EXPECT_GT(kos, 0);
    }
}

// Applies to each TEST_P of this suite, including the one defined below.
INSTANTIATE_TEST_SUITE_P(Sizes, RandomHashedGames, testing::Values(2, 3, 5, 9, 19, 25));

// The hashed board takes suicides on any point, also inside the opponent's stones.
TEST_P(RandomHashedGames, AnyEmptyPointKeepsInvariantsAndHashes) {
    const int size = GetParam();
    std::mt19937 rng(static_cast<unsigned>(size) * 31337u);
    HashedBoard board = empty_hashed(size);
    int eye_suicides = 0;
    for (int move = 0; move < 2000; move++) {
        const int color = move % 2;
        const int v = board.empty_list[rng() % static_cast<unsigned>(board.empty_count)];
        // Decided before the placement, because place_stone changes the very board the question is
        // asked about.
        const bool eye_suicide = (board.neighbors[v] & (color == BLACK ? 0x40 : 0x4)) &&
                                 board.is_suicide(v, color);
        bool captured = false;
        board.place_stone(color, v, captured);
        eye_suicides += eye_suicide;
        if (eye_suicide) {
            ASSERT_EQ(board.get_color(v), EMPTY);
        }
        ASSERT_TRUE(hashes_match_scratch(board)) << "move " << move;
        ASSERT_TRUE(board_invariants_hold(board)) << "move " << move;
        // A full board has no point to draw, and the modulo by empty_count would divide by zero.
        if (board.empty_count == 0) {
            board = empty_hashed(size);
        }
    }
    if (size >= 3) {
        EXPECT_GT(eye_suicides, 0);
    }
}
