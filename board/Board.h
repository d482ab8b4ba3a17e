// The Go board: square colours, strings with their liberties and sizes, neighbour counts, empty points.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "board/BoardConstants.h"
#include "board/PointList.h"

// For the pattern-code members (playout/PlayoutPattern.cpp).
struct MoveCandidate;
class OwnershipStats;
class PlayoutPatternTable;

// The prior model's two maps of one position (Board::prior_maps).
struct PriorMaps {
    std::vector<int> influence;
    std::vector<int> territory;
};

// A plain value type: copied whole, never shared. Every operation keeps the strings, liberty counts,
// neighbour words and the empty list exact and allocates nothing. Colour arguments are BLACK or
// WHITE and vertices are points of the board unless a declaration says otherwise.
//
// The data members are public so that the readers of the engine (playouts, network inputs, tests)
// can read them directly; only the operations of Board and its derived classes change them.
class Board {
public:
    // ---- Set-up and basic queries ----

    // Resets to an empty board of size 2..MAX_BOARD_SIZE with black to move.
    void setup(int size);
    // Column x and row y counted from 0 at the bottom left.
    int vertex_at(int x, int y) const { return vertex_at_size(board_size, x, y); }
    // The same on a board of the given size.
    static int vertex_at_size(int size, int x, int y) { return (y + 1) * (size + 2) + x + 1; }
    int get_board_size() const { return board_size; }
    int get_to_move() const { return to_move; }
    // Changes only the side to move (a derived position's hash is left as it was).
    void set_to_move(int color) { to_move = color; }
    // Any square, border included.
    int get_color(int vertex) const { return square[vertex]; }
    // MAX_SQUARES for a square without a stone.
    int get_string_id(int vertex) const { return string_id[vertex]; }
    int get_string_size(int vertex) const { return string_size[string_id[vertex]]; }
    // For a square without a stone: the sentinel count, far above any tested threshold.
    int get_liberties(int vertex) const { return liberties[string_id[vertex]]; }
    // Neighbours of colour c (border counts for both colours), or empty neighbours for c = EMPTY.
    int count_neighbors(int color, int vertex) const { return (neighbors[vertex] >> (4 * color)) & 7; }

    // ---- Stone placement ----

    // Places a stone on an empty point, capturing and merging. Sets `captured` when something was
    // taken (never clears it). Returns the simple-ko point, or PASS. Precondition: the move is not a
    // suicide on a point whose four neighbours are all opponent stones or border.
    int place_stone(int color, int vertex, bool& captured);
    // True when a stone there would have no liberty and capture nothing.
    bool is_suicide(int vertex, int color) const;
    // True when a stone there would capture nothing and leave its string at most one liberty.
    bool is_self_atari(int color, int vertex) const;
    // Neighbour upkeep of a stone placed on / removed from `vertex`: neighbour words of the four
    // neighbours and one liberty per distinct neighbouring string id.
    void add_neighbor(int vertex, int color);
    void remove_neighbor(int vertex, int color);
    // Joins string `absorbed` into string `surviving`, counting shared liberties once.
    void merge_strings(int surviving, int absorbed);

    // ---- Liberties and neighbouring strings ----

    // Appends the liberties of the string through `stone` not yet in `list`, until it holds 3 (or 2)
    // entries. Entries present at the call count towards the limit.
    void gather_liberties(int stone, PointList& list) const;
    void gather_two_liberties(int stone, PointList& list) const;
    // Distinct string ids of the stones (either colour) next to `vertex`, in direction order.
    PointList adjacent_strings(int vertex) const;
    // One id per neighbour of colour `color` whose string has at most `max_liberties` liberties;
    // a string touching `vertex` twice is listed twice.
    PointList adjacent_weak_strings(int color, int vertex, int max_liberties) const;
    // The first empty neighbour of the first stone with one, walking the string's circle from
    // `stone`: the last liberty of a string in atari. PASS for a string without liberties.
    // Defined in board/BoardAnalysis.cpp.
    int last_liberty(int stone) const;

    // ---- Coordinate text and printing ----

    // "D4", "T19", "pass", "resign"; "error" for a vertex outside the padded board.
    std::string vertex_to_text(int vertex) const;
    // Two-letter SGF point ("aa" top left); "tt" for pass and resign.
    std::string vertex_to_sgf(int vertex) const;
    // The coordinates of the string through a stone, from the stone named by its id, blank-separated.
    std::string string_stones_text(int vertex) const;
    // The coordinates of all stones, column by column, blank-separated.
    std::string stone_list_text() const;
    // The diagram through log_printf, with `last_move` bracketed.
    void print_board(int last_move) const;

    // ---- Board analysis (board/BoardAnalysis.cpp) ----
    // None of these changes the board; the ones that try moves play them on private copies.

    // Liberties of the string that a stone of `color` on the empty point would form, captures
    // included; 0 when the move is a suicide. Copies the board.
    int liberties_after_move(int color, int vertex) const;
    // Whether the string of `color` in atari whose last liberty is `escape` is still caught after
    // extending there. Callers pass depth 0; readings below six nested branchings count as
    // escaping. A straight ladder is read on one copy; each branch copies again.
    bool ladder_reads_capture(int color, int escape, int depth) const;
    // Whether `color` playing the empty point puts a neighbouring two-liberty string in atari that
    // the ladder then catches.
    bool is_ladder_atari(int color, int vertex) const;
    // Whether the empty point is a true eye of `color`; `own_point` (or -1) is a point taken to hold
    // a stone of `color`.
    bool is_true_eye(int own_point, int color, int vertex) const;
    // True eyes next to the string with that id: 0, 1 or 2 (counting stops at 2).
    int count_true_eyes(int own_point, int string) const;
    // Appends the id of the stone's string and, recursively, of every string of its colour linked to
    // it: sharing two liberties, or one liberty with three neighbours of the colour (border counts).
    // Strings already listed are not visited again.
    void collect_linked_strings(std::vector<int>& strings, int stone) const;
    // The stones of all strings linked to the stone's, string by string.
    std::vector<int> linked_group_stones(int stone) const;
    // The points, followed by every empty neighbour of each of them (repeats are kept).
    std::vector<int> add_adjacent_empties(const std::vector<int>& points) const;
    // Stones of the opponent strings with at most 3 liberties among the eight points around the
    // stones (all of one colour), string by string in ascending id order.
    std::vector<int> weak_neighbor_stones(const std::vector<int>& stones) const;
    // Whether playing `vertex` takes the last liberty of the string with that id; always false for
    // a string of the side to move.
    bool captures_string(int vertex, int string) const;

    // ---- Scoring and influence maps (board/Scoring.cpp) ----
    // None of these runs inside playouts; the maps allocate one vector each.

    // The stones of `color` and every empty point connected to them through empty points.
    std::bitset<MAX_SQUARES> reachable_points(int color) const;
    // Area by reach: points reached by black alone minus points reached by white alone, minus
    // komi. Points reached by both or by neither count for nobody.
    float area_score(float komi) const;
    // Stones plus one-point eyes (all four neighbours one colour or border), black minus white,
    // minus komi.
    float quick_score(float komi) const;
    // A copy on which the stones that the playout ownership statistics call dead are EMPTY: black
    // stones owned by black in under 20% of the playouts, white ones in over 80%. Only the colours
    // change (strings, counts and lists are stale), which is enough for the maps. With no playout
    // counted, every stone stays. Without an argument the statistics are the process-wide ones.
    Board copy_without_dead_stones() const;
    Board copy_without_dead_stones(const OwnershipStats& ownership) const;
    // Dilation and erosion of +128 (black stone) / -128 (white stone) starting values, one entry per
    // square (border squares stay 0): positive is black influence, negative white.
    std::vector<int> dilation_erosion_map(int dilations, int erosions) const;
    // The map as characters through log_printf, one line per row from the top: X / w / x for black
    // influence on a black stone / white stone / empty point, b / O / o for white influence, '.'
    // for none.
    void print_map(std::vector<int> map) const;
    // The prior model's maps, both on copy_without_dead_stones(): 5 dilations and 21 erosions
    // (influence) or 10 erosions (territory).
    std::vector<int> influence_map() const;
    std::vector<int> territory_map() const;
    // Both maps at once, on the copy without the stones that `ownership` calls dead: the territory
    // map is the influence map's state after its tenth erosion, so the steps before are shared.
    PriorMaps prior_maps(const OwnershipStats& ownership) const;

    // ---- Prior-model patterns (playout/PriorPattern.cpp) ----

    // The 24-bit key of the 12 points within distance 2 of the point (2 bits each: BLACK, WHITE,
    // EMPTY, BORDER), the smallest over the eight rotations and reflections of the shape; with
    // `flip`, BLACK and WHITE are exchanged first. All 12 points empty give 0xaaaaaa. Reads 12
    // squares at most and never leaves the padded board.
    int prior_pattern_key(int vertex, bool flip) const;

    // ---- Playout move candidates ----
    // The local candidate sources of the playout policy, defined in playout/PlayoutCandidates.cpp.
    // Each appends to `list` (allocating only while the list grows) and changes nothing on the
    // board but critical_points. `color` is the side that would play the candidates, `last_move`
    // a stone of its opponent and `ko` the simple-ko point, which no source offers. The feature
    // weights must be prepared (the playout pattern table built) before any source runs.

    // One id per contact: a string touching another on several sides is listed several times.
    struct StringContacts {
        // Each contact is a distinct pair of neighbouring points of the board.
        static constexpr int CAPACITY = 2 * MAX_BOARD_SIZE * (MAX_BOARD_SIZE - 1);
        void push(int id) { ids[count++] = static_cast<uint16_t>(id); }
        const uint16_t* begin() const { return ids.data(); }
        const uint16_t* end() const { return ids.data() + count; }
        int size() const { return count; }
        std::array<uint16_t, CAPACITY> ids;  // left uninitialised: only the first `count` are read
        int count = 0;
    };

    // The capture of the opponent string in atari next to the empty `point` (saved by the
    // opponent's previous generation in critical_points); nothing when there is none.
    void add_capture_candidate(int color, int point, std::vector<MoveCandidate>& list) const;
    // Escapes of the own strings in atari next to the last move and the captures that save them.
    // Remembers in critical_points the escape of a string that no capture saves when that escape
    // is a self-atari or the ko point.
    void add_escape_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list);
    // Captures of up to four opponent strings in atari touching the string of `own_stone`, each
    // saving it. True when such an opponent string exists, even if only the ko point takes it.
    bool add_saving_captures(int own_stone, int ko, std::vector<MoveCandidate>& list) const;
    // For own strings of 2 or 3 liberties next to the last move that cannot gain liberties: the
    // liberties of touching opponent strings that cannot gain liberties either.
    void add_counterattack_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list) const;
    // The vital points of the small regions enclosed by the last move's colour next to it.
    void add_nakade_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list) const;
    // The vital point of the region of at most six empty points through `start`, bounded by
    // stones of `region_color` and the border; nothing for a region touching the other colour.
    void add_nakade_point(int region_color, int start, int ko, std::vector<MoveCandidate>& list) const;
    // The empty points of the eight around the last move, except suicides in the opponent's shape.
    void add_neighbor_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list) const;
    // Gathers up to three liberties of the string `string_stone` into `liberty_list` (which starts
    // empty) and tells whether a stone on one of them would give the string more liberties: an
    // empty point beyond the list, or an own string with more liberties than were gathered.
    bool can_gain_liberties(int string_stone, PointList& liberty_list) const;
    // The ids of the opponent strings with at most `max_liberties` liberties touching the string
    // of `string_stone`, one per contact, walking its stones in circle order.
    StringContacts adjacent_opponent_strings(int string_stone, int max_liberties) const;
    // All four neighbours are the other colour's stones or border, none of those strings in atari.
    bool is_suicide_in_opponent_shape(int color, int vertex) const;
    // The empty `vertex` is an eye of `color` as the playouts see it: all four neighbours are its
    // stones or border, and of the diagonals none holds the other colour on the edge, at most one
    // inside the board.
    bool is_playout_eye(int color, int vertex) const;

    // ---- Pattern codes ----
    // The 3x3 codes of the playout policy (layout in playout/PlayoutCode.h); defined in
    // playout/PlayoutPattern.cpp.

    // The colours of the eight squares around `vertex`, the first of extra_dirs in the highest bits.
    uint32_t playout_colour_word(int vertex) const {
        uint32_t colours = 0;
        for (int offset : extra_dirs) {
            colours = (colours << 2) | static_cast<uint32_t>(square[vertex + offset]);
        }
        return colours;
    }
    // The raw code of an empty point: the colours of its eight surrounding squares and the
    // liberty classes min(liberties - 1, 3) of its four neighbours (3 for empty and border).
    uint32_t playout_raw_code(int vertex) const {
        const auto liberty_class = [this](int next) {
            const int libs = liberties[string_id[next]];
            return static_cast<uint32_t>(libs >= 4 ? 3 : libs - 1);
        };
        return playout_colour_word(vertex) | liberty_class(vertex + dirs[0]) << 22
               | liberty_class(vertex + dirs[3]) << 20 | liberty_class(vertex + dirs[1]) << 18
               | liberty_class(vertex + dirs[2]) << 16;
    }
    // The canonical code of the eight squares around `vertex` with the liberty classes
    // `classes` (bits 16-23 of a raw code), black and white exchanged when `flip` is set (for
    // white to move). Reads only the eight squares.
    uint32_t playout_pattern_code(int vertex, uint8_t classes, bool flip) const;
    // Weighs a candidate on the empty point `vertex` for `color` to play it: sets its pattern
    // index, multiplies its weight by the pattern weight and, for a self-atari, adds the
    // self-atari or suicide flags with their feature weights. Changes nothing on the board.
    void weigh_candidate(MoveCandidate& candidate, int vertex, int color, const PlayoutPatternTable& table) const;

    // ---- Data ----

    std::array<int8_t, MAX_SQUARES> square{};
    // Stones of a string form a circle; entry MAX_SQUARES points to itself.
    std::array<uint16_t, MAX_SQUARES + 1> next_stone{};
    // For a stone, the vertex of one stone of its string; MAX_SQUARES for any other square.
    std::array<uint16_t, MAX_SQUARES + 1> string_id{};
    // Per string id; entries of ids no longer live are stale. Entry MAX_SQUARES starts at
    // SENTINEL_LIBERTIES so that empty and border squares never look like a string in atari.
    std::array<uint16_t, MAX_SQUARES + 1> liberties{};
    std::array<uint16_t, MAX_SQUARES + 1> string_size{};
    // Black neighbours in bits 0-2, white in bits 4-6, empty in bits 8-10; border adds 0x11.
    std::array<uint16_t, MAX_SQUARES> neighbors{};
    // The row below, the column to the right, the row above, the column to the left.
    std::array<int, 4> dirs{};
    // The eight surrounding squares from the lower left, row by row.
    std::array<int, 8> extra_dirs{};
    // Stones captured by each colour (index = the capturing colour).
    std::array<int, 2> prisoners{};
    std::array<int, 2> total_stones{};
    // Saved by the playout move generator for its next move; copied with the board.
    std::vector<int> critical_points;
    // The empty points in no fixed order; empty_index is each one's position in the list.
    std::array<uint16_t, MAX_SQUARES> empty_list{};
    std::array<uint16_t, MAX_SQUARES> empty_index{};
    int empty_count = 0;
    int to_move = BLACK;
    int num_squares = 0;
    int board_size = 0;

    static constexpr uint16_t SENTINEL_LIBERTIES = 0x4000;

protected:
    // What the general placement path did, for the hash upkeep of a derived board.
    struct PlacementResult {
        int captured_stones;
        int last_captured;  // the neighbour through which the last string was taken, or PASS
    };
    // The general placement path: capture, merge, and removal of a suicided string. `hooks` is told
    // of every stone placed and removed (stone_placed / stone_removed with colour and vertex), which
    // lets HashedBoard keep its keys in step. Defined in BoardPlacement.h.
    template <typename Hooks>
    PlacementResult place_stone_general(int color, int vertex, bool& captured, Hooks& hooks);
    // Empties the string through `stone`, following its circle from there; returns its size.
    template <typename Hooks>
    int remove_string(int stone, Hooks& hooks);

    void make_single_stone(int color, int vertex, int string_liberties);
    void add_empty(int vertex);
    void remove_empty(int vertex);

private:
    int place_stone_in_eye(int color, int vertex, bool& captured);
    void gather_liberties_up_to(int stone, PointList& list, int limit) const;
};
