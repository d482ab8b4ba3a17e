#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/GameState.h"
#include "board/HistoryState.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"
#include "tests/sgf/SgfTestHelpers.h"

namespace {

// The text begins inside the root node, without "(;". A text that starts with ';' therefore leaves
// the root without properties and opens its first child.
SgfNode load(const std::string& text) {
    SgfNode root;
    root.load_text(text);
    return root;
}

// The message of the runtime error that loading the text raises, or "" when it loads.
std::string load_error(const std::string& text) {
    SgfNode root;
    try {
        root.load_text(text);
    } catch (const std::runtime_error& error) {
        // Only runtime errors become text; an exception of another kind escapes and fails the
        // calling test.
        return error.what();
    }
    return "";
}

// Runs the function on a new thread with a stack of that size and waits for it.
template <typename Function>
void run_with_small_stack(std::size_t stack_bytes, Function function) {
    // Plain pthreads are used because std::thread offers no way to choose the stack size.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    // A lambda without captures converts to the function pointer that pthread_create takes. The
    // function travels by address, which stays valid because the join below comes before this call
    // returns.
    auto call = [](void* argument) -> void* {
        (*static_cast<Function*>(argument))();
        return nullptr;
    };
    // A failed assertion returns at once, so a thread that was never started is not joined.
    ASSERT_EQ(pthread_create(&thread, &attributes, call, &function), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Node 0 is the root, and each step takes the first child. Unlike state_at, this walk does not
// stop at a node without a position, so tests can use it to look past a failed build. A line that
// is too short throws instead of following a null pointer.
const SgfNode& nth_main_line_node(const SgfNode& root, int n) {
    const SgfNode* node = &root;
    for (int i = 0; i < n; ++i) {
        node = node->get_child(0);
        if (node == nullptr) {
            throw std::logic_error("main line too short");
        }
    }
    return *node;
}

}  // namespace

TEST(SgfNode, NewNodeHoldsNothing) {
    SgfNode node;
    EXPECT_FALSE(node.is_loaded());
    EXPECT_FALSE(node.has_state());
    // Code 3 means that no winner can be told.
    EXPECT_EQ(node.get_winner(), 3);
    EXPECT_EQ(node.get_child(0), nullptr);
    EXPECT_THROW(node.get_state(), std::runtime_error);
    // Reading a point needs the board size, which a node without a position cannot supply.
    EXPECT_THROW(node.parse_vertex("aa"), std::runtime_error);
}

// The text counts rows from the top and the board from the bottom: on 9x9, "aa" is column 0, y =
// 8, the top left corner, and "ii" is column 8, y = 0, the bottom right one.
TEST(SgfNode, MovesGoToCornersOfTheRightBoard) {
    const SgfNode root = load("GM[1]SZ[9];B[aa];W[ii])");
    EXPECT_TRUE(root.is_loaded());
    EXPECT_EQ(*root.find_property("GM"), "1");
    EXPECT_EQ(*root.find_property("SZ"), "9");
    const HistoryState& start = root.get_state();
    EXPECT_EQ(start.get_board_size(), 9);
    EXPECT_EQ(start.get_to_move(), BLACK);

    const SgfNode& first = *root.get_child(0);
    EXPECT_TRUE(first.is_loaded());
    EXPECT_EQ(first.move_for(BLACK), start.vertex_at(0, 8));
    EXPECT_EQ(first.get_state().get_color(start.vertex_at(0, 8)), BLACK);
    EXPECT_EQ(first.get_state().get_to_move(), WHITE);
    const SgfNode& second = *first.get_child(0);
    EXPECT_EQ(diagram_of(second.get_state()), (Diagram{
                                                  "X . . . . . . . .",
                                                  ". . . . . . . . .",
                                                  ". . . . . . . . .",
                                                  ". . . . . . . . .",
                                                  ". . . . . . . . .",
                                                  ". . . . . . . . .",
                                                  ". . . . . . . . .",
                                                  ". . . . . . . . .",
                                                  ". . . . . . . . O",
                                              }));
    EXPECT_EQ(second.get_state().get_movenum(), 2);
    EXPECT_EQ(root.main_line_length(), 2);
}

// In "bd" the row letter is the fourth from the top, so y = 5 - 1 - 3 = 1, which is b2. The black
// stones ad, bc, be and cd fill its four neighbours, while ee and ea are white moves elsewhere
// that keep the turns alternating.
TEST(SgfNode, CapturesApplyAlongTheLine) {
    // Black surrounds the white stone at b2 and takes it with the last move.
    const SgfNode root = load("GM[1]SZ[5];B[ad];W[bd];B[bc];W[ee];B[be];W[ea];B[cd])");
    const HistoryState& end = root.state_at(root.main_line_length());
    EXPECT_EQ(diagram_of(end), (Diagram{
                                   ". . . . O",
                                   ". . . . .",
                                   ". X . . .",
                                   "X . X . .",
                                   ". X . . O",
                               }));
    EXPECT_EQ(end.get_to_move(), WHITE);
}

TEST(SgfNode, PointTexts) {
    struct Case {
        int size;
        const char* text;
        int x, y;  // expected column and row from the bottom; x = -1 for a pass
    };
    // "tt" is a pass up to 19x19 but a point on larger boards: row 19 is y = 0 on size 20 and y =
    // 5 on size 25. Characters after the second are ignored, so "pdx" reads as "pd".
    const std::vector<Case> cases = {
        {19, "", -1, 0},   {19, "tt", -1, 0},  {9, "tt", -1, 0},   {19, "aa", 0, 18},
        {19, "sa", 18, 18}, {19, "as", 0, 0},  {20, "tt", 19, 0},  {25, "tt", 19, 5},
        {25, "yy", 24, 0},  {19, "pdx", 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + c.text);
        const SgfNode root = load("SZ[" + std::to_string(c.size) + "])");
        const int expected = c.x < 0 ? PASS : root.get_state().vertex_at(c.x, c.y);
        EXPECT_EQ(root.parse_vertex(c.text), expected);
    }
    // Capital letters are refused even on the largest board. On 19x19 the letter t is out of range
    // unless both letters are t, and on 9x9 the letter j is column 9, one past the last.
    for (const auto& [size, text] : std::vector<std::pair<int, const char*>>{
             {19, "TT"}, {25, "TT"}, {19, "ta"}, {19, "at"}, {9, "ja"}, {19, "a"},
             {19, "a1"}, {19, "1a"}, {19, " a"}}) {
        SCOPED_TRACE(std::to_string(size) + " " + text);
        const SgfNode root = load("SZ[" + std::to_string(size) + "])");
        // A plain try block is used because the message is checked as well as the type.
        try {
            root.parse_vertex(text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Illegal SGF move");
        }
    }
}

// Both spellings of a pass appear here, the empty value and "tt". A stone sets the count of
// successive passes back to 0, while the move number counts passes too: four moves, two of them
// passes at the end.
TEST(SgfNode, PassIsPlayedAsPassAndMoveAsStone) {
    const SgfNode root = load("GM[1]SZ[9];B[];W[ee];B[tt];W[])");
    const HistoryState& after_pass = nth_main_line_node(root, 1).get_state();
    EXPECT_EQ(after_pass.get_passes(), 1);
    EXPECT_EQ(after_pass.get_last_move(), PASS);
    EXPECT_EQ(after_pass.get_to_move(), WHITE);
    const HistoryState& after_stone = nth_main_line_node(root, 2).get_state();
    EXPECT_EQ(after_stone.get_passes(), 0);
    EXPECT_EQ(after_stone.get_color(after_stone.vertex_at(4, 4)), WHITE);
    const HistoryState& end = nth_main_line_node(root, 4).get_state();
    EXPECT_EQ(end.get_passes(), 2);
    EXPECT_EQ(end.get_movenum(), 4);
    EXPECT_EQ(end.get_to_move(), BLACK);
    EXPECT_EQ(root.main_line_moves(),
              (std::vector<int>{PASS, end.vertex_at(4, 4), PASS, PASS}));
}

TEST(SgfNode, MovesArePlayedWithTheColourTheRecordGives) {
    // Two black moves in a row: the second is black's too, and white is to move after it.
    const SgfNode root = load("GM[1]SZ[9];B[aa];B[bb];W[cc])");
    const HistoryState& after_second = nth_main_line_node(root, 2).get_state();
    EXPECT_EQ(after_second.get_color(after_second.vertex_at(1, 7)), BLACK);
    EXPECT_EQ(after_second.get_to_move(), WHITE);
    const HistoryState& end = nth_main_line_node(root, 3).get_state();
    EXPECT_EQ(end.get_color(end.vertex_at(2, 6)), WHITE);
    EXPECT_EQ(end.get_movenum(), 3);
    // Playing out of turn must keep the hash in step with the side to move, so it is compared with
    // one computed from scratch.
    EXPECT_EQ(end.get_hash(), end.compute_hash(end.get_passes()));
    // A white move and a white pass while black is to move.
    const SgfNode passes = load("GM[1]SZ[9];W[aa];W[];B[bb])");
    const HistoryState& after_pass = nth_main_line_node(passes, 2).get_state();
    // White passed although black was to move; the turn follows the colour of the pass, so it is
    // still black's.
    EXPECT_EQ(after_pass.get_to_move(), BLACK);
    EXPECT_EQ(after_pass.get_passes(), 1);
    EXPECT_EQ(after_pass.get_hash(), after_pass.compute_hash(after_pass.get_passes()));
    const HistoryState& last = nth_main_line_node(passes, 3).get_state();
    EXPECT_EQ(last.get_color(last.vertex_at(0, 8)), WHITE);
    EXPECT_EQ(last.get_color(last.vertex_at(1, 7)), BLACK);
    // The replay plays what the tree played.
    for (const SgfNode* record : {&root, &passes}) {
        // ALL_GAMES serves here as a move count with no limit, and index 10 lies past the end, so
        // both sides stop at the last move.
        const GameState replayed = record->replay_main_line(SgfReader::ALL_GAMES);
        EXPECT_EQ(replayed.get_movenum(), 3);
        EXPECT_EQ(replayed.get_hash(), record->state_at(10).get_hash());
    }
}

TEST(SgfNode, MoveOntoStones) {
    // Onto the mover's own stone nothing is played; onto the other colour's it is an error.
    const SgfNode root = load("GM[1]SZ[9]AB[ee]PL[B];B[ee];W[aa])");
    // PL[B] hands the turn back to black after the setup stone. The equal hash shows that the turn
    // did not change either when the repeated stone was left out.
    EXPECT_EQ(nth_main_line_node(root, 1).get_state().get_hash(), root.get_state().get_hash());
    EXPECT_EQ(load_error("GM[1]SZ[9]AB[ee]PL[W];W[ee])"), "Illegal move");
}

// The second move puts a white stone on the black one at aa. The text is parsed in full before
// positions are built, so all four nodes exist, but only the nodes up to the failing one have
// positions.
TEST(SgfNode, FailedBuildKeepsWhatWasBuilt) {
    SgfNode root;
    EXPECT_THROW(root.load_text("GM[1]SZ[9];B[aa];W[aa];B[bb](;W[cc]))"), std::runtime_error);
    const SgfNode& first = nth_main_line_node(root, 1);
    const SgfNode& failing = nth_main_line_node(root, 2);
    ASSERT_TRUE(first.has_state());
    ASSERT_TRUE(failing.has_state());
    // The failing node holds its parent's position, since its own move was not played.
    EXPECT_EQ(failing.get_state().get_hash(), first.get_state().get_hash());
    EXPECT_FALSE(nth_main_line_node(root, 3).has_state());
    EXPECT_FALSE(nth_main_line_node(root, 4).has_state());
    EXPECT_EQ(root.main_line_length(), 4);
    // The walks stop where the positions stop.
    EXPECT_EQ(root.state_at(10).get_hash(), failing.get_state().get_hash());
    // The refused move still counts in the list, which makes two, while the replayed game holds
    // only the one move that could be played.
    EXPECT_EQ(root.main_line_moves().size(), 2u);
    EXPECT_EQ(root.replay_main_line(SgfReader::ALL_GAMES).get_movenum(), 1);
}

// A second build must not leave positions from the first one behind. After the root gains a white
// stone at aa, the black move there fails, so nodes 2 and 3 must lose the positions they had,
// while node 1 has one again.
TEST(SgfNode, BuildingAgainReplacesThePositions) {
    SgfNode root;
    root.load_text("GM[1]SZ[9];B[aa];W[bb];B[cc])");
    root.add_property("AW", "aa");  // now the first move lands on a white stone
    EXPECT_THROW(root.build_states(), std::runtime_error);
    EXPECT_TRUE(root.get_child(0)->has_state());
    EXPECT_FALSE(nth_main_line_node(root, 2).has_state());
    EXPECT_FALSE(nth_main_line_node(root, 3).has_state());
}

TEST(SgfNode, SetupStones) {
    const SgfNode root = load("GM[1]SZ[5]AB[aa][bb]AW[cc][dd])");
    EXPECT_EQ(diagram_of(root.get_state()), (Diagram{
                                                "X . . . .",
                                                ". X . . .",
                                                ". . O . .",
                                                ". . . O .",
                                                ". . . . .",
                                            }));
    // Each setup stone is played as a move: four moves, black to move after the white ones.
    EXPECT_EQ(root.get_state().get_movenum(), 4);
    EXPECT_EQ(root.get_state().get_to_move(), BLACK);
    // An empty value is a black pass; a stone already of the colour stays.
    const SgfNode passed = load("GM[1]SZ[5]AB[][aa][aa])");
    // The pass is followed by a stone, which resets the count of passes. The second aa plays
    // nothing, so the three values make two moves and white is next.
    EXPECT_EQ(passed.get_state().get_passes(), 0);
    EXPECT_EQ(passed.get_state().get_movenum(), 2);
    EXPECT_EQ(passed.get_state().get_to_move(), WHITE);
    // Black stones go first whatever the order of the text.
    EXPECT_EQ(load_error("GM[1]SZ[5]AW[aa]AB[aa])"), "Illegal move");
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[aa]AW[aa])"), "Illegal move");
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[zz])"), "Illegal SGF move");
}

// A list of points may name a rectangle by two opposite corners, in AB, AW and AE alike.
TEST(SgfNode, CompressedPointListsCoverTheirRectangle) {
    const SgfNode black = load("GM[1]SZ[5]AB[aa:cc])");
    EXPECT_EQ(diagram_of(black.get_state()), (Diagram{
                                                 "X X X . .",
                                                 "X X X . .",
                                                 "X X X . .",
                                                 ". . . . .",
                                                 ". . . . .",
                                             }));
    EXPECT_EQ(black.get_state().get_movenum(), 9);
    // Any two opposite corners, a line, a single point, and plain points beside them.
    const SgfNode white = load("GM[1]SZ[5]AW[ea:dc][ae:ce][bb:bb][ad])");
    EXPECT_EQ(diagram_of(white.get_state()), (Diagram{
                                                 ". . . O O",
                                                 ". O . O O",
                                                 ". . . O O",
                                                 "O . . . .",
                                                 "O O O . .",
                                             }));
    const SgfNode cleared = load("GM[1]SZ[5]AB[aa:dd];AE[bb:cc];W[bb])");
    EXPECT_EQ(diagram_of(cleared.state_at(1)), (Diagram{
                                                   "X X X X .",
                                                   "X O . X .",
                                                   "X . . X .",
                                                   "X X X X .",
                                                   ". . . . .",
                                               }));
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[aa:ff])"), "Illegal SGF move");
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[aa:])"), "Illegal SGF move");
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[:cc])"), "Illegal SGF move");
    EXPECT_EQ(load_error("GM[1]SZ[5]AW[cc]AB[aa:dd])"), "Illegal move");
}

// A list names each point once at most: one that names more points than the board has, here
// through whole-board rectangles that would each cost a board of stones, is refused.
TEST(SgfNode, PointListNamingMorePointsThanTheBoardIsRefused) {
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[aa:ee])"), "");
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[aa:ee][cc])"), "Too many setup points");
    EXPECT_EQ(load_error("GM[1]SZ[5]AB[aa:ee]AB[ee:aa])"), "Too many setup points");
    EXPECT_EQ(load_error("GM[1]SZ[5]AE[aa:ee][aa:ee])"), "Too many setup points");
    EXPECT_EQ(load_error("GM[1]SZ[5]AW[aa:ed][ae:be][ce][de][ee][ee])"), "Too many setup points");
    EXPECT_EQ(load_error("GM[1]SZ[5];B[aa];AB[aa:ee][cc])"), "Too many setup points");
    // Each list counts apart, and passes name no point.
    EXPECT_EQ(load_error("GM[1]SZ[5]AE[aa:ee]AB[aa:ed]AW[ae:ee])"), "");
    EXPECT_EQ(load_error("GM[1]SZ[2]AB[aa:bb][][][][][])"), "");
    std::string many = "GM[1]SZ[25]AB";
    for (int i = 0; i < 100000; ++i) {
        many += "[aa:yy]";
    }
    EXPECT_EQ(load_error(many + ")"), "Too many setup points");
}

// AE empties points of the position, with the hashes of the position that remains.
TEST(SgfNode, ClearedPointsLeaveTheOtherStones) {
    const SgfNode root = load("GM[1]SZ[5]AB[aa][bb]AW[cc][dd];AE[bb][cc][ee];B[bb])");
    const HistoryState& cleared = nth_main_line_node(root, 1).get_state();
    EXPECT_EQ(diagram_of(cleared), (Diagram{
                                       "X . . . .",
                                       ". . . . .",
                                       ". . . . .",
                                       ". . . O .",
                                       ". . . . .",
                                   }));
    EXPECT_EQ(cleared.get_hash(), cleared.compute_hash(cleared.get_passes()));
    EXPECT_EQ(cleared.hash_history.back(), cleared.get_hash());
    EXPECT_EQ(cleared.get_to_move(), BLACK);
    EXPECT_EQ(diagram_of(root.state_at(1))[1], ". X . . .");
    // A stone cleared from a string leaves the rest a string of its own, with its own
    // liberties: here one white move captures it.
    const SgfNode split = load("GM[1]SZ[5]AB[aa][ba]AW[ab];AE[ba];W[ba])");
    EXPECT_EQ(diagram_of(split.state_at(1))[0], ". O . . .");
    EXPECT_EQ(split.state_at(1).prisoners[WHITE], 1);
}

// With a handicap in the root and its stones in the next node, the root's position already shows
// those stones and white is to move. Without HA the root stays empty at the same point, (2, 6) for
// "cc" on 9x9.
TEST(SgfNode, HandicapStonesMayStandInTheFirstNode) {
    const SgfNode root = load("GM[1]SZ[9]HA[2];AB[cc][gg];W[ee])");
    EXPECT_EQ(root.get_state().get_handicap(), 2);
    EXPECT_EQ(root.get_state().get_color(root.get_state().vertex_at(2, 6)), BLACK);
    EXPECT_EQ(root.get_state().get_to_move(), WHITE);
    const SgfNode plain = load("GM[1]SZ[9];AB[cc][gg];W[ee])");
    EXPECT_EQ(plain.get_state().get_color(plain.get_state().vertex_at(2, 6)), EMPTY);
}

TEST(SgfNode, SideToMoveFromPlayer) {
    struct Case {
        const char* text;
        int to_move;
    };
    // In the third record the setup stone passes the turn to white and PL[B] gives it back. The
    // word "white" is not understood as a colour, so the last record keeps black to move.
    for (const auto& c : {Case{"GM[1]SZ[9]PL[W];W[aa])", WHITE}, Case{"GM[1]SZ[9]PL[B])", BLACK},
                          Case{"GM[1]SZ[9]AB[aa]PL[B];B[bb])", BLACK},
                          Case{"GM[1]SZ[9]PL[white])", BLACK}}) {
        SCOPED_TRACE(c.text);
        const SgfNode root = load(c.text);
        const HistoryState& start = root.get_state();
        EXPECT_EQ(start.get_to_move(), c.to_move);
        // The hash follows the side to move, in the position and in its history.
        EXPECT_EQ(start.get_hash(), start.compute_hash(start.get_passes()));
        // The newest history entry must be replaced along with the current hash when the side to
        // move is set; otherwise later repetition checks would compare against a position with the
        // wrong side.
        EXPECT_EQ(start.hash_history.back(), start.get_hash());
        // Index 1 lies past the end in these records, which have one move at most, so the last
        // position is checked.
        const HistoryState& end = root.state_at(1);
        EXPECT_EQ(end.get_hash(), end.compute_hash(end.get_passes()));
    }
    // A move after the side was given is played for that side.
    const SgfNode white_first = load("GM[1]SZ[9]PL[W];W[aa])");
    EXPECT_EQ(white_first.state_at(0).get_color(white_first.state_at(0).vertex_at(0, 8)), WHITE);
}

TEST(SgfNode, GameSizeAndKomi) {
    const SgfNode root = load("GM[1]SZ[13]KM[6.5])");
    EXPECT_EQ(root.get_state().get_board_size(), 13);
    EXPECT_FLOAT_EQ(root.get_state().get_komi(), 6.5f);
    // Without GM and SZ the position takes the defaults, 19x19 and komi 7.5, and no SZ property is
    // added. With GM alone, the node gains an SZ property of "19".
    const SgfNode bare = load(";B[aa])");
    EXPECT_EQ(bare.find_property("SZ"), nullptr);
    EXPECT_EQ(bare.get_state().get_board_size(), 19);
    EXPECT_FLOAT_EQ(bare.get_state().get_komi(), 7.5f);
    const SgfNode go = load("GM[1])");
    ASSERT_NE(go.find_property("SZ"), nullptr);
    EXPECT_EQ(*go.find_property("SZ"), "19");
    // A komi in a later node restarts the position there, on the same board.
    const SgfNode later = load("GM[1]SZ[9];B[aa];KM[0.5];W[bb])");
    // The restart drops the black stone played before it; the size carries over because the node
    // gives none.
    const HistoryState& restarted = nth_main_line_node(later, 2).get_state();
    EXPECT_EQ(restarted.get_board_size(), 9);
    EXPECT_FLOAT_EQ(restarted.get_komi(), 0.5f);
    EXPECT_EQ(restarted.get_color(restarted.vertex_at(0, 8)), EMPTY);
}

// The board size belongs to the root: below it a size property may only repeat it. A GM
// without SZ stands for 19x19 there too.
TEST(SgfNode, SizeBelowTheRootMayOnlyRepeatTheRootsSize) {
    // In the first record the inner GM[1] has no SZ, so it asks for 19x19 inside a 9x9 game. The
    // last record changes the size only in its second variation, which must be refused just as on
    // the main line.
    const char* const changing[] = {
        "GM[1]SZ[9]PL[W];GM[1];W[pc];B[qd];W[dc];B[dp])",
        "GM[1]SZ[5];B[aa];SZ[25]B[yy];W[xx];B[yx];W[xy];B[ww])",
        "SZ[5];SZ[25];B[xx])",
        "GM[1]SZ[19];B[pd](;W[dd])(;SZ[9]W[cc]))",
    };
    for (const char* text : changing) {
        EXPECT_EQ(load_error(text), "Board size changes inside the game") << text;
    }
    // The nodes before the refusal keep their positions, all on the root's board.
    SgfNode root;
    EXPECT_THROW(root.load_text("SZ[5];B[aa];SZ[25]B[yy];W[xx])"), std::runtime_error);
    EXPECT_EQ(nth_main_line_node(root, 1).get_state().get_board_size(), 5);
    EXPECT_FALSE(nth_main_line_node(root, 3).has_state());

    // Repeating the size restarts the position there, as a later komi does.
    const SgfNode same = load("GM[1]SZ[9];B[aa];GM[1]SZ[9];B[bb])");
    const HistoryState& restarted = nth_main_line_node(same, 2).get_state();
    EXPECT_EQ(diagram_of(restarted)[0], ". . . . . . . . .");
    // The stone at "bb" is in the second row from the top and the second column, and the stone at
    // "aa" from before the restart is gone.
    EXPECT_EQ(diagram_of(nth_main_line_node(same, 3).get_state())[1], ". X . . . . . . .");
    // Here the root is 19x19 by default, so the inner GM[1] merely repeats that size and the
    // record loads.
    EXPECT_EQ(load_error("GM[1];B[aa];GM[1];W[bb])"), "");
}

struct ErrorCase {
    const char* text;
    const char* error;  // "" when the record loads
};

// Each record below becomes a test of its own, so one wrong message does not hide the others.
class SgfLoadErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SgfLoadErrors, RaisesTheRightMessage) {
    EXPECT_EQ(load_error(GetParam().text), GetParam().error) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Records, SgfLoadErrors,
    ::testing::Values(
        ErrorCase{"GM[1]SZ[19])", ""}, ErrorCase{"GM[01])", "SGF Game is not a Go game"},
        ErrorCase{"GM[2])", "SGF Game is not a Go game"},
        ErrorCase{"GM[1]SZ[2])", ""}, ErrorCase{"GM[1]SZ[25])", ""},
        ErrorCase{"GM[1]SZ[19:19])", ""}, ErrorCase{"GM[1]SZ[ 9])", ""},
        ErrorCase{"GM[1]SZ[19:9])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[9:19])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[9:])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[9:x])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[26])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[1])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[0])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[-9])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[nine])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[])", "Board size not supported."},
        ErrorCase{"GM[1]SZ[99999999999999999999])", "Board size not supported."},
        ErrorCase{"GM[1]KM[-3])", ""}, ErrorCase{"GM[1]KM[+0.5])", ""},
        ErrorCase{"GM[1]KM[abc])", "Komi not supported."},
        ErrorCase{"GM[1]KM[])", "Komi not supported."},
        ErrorCase{"GM[1]KM[nan])", "Komi not supported."},
        ErrorCase{"GM[1]KM[inf])", "Komi not supported."},
        ErrorCase{"GM[1]KM[1e30])", "Komi not supported."},
        ErrorCase{"GM[1]KM[1e60])", "Komi not supported."},
        ErrorCase{"GM[1]HA[0])", ""}, ErrorCase{"GM[1]HA[9])", ""},
        ErrorCase{"GM[1]HA[two])", "Handicap not supported."},
        ErrorCase{"GM[1]HA[-1])", "Handicap not supported."},
        ErrorCase{"GM[1]HA[1e12])", "Handicap not supported."},
        ErrorCase{"GM[1]SZ[9];B[jj])", "Illegal SGF move"},
        ErrorCase{"GM[1]SZ[9];B[aa];W[aa])", "Illegal move"}));

// The codes are 0 for black, 1 for white, 2 for a record with no result or one decided on time,
// and 3 where the winner cannot be told. A result text in the game name counts as well: one that
// contradicts RE gives 3, one that agrees leaves the winner as it is.
TEST(SgfNode, ResultCodes) {
    struct Case {
        const char* properties;
        int winner;
    };
    const std::vector<Case> cases = {
        {"", 2},           {"RE[W+Time]", 2},        {"RE[B+Time]", 2},
        {"RE[B+R]", 0},    {"RE[W+12.5]", 1},        {"RE[0]", 3},
        {"RE[]", 3},       {"RE[B+3.5]GN[W+R x]", 3}, {"RE[W+3.5]GN[B+R]", 3},
        {"RE[B+3.5]GN[B+R]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        EXPECT_EQ(load(std::string("GM[1]") + c.properties + ";B[aa])").get_winner(), c.winner);
    }
}

// The index is one less than the number of moves played: index 2 is the position after the third
// move. Index 50 is past the end and yields the last position.
TEST(SgfNode, StateAtCountsFromTheFirstMove) {
    const SgfNode root = load("GM[1]SZ[9];B[aa];W[bb];B[cc])");
    EXPECT_EQ(root.state_at(0).get_movenum(), 1);
    EXPECT_EQ(root.state_at(2).get_movenum(), 3);
    EXPECT_EQ(root.state_at(50).get_movenum(), 3);
}

// The tree's index counts nodes, not moves: index 0 is the node with the comment, 1 the black
// stone and 2 the white one. The replay passes over the empty node and plays both stones, so it
// ends where index 2 does.
TEST(SgfNode, NodeWithoutMoveShiftsTheWalks) {
    // Black to move at the root, a node without a move, then a black move.
    const SgfNode root = load("GM[1]SZ[9];C[no move];B[ee];W[aa])");
    const HistoryState& tree_end = root.state_at(1);
    const int center = tree_end.vertex_at(4, 4);
    EXPECT_EQ(tree_end.get_color(center), BLACK);
    const GameState replayed = root.replay_main_line(SgfReader::ALL_GAMES);
    EXPECT_EQ(replayed.get_color(center), BLACK);
    EXPECT_EQ(replayed.get_color(replayed.vertex_at(0, 8)), WHITE);
    EXPECT_EQ(replayed.get_hash(), root.state_at(2).get_hash());
    // The list looks for a white move at the black node and a black move at the white one.
    EXPECT_TRUE(root.main_line_moves().empty());
}

// The list ends where a move text cannot be read: at the node where a failed load stopped, or at
// a text of the colour that the list looks for but the tree never played.
TEST(SgfNode, MainLineMovesEndAtAnUnreadableMove) {
    SgfNode failed;
    EXPECT_THROW(failed.load_text("GM[1]SZ[9];B[aa];W[bb];B[zz];W[cc])"), std::runtime_error);
    const std::vector<int> expected = {failed.parse_vertex("aa"), failed.parse_vertex("bb")};
    EXPECT_EQ(failed.main_line_moves(), expected);
    // White plays first, so the list looks for a white move where the tree played black's.
    const SgfNode loaded = load("GM[1]SZ[9];W[aa];B[bb]W[zz];W[cc])");
    EXPECT_TRUE(loaded.main_line_moves().empty());
}

// The setup stone counts as a move in the tree, but a replayed game starts its count at 0 from
// that same position. The hashes agree while the move numbers differ.
TEST(SgfNode, ReplayPlaysTheFirstMovesOnly) {
    const SgfNode root = load("GM[1]SZ[9]AB[ee];W[aa];B[bb];W[cc])");
    const GameState start = root.replay_main_line(0);
    EXPECT_EQ(start.get_movenum(), 0);
    EXPECT_EQ(start.get_hash(), root.get_state().get_hash());
    const GameState two = root.replay_main_line(2);
    EXPECT_EQ(two.get_movenum(), 2);
    EXPECT_EQ(two.get_hash(), root.state_at(1).get_hash());
    // The replayed game can be undone back to the record's start position.
    GameState undone = two;
    EXPECT_TRUE(undone.step_back());
    EXPECT_TRUE(undone.step_back());
    // The history holds just the two replayed moves, so the setup stone cannot be undone.
    EXPECT_FALSE(undone.step_back());
    EXPECT_EQ(undone.get_hash(), root.get_state().get_hash());
}

// Both white moves start from the position after black's first move. The second branch must
// therefore not show the stone at bb, (1, 7), and its own stone at dd, (3, 5), is move 2 rather
// than move 4.
TEST(SgfNode, VariationsGetTheirOwnPositions) {
    const SgfNode root = load("GM[1]SZ[9];B[aa](;W[bb];B[cc])(;W[dd]))");
    const SgfNode& black = nth_main_line_node(root, 1);
    ASSERT_EQ(black.child_count(), 2u);
    const HistoryState& main = black.get_child(0)->get_state();
    const HistoryState& variation = black.get_child(1)->get_state();
    EXPECT_EQ(main.get_color(main.vertex_at(1, 7)), WHITE);
    EXPECT_EQ(variation.get_color(variation.vertex_at(1, 7)), EMPTY);
    EXPECT_EQ(variation.get_color(variation.vertex_at(3, 5)), WHITE);
    EXPECT_EQ(variation.get_movenum(), 2);
}

TEST(SgfNode, LongLinesAndDeepVariationsBuildWithoutRecursion) {
    // Each variation opens inside the last one: nested as deep as the line is long. Built on
    // a thread whose stack a recursion per node would overflow.
    const int depth = 2500;
    // The root's properties come first, then 2500 nested passes, then one closing parenthesis per
    // variation and one more for the game itself.
    std::string nested = "GM[1]SZ[19]";
    for (int i = 0; i < depth; ++i) {
        nested += i % 2 == 0 ? "(;B[]" : "(;W[]";
    }
    nested += std::string(depth, ')') + ")";
    // 128 KiB shared by 2500 levels leaves about 52 bytes for each, too little for a call per
    // node. The tree is created and destroyed inside the thread, so tearing it down has to manage
    // with the same stack.
    run_with_small_stack(128 * 1024, [&] {
        SgfNode root;
        root.load_text(nested);
        EXPECT_EQ(root.main_line_length(), depth);
        EXPECT_EQ(root.state_at(depth).get_movenum(), depth);
    });
}

TEST(SgfNode, RecordTooLargeForMemoryIsRefused) {
    std::string text = "GM[1]SZ[19]";
    for (int i = 0; i < 200; ++i) {
        text += ";B[];W[]";
    }
    text += ")";
    // The record needs 401 positions, the root and 400 passes, but the budget covers the bare size
    // of 100 at most. With the root among them, fewer than 100 moves can be reached.
    const std::size_t budget = 100 * sizeof(HistoryState);
    SgfNode root;
    try {
        root.load_text(text, budget);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "SGF game too large");
    }
    EXPECT_TRUE(root.get_child(0)->has_state());
    EXPECT_FALSE(root.state_at(400).get_movenum() >= 100);
    // The same node is loaded again after the failure, so the short line left by the first attempt
    // must give way to the full one.
    EXPECT_NO_THROW(root.load_text(text));  // within the real budget
    EXPECT_EQ(root.state_at(400).get_movenum(), 400);
}

TEST(SgfNode, TextTooLargeForMemoryIsRefusedWhileParsed) {
    // Each node costs at least a position once built: a text with more nodes than the cap
    // can hold positions for is refused before the tree grows any further.
    const std::size_t most_nodes = SgfNode::MAX_STATE_BYTES / sizeof(HistoryState);
    SgfNode root;
    try {
        root.load_text(std::string(most_nodes + 1, ';') + ")");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "SGF game too large");
    }
    // The refusal comes while parsing, before any position is built, so not even the root has one.
    // In the test above, the budget ran out during the build and the first positions remained.
    EXPECT_FALSE(root.has_state());
    EXPECT_FALSE(root.is_loaded());
    EXPECT_LT(root.main_line_length(), static_cast<int>(most_nodes));
    // A hundredth of that number loads, which shows that empty nodes alone are no error when
    // loading from text.
    EXPECT_EQ(load_error(std::string(most_nodes / 100, ';') + ")"), "");
}

TEST(SgfNode, LoadFileReadsTheFirstGame) {
    SgfNode root;
    EXPECT_THROW(root.load_file("/nonexistent/vantok/game.sgf", 0), std::runtime_error);
    // A game whose nodes hold nothing at all is no game.
    const std::string name = (std::filesystem::temp_directory_path() /
                              ("vantok_node_" + std::to_string(::getpid()) + ".sgf")).string();
    for (const char* text : {"(;)", "(;;;)", "( ; (;) )"}) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(name, std::ios::binary) << text;
        try {
            root.load_file(name, 0);
            ADD_FAILURE() << "no error for " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "No game in file") << text;
        }
    }
    // A single property of any node is enough to make it a game, even one that holds no move. The
    // node used for the failed loads is used again here.
    std::ofstream(name, std::ios::binary) << "(;C[only a comment])";
    EXPECT_NO_THROW(root.load_file(name, 0));
    std::filesystem::remove(name);
}
