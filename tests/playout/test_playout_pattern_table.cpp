// Tests of the playout pattern codes, their canonical form and the lookup table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "playout/PlayoutCode.h"
#include "playout/PlayoutPatternData.h"
#include "playout/PlayoutPatternTable.h"
#include "tests/playout/PatternTableAccess.h"
#include "tests/playout/PatternWindow.h"

namespace {

using namespace playout_code;

// Checks the generated pattern lists and the table that maps a raw code and a side to move to a
// pattern number. The raw list holds the neighbourhoods admitted by the listing rules, and the
// shorter pattern list holds canonical codes, whose position in the list is the pattern number.
// The tests first establish the order and content of the lists, then that the hash gives each raw
// code a slot of its own, and finally that table lookups agree with canonical codes computed
// independently. The searches in the two helpers below work only while both lists are ascending.
constexpr int BLACK_TO_MOVE = 0;
constexpr int WHITE_TO_MOVE = 1;

// A binary search, so a check over the whole raw list stays quick even when it is repeated for
// each symmetry.
bool is_listed(std::uint32_t code) {
    return std::binary_search(playout_raw_codes.begin(), playout_raw_codes.end(), code);
}

// Returns -1 for a code without a pattern, where the table returns 0. The difference lets the
// tests tell a missing pattern from the real pattern 0.
int pattern_of(std::uint32_t canonical) {
    const auto it = std::lower_bound(playout_pattern_codes.begin(), playout_pattern_codes.end(), canonical);
    if (it == playout_pattern_codes.end() || *it != canonical) {
        return -1;
    }
    return static_cast<int>(it - playout_pattern_codes.begin());
}

TEST(PlayoutPatternLists, HaveTheirSizesAndAreStrictlyAscending) {
    EXPECT_EQ(playout_raw_codes.size(), 181203u);
    EXPECT_EQ(playout_pattern_codes.size(), 23518u);
    // The search looks for a neighbouring pair that does not rise. Since equal values count as
    // such a pair, this rules out duplicates as well.
    EXPECT_TRUE(std::adjacent_find(playout_raw_codes.begin(), playout_raw_codes.end(),
                                   [](auto a, auto b) { return a >= b; }) == playout_raw_codes.end());
    EXPECT_TRUE(std::adjacent_find(playout_pattern_codes.begin(), playout_pattern_codes.end(),
                                   [](auto a, auto b) { return a >= b; }) == playout_pattern_codes.end());
    // The list is ascending, so checking its last entry bounds all of them to 24 bits.
    EXPECT_LT(playout_raw_codes.back(), 1u << 24);
}

TEST(PlayoutPatternLists, CodeZeroAndTheEmptyNeighbourhoodHaveTheirPatterns) {
    EXPECT_EQ(playout_pattern_codes[0], 0u);
    // An empty square is binary 10, which gives aaaa for the eight squares, and class 3 four times
    // gives ff. A black stone and class 0 are both zero bits, so eight black stones in atari make
    // code 0.
    EXPECT_EQ(playout_pattern_codes[23515], 0xffaaaau);
    EXPECT_EQ(code_from_window("... ... ..."), 0xffaaaau);
    EXPECT_EQ(code_from_window("XXX X.X XXX", "0000"), 0u);
}

TEST(PlayoutPatternLists, PatternCodesAreCanonicalForBlackToMove) {
    for (std::uint32_t code : playout_pattern_codes) {
        // Canonicalising a pattern code must give the same code back; otherwise a lookup by
        // canonical form could never arrive at that entry.
        ASSERT_EQ(canonical_code(code & 0xffff, static_cast<std::uint8_t>(code >> 16), false), code);
        ASSERT_TRUE(is_listed(code)) << std::hex << code;
    }
}

TEST(PlayoutPatternLists, DisplacementsAreNonNegative) {
    EXPECT_TRUE(std::all_of(playout_hash_displacements.begin(), playout_hash_displacements.end(),
                            [](std::int32_t d) { return d >= 0; }));
}

// The search (fullest buckets first, each at its smallest free displacement) is deterministic
// and starts its table with these entries; a change of the search shows here.
TEST(PlayoutPatternLists, DisplacementsBeginWithTheKnownEntries) {
    const std::array<std::int32_t, 8> known = {5980, 6171, 7792, 1391, 41852, 6843, 11834, 875};
    EXPECT_TRUE(std::equal(known.begin(), known.end(), playout_hash_displacements.begin()));
}

// Neighbourhoods that the rules keep or leave out of the raw list.
struct ListingCase {
    const char* what;
    const char* window;
    const char* classes;  // below, left, right, above
    bool listed;
};

class RawCodeListing : public ::testing::TestWithParam<ListingCase> {};

// Tests membership in the raw list only; whether a listed neighbourhood also has a pattern is a
// separate matter.
TEST_P(RawCodeListing, FollowsTheRules) {
    const ListingCase& c = GetParam();
    EXPECT_EQ(is_listed(code_from_window(c.window, c.classes)), c.listed) << c.what;
}

// The classes must fit what the window shows. A lone stone below the centre with empty squares on
// both sides has at least three liberties, so classes 0 and 1 are impossible and 2 is the lowest.
// Stones joined inside the window form one string and must share a class, while X.X may have two
// different ones. A point enclosed by one colour with no enemy diagonal is left out, unless the
// surrounding stones are in atari.
INSTANTIATE_TEST_SUITE_P(
    Rules, RawCodeListing,
    ::testing::Values(
        ListingCase{"empty neighbourhood", "... ... ...", "3333", true},
        ListingCase{"edge below", "... ... ###", "3333", true},
        ListingCase{"corner lower left", "#.. #.. ###", "3333", true},
        ListingCase{"border on one square only", "... ... ..#", "3333", false},
        ListingCase{"border on two opposite sides", "### ... ###", "3333", false},
        ListingCase{"border on a side and a half", "##. ... ###", "3333", false},
        ListingCase{"empty orthogonal square with a class below 3", "... ... ...", "3330", false},
        ListingCase{"stone in atari seeing two more empty squares", "... ... .X.", "0333", false},
        ListingCase{"stone in atari walled in", ".O. ... OXO", "0332", true},
        ListingCase{"stone with 2 liberties seeing 3 empty squares", "... ... .X.", "1333", false},
        ListingCase{"stone with 2 liberties seeing 2 empty squares", "... ... .XO", "1333", true},
        ListingCase{"stone with 3 liberties seeing 3 empty squares", "... ... .X.", "2333", true},
        ListingCase{"one unit with two classes", "... X.. XX.", "0233", false},
        ListingCase{"one unit with one class", "... X.. XX.", "2233", true},
        ListingCase{"two units with different classes", "... X.X ...", "3233", true},
        ListingCase{"black eye without atari", "XXX X.X XXX", "1111", false},
        ListingCase{"black eye of four separate stones", ".X. X.X .X.", "3333", false},
        ListingCase{"black eye all in atari", "XXX X.X XXX", "0000", true},
        ListingCase{"black eye on the edge", "XXX X.X ###", "3111", false},
        ListingCase{"black shape with a white diagonal", "XXO X.X XXX", "1111", true},
        ListingCase{"white eye without atari", "OOO O.O OOO", "1111", false},
        ListingCase{"white eye in atari", "OOO O.O OOO", "0000", true}));

TEST(PlayoutPatternTable, EveryListedRawCodeTakesItsOwnSlot) {
    // The marker for a free slot has all 32 bits set and cannot be mistaken for a code, as codes
    // stay below 1 << 24.
    std::vector<std::uint32_t> owner(SLOT_COUNT, 0xffffffffu);
    for (std::uint32_t code : playout_raw_codes) {
        const int slot = playout_code_slot(code);
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, SLOT_COUNT);
        // The table can do without comparing keys only if no two listed codes meet in one slot.
        // This covers listed codes; it says nothing about the slot of an unlisted one.
        ASSERT_EQ(owner[static_cast<std::size_t>(slot)], 0xffffffffu)
            << std::hex << code << " and " << owner[static_cast<std::size_t>(slot)] << " share a slot";
        owner[static_cast<std::size_t>(slot)] = code;
    }
}

TEST(PlayoutPatternTable, CodeZeroIsPatternZeroAndTheEmptyNeighbourhoodPattern23515) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    EXPECT_EQ(table.index_of(0xffaaaa, BLACK_TO_MOVE), 23515);
    EXPECT_EQ(table.index_of(0xffaaaa, WHITE_TO_MOVE), 23515);
    EXPECT_EQ(table.index_of(0, BLACK_TO_MOVE), 0);
    // Eight white stones in atari around the point are code 0 once the colours are exchanged.
    EXPECT_EQ(table.index_of(code_from_window("OOO O.O OOO", "0000"), WHITE_TO_MOVE), 0);
}

// Turning a code keeps the side to move, while exchanging its colours also exchanges the side. The
// turned code must be listed too, because only listed codes are known to have a slot of their own.
TEST(PlayoutPatternTable, SymmetriesAndTheColourSwapOfACodeGiveOneIndex) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    for (std::uint32_t code : playout_raw_codes) {
        const int index = table.index_of(code, BLACK_TO_MOVE);
        const std::uint32_t swapped = swap_stone_colours(code);
        ASSERT_EQ(table.index_of(swapped, WHITE_TO_MOVE), index) << std::hex << code;
        for (const SquareMap& symmetry : WINDOW_SYMMETRIES) {
            const std::uint32_t turned = transform_code(code, symmetry);
            ASSERT_TRUE(is_listed(turned)) << std::hex << code;
            ASSERT_EQ(table.index_of(turned, BLACK_TO_MOVE), index) << std::hex << code;
            ASSERT_EQ(table.index_of(swap_stone_colours(turned), WHITE_TO_MOVE), index) << std::hex << code;
        }
    }
}

TEST(PlayoutPatternTable, EachCodeReadsThePatternOfItsCanonicalForm) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    for (std::uint32_t code : playout_raw_codes) {
        for (int colour : {BLACK_TO_MOVE, WHITE_TO_MOVE}) {
            const int pattern = pattern_of(canonical_code(code & 0xffff, static_cast<std::uint8_t>(code >> 16), colour == 1));
            // A listed code whose canonical form has no pattern must read 0 and not the -1 of
            // pattern_of().
            ASSERT_EQ(table.index_of(code, colour), pattern < 0 ? 0 : pattern) << std::hex << code;
        }
    }
}

// A pattern that no listed code reaches would have a weight that no lookup of a listed code could
// ever use.
TEST(PlayoutPatternTable, EveryPatternIsReachedForEitherSideToMove) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    for (int colour : {BLACK_TO_MOVE, WHITE_TO_MOVE}) {
        std::vector<bool> seen(PATTERN_COUNT, false);
        for (std::uint32_t code : playout_raw_codes) {
            seen[static_cast<std::size_t>(table.index_of(code, colour))] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), PATTERN_COUNT);
    }
}

TEST(PlayoutPatternTable, AnEyeFillThatCapturesNothingReadsPatternZero) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    // Black to move into a white eye with a black stone on a diagonal: listed, no pattern.
    const std::uint32_t code = code_from_window("XOO O.O OOO", "1111");
    // These two checks show where the 0 below comes from: the code is listed, so its slot is its
    // own, and its canonical form has no pattern. It is not a case of code 0.
    ASSERT_TRUE(is_listed(code));
    EXPECT_EQ(pattern_of(canonical_code(code & 0xffff, static_cast<std::uint8_t>(code >> 16), false)), -1);
    EXPECT_EQ(table.index_of(code, BLACK_TO_MOVE), 0);
    // White to move sees its own shape with a black diagonal: a pattern of its own.
    EXPECT_GT(table.index_of(code, WHITE_TO_MOVE), 0);
}

TEST(PlayoutPatternTable, ConcurrentFirstCallsShareOneTable) {
    // Done before any thread starts, so that the threads overlap only in get_instance().
    ensure_playout_weight_temperature();
    std::vector<PlayoutPatternTable*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop variable moves on, and each thread
        // writes only its own element. The vector already has its final size, so the elements stay
        // in place.
        threads.emplace_back([&seen, i] { seen[i] = &PlayoutPatternTable::get_instance(); });
    }
    // All threads must have finished before their results are read and before the vector they
    // refer to goes out of scope.
    for (auto& t : threads) {
        t.join();
    }
    for (auto* table : seen) {
        EXPECT_EQ(table, seen[0]);
    }
}

}  // namespace
