// How the prior model sees a candidate move: the 12-point pattern key around it and 110 feature
// bits of tactics, playout ownership, influence, edge and last-move distances and the pass.
#pragma once

#include <bitset>
#include <vector>

#include "playout/OwnershipStats.h"
#include "playout/PriorWeightFile.h"

class FastState;

// The first bit of each group of feature bits. Within a group the bit is the first one plus the
// quantity's value or class, as the comments say. Below, c is the side to move, o the other
// colour, r the share of the playouts in which c owned the point.
namespace prior_feature {
constexpr int OWN_SHARE = 0;             // 0-9: r in tenths, [0.9, 1.01) in bit 9
constexpr int CRITICALITY = 10;          // 10-16: criticality of the point, seven classes
constexpr int SAVES_STRING = 17;         // 17-20: saves an own string in atari of 1, 2, 3, 4+ stones
constexpr int SAVES_WITH_EMPTY = 21;     // 21-24: saves one, with 0-3 empty neighbours
constexpr int SAVES_BY_SHARE = 25;       // 25-27: saves one; r >= 0.6, 0.4 < r < 0.6, else
constexpr int TWO_EMPTY_OWN_LIBS = 28;   // 28-33: 2 empty neighbours, own liberties 2-6, 7+
constexpr int THREE_EMPTY_OWN_LIBS = 34; // 34-39: 3 empty neighbours, own liberties 2-6, 7+
constexpr int FEW_OWN_LIBS_UNOWNED = 40; // own liberties 1-6 and r not above 0.4
constexpr int CAPTURES = 41;             // 41-44: captures a string of 1, 2, 3, 4+ stones
constexpr int CAPTURES_BY_SHARE = 45;    // 45-47: captures; r >= 0.6, 0.4 < r < 0.6, else
constexpr int SELF_ATARI = 48;
constexpr int KO_OPPONENT_LIBS = 49;     // 49-50: a ko point is set, opponent liberties 2, 3
constexpr int OPPONENT_LIBS = 51;        // 51-56: opponent liberties 2-6, 7+
constexpr int LIBERTY_RACE = 57;         // 57-61: opponent vs own liberties: > +1, +1, =, -1, < -1
constexpr int OPPONENT_BY_SHARE = 62;    // 62-64: next to the opponent; r >= 0.6, 0.4 < r < 0.6, else
constexpr int PASS_MOVE = 65;            // 65-66: the pass after 0 or 1 passes
constexpr int EDGE_DISTANCE = 67;        // 67-72: distance to the edge 0-4, 5+
constexpr int INFLUENCE = 73;            // the influence map is not 0 at the point
constexpr int TERRITORY = 74;            // the territory map is not 0 at the point
constexpr int LAST_MOVE_DISTANCE = 75;   // 75-90: distance 2-16, 17+ to the last move
constexpr int PREV_MOVE_DISTANCE = 91;   // 91-106: the same to the move before
constexpr int LADDER_ESCAPE_FAILS = 107; // saving a string into 2 empty points, and the ladder works
constexpr int SHARES_STRINGS = 108;      // 108-109: 1, 2+ strings next to both it and the last move
}  // namespace prior_feature

struct MoveFeatures {
    // The key of the pass, never produced by the 12 points of a board point.
    static constexpr int PASS_KEY = 0xffffff;

    // The pattern key from the point of view of the side to move.
    int pattern_key = 0;
    std::bitset<PRIOR_FEATURE_COUNT> features;

    // Fills the record for the move `vertex` (a legal empty point or PASS) of the side to move.
    // The maps are those of the position (Board::influence_map, Board::territory_map), and the
    // ownership statistics (the process-wide ones unless given) must describe it (playouts run on
    // it). Reads the statistics without a lock while playouts may add to them.
    void gather(const FastState& position, const std::vector<int>& influence, const std::vector<int>& territory,
                int vertex, const OwnershipStats& ownership = OwnershipStats::get_instance());
};
