#include "sgf/SgfNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

#include "sgf/SgfReader.h"

namespace {

constexpr float DEFAULT_KOMI = 7.5f;
constexpr int DEFAULT_BOARD_SIZE = 19;

std::string_view without_leading_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                             text.front() == '\n' || text.front() == '\r' ||
                             text.front() == '\v' || text.front() == '\f')) {
        text.remove_prefix(1);
    }
    if (text.size() > 1 && text.front() == '+') {
        text.remove_prefix(1);
    }
    return text;
}

// The number at the start of a property value; what follows it is ignored ("19:19" is 19).
template <typename Number>
std::optional<Number> leading_number(std::string_view text) {
    text = without_leading_blanks(text);
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
    }
    return number;
}

int point_index(char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 26;
    }
    return -1;
}

// The column and the row from the bottom of a point of a board of that size.
std::pair<int, int> column_and_row(int size, int vertex) {
    return {vertex % (size + 2) - 1, vertex / (size + 2) - 1};
}

// What one built position costs in memory: the position and its two hash histories.
std::size_t state_bytes(const HistoryState& state) {
    return sizeof(HistoryState) +
           2 * sizeof(std::uint64_t) * static_cast<std::size_t>(state.get_movenum() + 1);
}

}  // namespace

SgfNode::~SgfNode() {
    // Detach every descendant into one flat list before it is destroyed, so that no
    // destructor below this one has children of its own to recurse into.
    if (children.empty()) {
        return;
    }
    std::vector<SgfNode> pending = std::move(children);
    while (!pending.empty()) {
        SgfNode node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node.children) {
            pending.push_back(std::move(child));
        }
        node.children.clear();
    }
}

void SgfNode::load_text(std::string_view text, std::size_t max_state_bytes,
                        bool keep_positions) {
    *this = SgfNode();
    SgfReader::parse_sequence(text, *this);
    loaded = true;
    HistoryState start;
    start.new_game(DEFAULT_BOARD_SIZE, DEFAULT_KOMI);
    state = &start;
    build_states(max_state_bytes, keep_positions);
}

void SgfNode::load_file(const std::string& file_name, unsigned index, bool keep_positions) {
    load_text(SgfReader::game_from_file(file_name, index), MAX_STATE_BYTES, keep_positions);
    if (!holds_a_property()) {
        throw std::runtime_error("No game in file");
    }
}

bool SgfNode::holds_a_property() const {
    for (std::vector<const SgfNode*> unvisited{this}; !unvisited.empty();) {
        const SgfNode* node = unvisited.back();
        unvisited.pop_back();
        if (!node->properties.empty()) {
            return true;
        }
        for (const auto& child : node->children) {
            unvisited.push_back(&child);
        }
    }
    return false;
}

// A position built for a node only while the node's subtree is being built: when it goes,
// the node keeps its board size and no position.
class SgfNode::PassingPosition {
public:
    PassingPosition() = default;
    PassingPosition(SgfNode& owner, const HistoryState& from)
        : node(&owner), position(std::make_unique<HistoryState>(from)) {}
    PassingPosition(PassingPosition&& other) noexcept
        : node(std::exchange(other.node, nullptr)), position(std::move(other.position)) {}
    PassingPosition& operator=(PassingPosition&& other) noexcept {
        release();
        node = std::exchange(other.node, nullptr);
        position = std::move(other.position);
        return *this;
    }
    ~PassingPosition() { release(); }

    HistoryState* get() const { return position.get(); }

    // The position, unchanged, becomes the child's to build on: the owner keeps its board
    // size and no position, as when the position goes. No copy of a line's histories is made
    // at each node, so building a line is linear in its length.
    PassingPosition hand_to(SgfNode& child) {
        PassingPosition handed;
        handed.position = std::move(position);
        if (node != nullptr && handed.position != nullptr) {
            node->board_size = handed.position->get_board_size();
            node->state = nullptr;
        }
        node = nullptr;
        handed.node = &child;
        return handed;
    }

private:
    void release() {
        if (node != nullptr && position != nullptr) {
            node->board_size = position->get_board_size();
            node->state = nullptr;
        }
        position.reset();
    }

    SgfNode* node = nullptr;
    std::unique_ptr<HistoryState> position;
};

void SgfNode::build_states(std::size_t max_state_bytes, bool keep_positions) {
    struct Pending {
        SgfNode* node;
        std::size_t next_child;
        PassingPosition passing;  // the node's position when positions are not kept
    };
    if (state == nullptr) {
        throw std::runtime_error("SGF node has no position");
    }
    // One block holds this node's position and every position below it: a tree of a few
    // hundred positions then costs one allocation instead of one per node (and freeing a
    // game no longer hands its memory back to the system just before the next game asks
    // for it again). The block never grows, so the nodes can point into it.
    // Positions built before, by an earlier call, are dropped with their block: until a node
    // is built again it has none.
    std::size_t nodes = 1;
    for (std::vector<SgfNode*> unvisited{this}; !unvisited.empty();) {
        SgfNode* node = unvisited.back();
        unvisited.pop_back();
        nodes += node->children.size();
        for (auto& child : node->children) {
            child.state = nullptr;
            child.board_size = 0;
            unvisited.push_back(&child);
        }
    }
    std::vector<HistoryState> store;
    store.reserve(keep_positions ? std::min(nodes, max_state_bytes / sizeof(HistoryState) + 1)
                                 : 1);
    store.push_back(*state);
    state = &store.back();
    positions = std::move(store);

    // Positions not kept live only along the path being built: a line of any length then
    // holds two at a time.
    std::size_t used = state_bytes(*state);
    apply_properties();
    std::vector<Pending> pending;
    pending.push_back({this, 0, {}});
    while (!pending.empty()) {
        Pending& top = pending.back();
        if (top.next_child == top.node->children.size()) {
            pending.pop_back();
            continue;
        }
        SgfNode* parent = top.node;
        SgfNode& child = parent->children[top.next_child++];
        // A last child needs nothing more of its parent, whose position (when not kept) goes
        // once the child has its copy.
        PassingPosition parent_position;
        if (top.next_child == parent->children.size()) {
            parent_position = std::move(top.passing);
            pending.pop_back();
        }
        PassingPosition passing;
        HistoryState* slot = nullptr;
        if (parent_position.get() != nullptr) {
            // The parent's position is going: the child takes it over instead of a copy.
            passing = parent_position.hand_to(child);
            slot = passing.get();
        } else {
            used += state_bytes(*parent->state);
            if (used > max_state_bytes ||
                (keep_positions && positions.size() == positions.capacity())) {
                throw std::runtime_error("SGF game too large");
            }
            if (keep_positions) {
                positions.push_back(*parent->state);
                slot = &positions.back();
            } else {
                passing = PassingPosition(child, *parent->state);
                slot = passing.get();
            }
        }
        parent->start_child(child, *slot);
        child.apply_properties();
        pending.push_back({&child, 0, std::move(passing)});
    }
}

std::optional<int> SgfNode::board_size_property() {
    if (const auto* game = find_property("GM")) {
        if (*game != "1") {
            throw std::runtime_error("SGF Game is not a Go game");
        }
        if (find_property("SZ") == nullptr) {
            add_property("SZ", "19");
        }
    }
    const auto* size_text = find_property("SZ");
    if (size_text == nullptr) {
        return std::nullopt;
    }
    const auto size = leading_number<int>(*size_text);
    if (!size || *size < 2 || *size > MAX_BOARD_SIZE) {
        throw std::runtime_error("Board size not supported.");
    }
    // "columns:rows" names a rectangular board, which the engine has not; a square one may be
    // written that way too.
    if (const auto colon = size_text->find(':'); colon != std::string::npos) {
        const auto rows = leading_number<int>(std::string_view(*size_text).substr(colon + 1));
        if (!rows || *rows != *size) {
            throw std::runtime_error("Board size not supported.");
        }
    }
    return size;
}

void SgfNode::apply_properties() {
    HistoryState& position = *state;

    if (const auto size = board_size_property()) {
        position.new_game(*size, DEFAULT_KOMI);
    }

    if (const auto* komi_text = find_property("KM")) {
        const auto komi = leading_number<float>(*komi_text);
        if (!komi || !FastState::is_scorable_komi(*komi)) {
            throw std::runtime_error("Komi not supported.");
        }
        // A komi restarts the position, on the board this node is on.
        const int handicap = position.get_handicap();
        position.new_game(position.get_board_size(), *komi);
        position.set_handicap(handicap);
    }

    bool handicap_given = false;
    if (const auto* handicap_text = find_property("HA")) {
        const auto handicap = leading_number<float>(*handicap_text);
        const int size = position.get_board_size();
        if (!handicap || *handicap < 0 || *handicap > static_cast<float>(size * size)) {
            throw std::runtime_error("Handicap not supported.");
        }
        position.set_handicap(static_cast<int>(*handicap));
        handicap_given = *handicap > 0;
    }

    if (const auto* result = find_property("RE")) {
        if (result->find("Time") != std::string::npos) {
            winner = 2;
        } else if (result->starts_with("W+")) {
            winner = 1;
        } else if (result->starts_with("B+")) {
            winner = 0;
        } else {
            winner = 3;
        }
    } else {
        winner = 2;
    }
    if (const auto* name = find_property("GN")) {
        if (name->starts_with("W+R") && winner == 0) {
            winner = 3;
        } else if (name->starts_with("B+R") && winner == 1) {
            winner = 3;
        }
    }

    auto black_stones = property_values("AB");
    if (black_stones.empty() && handicap_given && !children.empty()) {
        black_stones = children.front().property_values("AB");
    }
    apply_setup(position, black_stones);
}

bool SgfNode::holds_setup() const {
    return find_property("AB") != nullptr || find_property("AW") != nullptr ||
           find_property("AE") != nullptr;
}

void SgfNode::apply_setup(HistoryState& position,
                          const std::vector<std::string_view>& black_stones) const {
    clear_points(position, property_values("AE"));
    play_setup_stones(position, BLACK, black_stones);
    play_setup_stones(position, WHITE, property_values("AW"));

    if (const auto* player = find_property("PL")) {
        const int side = *player == "W" ? WHITE : *player == "B" ? BLACK : position.get_to_move();
        // The position hash includes the side to move: its history entry follows it.
        position.give_turn_to(side);
        position.hash_history.back() = position.hash;
    }
}

std::vector<int> SgfNode::setup_points(const std::vector<std::string_view>& values) const {
    // A list names each point once at most, so one that names more points than the board has
    // is refused: else a short text of rectangles, each a whole board, would cost the time and
    // memory of millions of stones.
    const int size = built_size();
    const std::size_t most_points = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::size_t named = 0;
    const auto name_points = [&](std::size_t count) {
        named += count;
        if (named > most_points) {
            throw std::runtime_error("Too many setup points");
        }
    };
    std::vector<int> vertices;
    for (const auto value : values) {
        const auto colon = value.find(':');
        if (colon == std::string_view::npos) {
            const int vertex = parse_vertex(value);
            if (vertex != PASS) {
                name_points(1);
            }
            vertices.push_back(vertex);
            continue;
        }
        // Two opposite corners of a rectangle, which may not be passes.
        const int first = parse_vertex(value.substr(0, colon));
        const int second = parse_vertex(value.substr(colon + 1));
        if (first == PASS || second == PASS) {
            throw std::runtime_error("Illegal SGF move");
        }
        const auto [x1, y1] = column_and_row(size, first);
        const auto [x2, y2] = column_and_row(size, second);
        name_points(static_cast<std::size_t>(std::abs(x1 - x2) + 1) *
                    static_cast<std::size_t>(std::abs(y1 - y2) + 1));
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            for (int y = std::max(y1, y2); y >= std::min(y1, y2); --y) {
                vertices.push_back(Board::vertex_at_size(size, x, y));
            }
        }
    }
    return vertices;
}

void SgfNode::play_setup_stones(HistoryState& position, int color,
                                const std::vector<std::string_view>& points) const {
    for (const int vertex : setup_points(points)) {
        if (vertex == PASS) {
            position.play_move(color, PASS);
            continue;
        }
        const int present = position.get_color(vertex);
        if (present == EMPTY) {
            position.play_move(color, vertex);
        } else if (present != color) {
            throw std::runtime_error("Illegal move");
        }
    }
}

void SgfNode::clear_points(HistoryState& position,
                           const std::vector<std::string_view>& points) const {
    if (points.empty()) {
        return;
    }
    std::vector<bool> cleared(MAX_SQUARES, false);
    bool any_stone = false;
    for (const int vertex : setup_points(points)) {
        if (vertex == PASS) {
            continue;
        }
        cleared[static_cast<std::size_t>(vertex)] = true;
        const int color = position.get_color(vertex);
        any_stone = any_stone || color == BLACK || color == WHITE;
    }
    if (!any_stone) {
        return;
    }
    // A string cannot lose single stones: the board is set up again with the stones that stay,
    // each played as a setup stone is. No string is left without a liberty on the way, since
    // every string of the old board had one. Counts, the side to move and the histories go on
    // from the old position, as after one more setup stone.
    HistoryState rebuilt;
    const int size = position.get_board_size();
    rebuilt.new_game(size, position.get_komi());
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const int vertex = position.vertex_at(x, y);
            const int color = position.get_color(vertex);
            if ((color == BLACK || color == WHITE) && !cleared[static_cast<std::size_t>(vertex)]) {
                rebuilt.play_move(color, vertex);
            }
        }
    }
    rebuilt.set_handicap(position.get_handicap());
    rebuilt.prisoners = position.prisoners;
    rebuilt.movenum = position.get_movenum() + 1;
    rebuilt.ko_square = PASS;
    rebuilt.give_turn_to(position.get_to_move());
    rebuilt.hash_history = std::move(position.hash_history);
    rebuilt.hash_history.push_back(rebuilt.hash);
    rebuilt.ko_hash_history = std::move(position.ko_hash_history);
    rebuilt.ko_hash_history.push_back(rebuilt.ko_hash);
    rebuilt.candidates = std::move(position.candidates);
    rebuilt.roulette = std::move(position.roulette);
    position = std::move(rebuilt);
}

void SgfNode::start_child(SgfNode& child, HistoryState& slot) const {
    // Every node of a line is read on one board: the moves below and the replay of the main
    // line take their vertex numbers from it, so only the node where building starts may
    // choose the size. Checked before the child's move is read on this board (the slot's, as
    // this node's position may have been handed over to the child).
    if (const auto size = child.board_size_property(); size && *size != slot.get_board_size()) {
        throw std::runtime_error("Board size changes inside the game");
    }
    child.loaded = loaded;
    child.state = &slot;
    HistoryState& position = *child.state;
    const auto [color, vertex] = child.own_move(position.get_to_move());
    if (vertex == PASS) {
        position.give_turn_to(color);
        position.play_move(color, PASS);
    } else if (vertex != 0) {
        const int present = position.get_color(vertex);
        if (present == EMPTY) {
            position.play_move(color, vertex);
        } else if (present != color) {
            throw std::runtime_error("Illegal move");
        }
    }
}

void SgfNode::add_property(std::string identifier, std::string value) {
    properties.emplace(std::move(identifier), std::move(value));
}

SgfNode& SgfNode::add_child() {
    return children.emplace_back();
}

const std::string* SgfNode::find_property(std::string_view identifier) const {
    // lower_bound, not find: of several values under one identifier, the first.
    const auto found = properties.lower_bound(identifier);
    if (found == properties.end() || found->first != identifier) {
        return nullptr;
    }
    return &found->second;
}

std::vector<std::string_view> SgfNode::property_values(std::string_view identifier) const {
    std::vector<std::string_view> values;
    const auto [first, last] = properties.equal_range(identifier);
    for (auto entry = first; entry != last; ++entry) {
        values.emplace_back(entry->second);
    }
    return values;
}

SgfNode* SgfNode::get_child(std::size_t index) {
    return index < children.size() ? &children[index] : nullptr;
}

const SgfNode* SgfNode::get_child(std::size_t index) const {
    return index < children.size() ? &children[index] : nullptr;
}

const HistoryState& SgfNode::get_state() const {
    if (!state) {
        throw std::runtime_error("SGF node has no position");
    }
    return *state;
}

std::size_t SgfNode::position_bytes() const {
    // The block is taken whole when the positions are built, used or not.
    std::size_t bytes = (positions.capacity() - positions.size()) * sizeof(HistoryState);
    for (const HistoryState& position : positions) {
        bytes += state_bytes(position);
    }
    return bytes;
}

SgfNode::Move SgfNode::own_move(int to_move) const {
    for (const int color : {to_move, static_cast<int>(!to_move)}) {
        if (const int vertex = move_for(color); vertex != 0) {
            return {color, vertex};
        }
    }
    return {to_move, 0};
}

int SgfNode::move_for(int color) const {
    const auto* point = find_property(color == WHITE ? "W" : "B");
    if (point == nullptr) {
        return 0;
    }
    return parse_vertex(*point);
}

int SgfNode::parse_vertex(std::string_view text) const {
    if (!was_built()) {
        throw std::runtime_error("Illegal SGF move");
    }
    const int size = built_size();
    if (text.empty() || (size < 20 && text == "tt")) {
        return PASS;
    }
    const int x = point_index(text[0]);
    const int row = text.size() > 1 ? point_index(text[1]) : -1;
    if (x < 0 || x >= size || row < 0 || row >= size) {
        throw std::runtime_error("Illegal SGF move");
    }
    return Board::vertex_at_size(size, x, size - 1 - row);
}

int SgfNode::main_line_length() const {
    int length = 0;
    for (const SgfNode* node = get_child(0); node != nullptr; node = node->get_child(0)) {
        ++length;
    }
    return length;
}

const HistoryState& SgfNode::state_at(int count) const {
    const SgfNode* node = this;
    for (int step = 0; step <= count; ++step) {
        const SgfNode* next = node->get_child(0);
        if (next == nullptr || !next->has_state()) {
            break;
        }
        node = next;
    }
    return node->get_state();
}

std::vector<int> SgfNode::main_line_moves() const {
    std::vector<int> moves;
    int color = get_state().get_to_move();
    for (const SgfNode* node = get_child(0); node != nullptr && node->has_state();
         node = node->get_child(0)) {
        int vertex = 0;
        try {
            vertex = node->move_for(color);
        } catch (const std::runtime_error&) {
            break;  // the node where a failed load stopped, or a text of the colour never played
        }
        if (vertex != 0) {
            moves.push_back(vertex);
        }
        color = !color;
    }
    return moves;
}

GameState SgfNode::replay_main_line(unsigned count) const {
    // The nodes before the first move set up the start position with this one.
    HistoryState start = get_state();
    const SgfNode* node = this;
    for (const SgfNode* next = get_child(0);
         next != nullptr && next->was_built() && next->own_move(start.get_to_move()).vertex == 0;
         next = next->get_child(0)) {
        next->apply_setup(start, next->property_values("AB"));
        node = next;
    }
    GameState game(start);
    for (unsigned step = 0; step < count; ++step) {
        node = node->get_child(0);
        if (node == nullptr || !node->was_built()) {
            break;
        }
        // A game's history holds moves only, and without the setup the position would not
        // be the record's.
        if (node->holds_setup()) {
            throw std::runtime_error("Setup after a move not supported");
        }
        const auto [color, vertex] = node->own_move(game.get_to_move());
        if (vertex == PASS) {
            game.play_pass(color);
        } else if (vertex != 0 && game.get_color(vertex) == EMPTY) {
            game.play_move(color, vertex);
        }
    }
    return game;
}
