// One node of a parsed SGF game tree: its properties, its children and the position after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/GameState.h"
#include "board/HistoryState.h"

class SgfNode {
public:
    using Properties = std::multimap<std::string, std::string, std::less<>>;

    // The positions of one tree may use at most this much memory; a record that needs more
    // (every node holds a whole position and its hash histories) is refused while its
    // states are built, before it can exhaust the machine.
    static constexpr std::size_t MAX_STATE_BYTES = std::size_t{512} << 20;

    // An empty node: not loaded, winner 3, no children, no properties, no state.
    SgfNode() = default;
    // A tree owns its nodes alone: it moves, it is never copied (a copy would duplicate
    // every position of the game).
    SgfNode(const SgfNode&) = delete;
    SgfNode& operator=(const SgfNode&) = delete;
    SgfNode(SgfNode&&) noexcept = default;
    SgfNode& operator=(SgfNode&&) noexcept = default;
    // Destroys the whole subtree without recursion, so records of any length are safe.
    ~SgfNode();

    // Parses one game text into this node as the root of a new tree (whatever the node held
    // before is dropped), starts its position as a 19x19 game with komi 7.5 and builds the
    // position of every node. Raises std::runtime_error while building ("SGF Game is not a
    // Go game", "Board size not supported.", "Board size changes inside the game", "Komi not
    // supported.", "Handicap not supported.", "Illegal SGF move", "Illegal move", "Too many
    // setup points", "SGF game too large"); the tree is then fully parsed and its states
    // built up to the failing node.
    // A text whose tree alone would pass the position cap (MAX_STATE_BYTES, see
    // SgfReader::parse_sequence) is refused while it is parsed, with "SGF game too large":
    // the node then holds part of the text and no state.
    // Without `keep_positions` only the root keeps its position (see build_states).
    void load_text(std::string_view text, std::size_t max_state_bytes = MAX_STATE_BYTES,
                   bool keep_positions = true);
    // load_text of game number index of the file; raises the errors of
    // SgfReader::game_from_file too, and "No game in file" when no node of the game holds
    // a property (as "(;)").
    void load_file(const std::string& file_name, unsigned index, bool keep_positions = true);

    // Applies this node's properties to its state, then sets up and builds every child,
    // depth first and without recursion. The state must have been set up. The positions
    // below are held by this node: a node moved out of the tree must not outlive it.
    // Without `keep_positions` every position below this node is dropped as soon as its
    // subtree is built, so memory follows the number of nodes and not the positions: the
    // tree is checked as it would be built, replay_main_line still works, and no node below
    // this one has a state (has_state is false, get_state raises).
    void build_states(std::size_t max_state_bytes = MAX_STATE_BYTES, bool keep_positions = true);

    // Appends one value under the identifier, after any values it already has.
    void add_property(std::string identifier, std::string value);
    // Appends an empty child and returns it. The reference stays valid until this node
    // gets its next child.
    SgfNode& add_child();

    // First value of the property, or nullptr when the node has none.
    const std::string* find_property(std::string_view identifier) const;
    // Every value of the property, in the order of the text.
    std::vector<std::string_view> property_values(std::string_view identifier) const;
    const Properties& get_properties() const { return properties; }

    // The child at that index, or nullptr when there is none.
    SgfNode* get_child(std::size_t index);
    const SgfNode* get_child(std::size_t index) const;
    std::size_t child_count() const { return children.size(); }

    // Whether the position of this node was set up. After a failed load, the nodes past the
    // failing one have none, and callers walking on must stop before them.
    bool has_state() const { return state != nullptr; }
    // The position after this node; raises std::runtime_error when it has none.
    const HistoryState& get_state() const;
    // The memory that the positions built by build_states on this node hold (the whole tree's
    // on a root loaded with its positions kept), as the position cap counts it.
    std::size_t position_bytes() const;
    std::uint8_t get_winner() const { return winner; }
    bool is_loaded() const { return loaded; }

    // Vertex of this node's move of that colour (property "B" for BLACK, "W" for WHITE),
    // PASS for a pass, 0 when it has none. Raises "Illegal SGF move" for a point text that
    // is not on this node's board, or when the node has no position to read it on.
    int move_for(int color) const;
    // A point text on this node's board: the vertex, or PASS for an empty text or, below
    // 20x20, "tt". Raises "Illegal SGF move" as move_for does.
    int parse_vertex(std::string_view text) const;

    // Number of nodes on the chain of first children from this node, minus one.
    int main_line_length() const;
    // State of the node count+1 first-child steps below this one, or of the last node of the
    // chain that has a state when the chain is shorter. This node must have a state.
    const HistoryState& state_at(int count) const;
    // The main line's moves: starting with the side to move of this node, the colour flips
    // at every node below and a node's move of that colour is listed when it has one.
    // Stops at the first node without a state, or whose move of that colour cannot be read.
    std::vector<int> main_line_moves() const;
    // A game started from this node's position, with the setup of the main-line nodes before
    // the first move (its start position), then with the moves of the next count main-line
    // nodes played (all of them for the largest count), each with the colour the record gives
    // it, as the tree's positions have them. A node without a move, or whose move lands on a
    // stone, is skipped. Raises "Setup after a move not supported" for a node among those
    // count that holds setup (AB, AW, AE). This node must have a state.
    GameState replay_main_line(unsigned count) const;

private:
    struct Move {
        int color;
        int vertex;  // 0 for none
    };
    // The move this node plays: of the colour to move when it has one, else of the other
    // colour; vertex 0 when it has neither. Raises as move_for does.
    Move own_move(int to_move) const;
    bool holds_a_property() const;

    // The board size that this node's SZ names, or that its GM implies (an SZ of 19 is then
    // added); nothing without either. Raises "SGF Game is not a Go game" and "Board size not
    // supported." (also for a rectangle, "19:9").
    std::optional<int> board_size_property();
    // Steps of building one node's own position from its properties. Only the node where the
    // building starts may set the board size; below it an SZ (or a GM that implies 19x19) must
    // name the size the position already has (start_child checks it).
    void apply_properties();
    // Whether the node holds setup: AB, AW or AE.
    bool holds_setup() const;
    // The node's setup on the position: its AE points emptied, `black_stones` and its AW
    // played as setup stones, then its PL. Raises "Illegal SGF move" and "Illegal move".
    void apply_setup(HistoryState& position,
                     const std::vector<std::string_view>& black_stones) const;
    // The vertices of a list of point texts, where "aa:cc" stands for every point of the
    // rectangle with those corners; PASS for a pass. Raises as parse_vertex does, and "Too many
    // setup points" when the list names more points than the board has.
    std::vector<int> setup_points(const std::vector<std::string_view>& values) const;
    void play_setup_stones(HistoryState& position, int color,
                           const std::vector<std::string_view>& points) const;
    // Empties the points (AE); the histories go on as after one more setup stone.
    void clear_points(HistoryState& position, const std::vector<std::string_view>& points) const;
    // Sets up the child's position: this node's, then the child's move (own_move).
    // `slot` holds this node's position (a copy, or the position itself once this node no
    // longer needs it) and becomes the child's.
    void start_child(SgfNode& child, HistoryState& slot) const;
    class PassingPosition;
    // Whether this node's position was built, whether it is still held or not.
    bool was_built() const { return state != nullptr || board_size != 0; }
    // The board size of the position built, held or not.
    int built_size() const { return state != nullptr ? state->get_board_size() : board_size; }

    bool loaded = false;
    // Result code of this node's own RE and GN: 0 black won, 1 white won,
    // 2 no RE or a result on time, 3 not determined.
    std::uint8_t winner = 3;
    // The position after this node, held in the store of the node whose build_states set it
    // up (the root's, after load_text); null until then.
    HistoryState* state = nullptr;
    std::vector<SgfNode> children;
    Properties properties;
    // Every position built by build_states on this node, its own first.
    std::vector<HistoryState> positions;
    // The board size of a position built and then dropped (positions not kept); 0 otherwise.
    int board_size = 0;
};
