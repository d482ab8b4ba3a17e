/*
 * Checks the record reader and the game tree against two separate replays of real games. A plain
 * text scan yields the moves of each record, which are then played once on a bare board for the
 * stones and once on a simple position for the hashes. The positions stored in the tree, and the
 * game rebuilt by replaying its main line, must agree with both. The fixture skips these tests
 * when the collection is missing, so their bodies can open the file without a check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/FastState.h"
#include "board/GameState.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"
#include "tests/sgf/SampleCollection.h"
#include "tests/sgf/SgfTestHelpers.h"

namespace {

// Every position of a game is a copy of several kilobytes, which the address sanitizer
// checks byte by byte: there a sample of the games stands for all of them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t GAME_STRIDE = 25;
#else
// Ordinary builds visit all games; a stride of 25 over 1000 games visits 0, 25, ... 975, which
// makes 40.
constexpr std::size_t GAME_STRIDE = 1;
#endif

std::string sample_file() {
    return sample_collection();
}

// Coordinates as the text gives them, before any board size is known; a pass has -1 in both
// fields.
struct TextMove {
    int color;
    int x;    // -1 for a pass
    int row;  // counted from the top
};

// The moves of a plain record without variations, found by a scan for ";B[..]" and ";W[..]".
std::vector<TextMove> scan_moves(const std::string& text) {
    std::vector<TextMove> moves;
    // The bound keeps text[i + 3] inside the text. Reading text[i + 4] is still defined when it
    // equals the size, since a string yields a null character there.
    for (std::size_t i = 0; i + 3 < text.size(); ++i) {
        if (text[i] != ';' || (text[i + 1] != 'B' && text[i + 1] != 'W') || text[i + 2] != '[') {
            continue;
        }
        const int color = text[i + 1] == 'B' ? BLACK : WHITE;
        // Only an empty value counts as a pass here. In ";B[pd]" the letters give x = 15 and row =
        // 3.
        if (text[i + 3] == ']') {
            moves.push_back({color, -1, -1});
        } else {
            moves.push_back({color, text[i + 3] - 'a', text[i + 4] - 'a'});
        }
    }
    return moves;
}

// Flips the row, because the board counts y from the bottom: row 3 on a 19x19 board is y = 19 - 1
// - 3 = 15.
int vertex_of(const Board& board, const TextMove& move) {
    if (move.x < 0) {
        return PASS;
    }
    return board.vertex_at(move.x, board.get_board_size() - 1 - move.row);
}

// The position after the first count moves, played with nothing but board placements.
Board replay_on_board(const std::vector<TextMove>& moves, std::size_t count) {
    // The size is fixed, so this replay suits 19x19 records only. A count beyond the last move
    // stops at the end of the list.
    Board board;
    board.setup(19);
    for (std::size_t i = 0; i < count && i < moves.size(); ++i) {
        const int vertex = vertex_of(board, moves[i]);
        // A pass puts down no stone, so the bare board has nothing to do for it.
        if (vertex != PASS) {
            bool captured = false;
            board.place_stone(moves[i].color, vertex, captured);
        }
    }
    return board;
}

// The same with the hash upkeep of the bare position class, from the record's start.
FastState replay_fast(const FastState& start, const std::vector<TextMove>& moves,
                      std::size_t count) {
    // Works on a copy, so the root position of the tree stays as it was for the next count.
    FastState position = start;
    for (std::size_t i = 0; i < count && i < moves.size(); ++i) {
        position.play_move(moves[i].color, vertex_of(position, moves[i]));
    }
    return position;
}

}  // namespace

class SampleCollection : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, and googletest then does not run the test body.
        SKIP_WITHOUT_SAMPLE_COLLECTION();
    }
};

TEST_F(SampleCollection, SplitsIntoItsThousandGames) {
    const auto games = SgfReader::split_file(sample_file(), SgfReader::ALL_GAMES);
    ASSERT_EQ(games.size(), 1000u);
    // A split game starts inside its first node, without the opening "(;", but keeps its closing
    // parenthesis. The loader takes this same form.
    EXPECT_TRUE(games.front().starts_with("GM[1]FF[4]"));
    EXPECT_TRUE(games.back().ends_with(")"));
    EXPECT_EQ(SgfReader::game_from_file(sample_file(), 0), games.front());
    // The second argument is the index of the last game wanted, so 9 yields ten games.
    EXPECT_EQ(SgfReader::split_file(sample_file(), 9).size(), 10u);
}

TEST_F(SampleCollection, EveryGameLoadsWithAllItsMoves) {
    const auto games = SgfReader::split_file(sample_file(), SgfReader::ALL_GAMES);
    for (std::size_t g = 0; g < games.size(); g += GAME_STRIDE) {
        SCOPED_TRACE("game " + std::to_string(g));
        SgfNode root;
        ASSERT_NO_THROW(root.load_text(games[g]));
        const auto moves = scan_moves(games[g]);
        EXPECT_EQ(root.main_line_length(), static_cast<int>(moves.size()));
        EXPECT_EQ(root.main_line_moves().size(), moves.size());
        // Index 0 is the position after the first move, so the length lies one past the last
        // index; the walk stops at the final position.
        const HistoryState& end = root.state_at(root.main_line_length());
        EXPECT_EQ(end.get_movenum(), static_cast<int>(moves.size()));
        // The hashes kept up move by move must equal those computed afresh from the final stones.
        EXPECT_EQ(end.get_hash(), end.compute_hash(end.get_passes()));
        EXPECT_EQ(end.get_ko_hash(), end.compute_ko_hash());
        EXPECT_FLOAT_EQ(root.get_state().get_komi(), 6.5f);
        const std::string result = *root.find_property("RE");
        EXPECT_EQ(root.get_winner(), result[0] == 'B' ? 0 : 1) << result;
    }
}

TEST_F(SampleCollection, PositionsMatchAnIndependentReplay) {
    const auto games = SgfReader::split_file(sample_file(), SgfReader::ALL_GAMES);
    // A game in this list needs at least 150 moves, because the move number is compared with each
    // count below.
    for (const std::size_t g : {0u, 1u, 2u, 137u, 500u, 998u, 999u}) {
        const auto moves = scan_moves(games[g]);
        SgfNode root;
        root.load_text(games[g]);
        std::vector<int> vertices;
        for (const auto& move : moves) {
            vertices.push_back(vertex_of(root.get_state(), move));
        }
        EXPECT_EQ(root.main_line_moves(), vertices) << "game " << g;

        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{50},
                                        std::size_t{150}, moves.size()}) {
            SCOPED_TRACE("game " + std::to_string(g) + " after " + std::to_string(count));
            const Diagram expected = diagram_of(replay_on_board(moves, count));
            const FastState fast = replay_fast(root.get_state(), moves, count);
            // The position after 50 moves has index 49. Before the first move there is no index,
            // so count 0 reads the root itself.
            const HistoryState& in_tree =
                count == 0 ? root.get_state() : root.state_at(static_cast<int>(count) - 1);
            EXPECT_EQ(diagram_of(in_tree), expected);
            EXPECT_EQ(in_tree.get_hash(), fast.get_hash());
            EXPECT_EQ(in_tree.get_ko_hash(), fast.get_ko_hash());
            EXPECT_EQ(in_tree.get_movenum(), static_cast<int>(count));

            const GameState replayed = root.replay_main_line(static_cast<unsigned>(count));
            EXPECT_EQ(diagram_of(replayed), expected);
            EXPECT_EQ(replayed.get_hash(), fast.get_hash());
            EXPECT_EQ(replayed.get_movenum(), static_cast<int>(count));
            // Holds for games in which black starts and the colours alternate: after an even count
            // black is to move.
            EXPECT_EQ(replayed.get_to_move(), count % 2 == 0 ? BLACK : WHITE);
        }
    }
}

TEST_F(SampleCollection, LoadFileTakesTheFirstGame) {
    SgfNode root;
    root.load_file(sample_file(), 0);
    const auto first = SgfReader::game_from_file(sample_file(), 0);
    EXPECT_EQ(root.main_line_length(), static_cast<int>(scan_moves(first).size()));
    EXPECT_EQ(*root.find_property("DT"), "2006-10-01");
}
