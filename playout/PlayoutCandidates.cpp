// The local candidate sources of the playout policy: captures, escapes, counterattacks, nakade
// and the points around the last move. They look only at the last move's neighbourhood.
#include <array>
#include <vector>

#include "board/Board.h"
#include "playout/CandidateMaking.h"
#include "playout/MoveCandidate.h"

// A stone on such a point would have no liberty and capture nothing. The loop also reads the
// entries of border neighbours, so those must hold at least 2 liberties for an edge point to give
// true.
bool Board::is_suicide_in_opponent_shape(int color, int vertex) const {
    const int opponent = !color;
    // Bit 2 of a colour's count: all four neighbours are that colour or border.
    if ((neighbors[vertex] & (0x4 << (4 * opponent))) == 0) {
        return false;
    }
    for (int dir : dirs) {
        if (liberties[string_id[vertex + dir]] < 2) {
            return false;
        }
    }
    return true;
}

bool Board::is_playout_eye(int color, int vertex) const {
    if ((neighbors[vertex] & (0x4 << (4 * color))) == 0) {
        return false;
    }
    constexpr std::array<int, 4> DIAGONALS = {0, 2, 5, 7};  // indexes into extra_dirs
    int opponent_stones = 0;
    bool on_edge = false;
    for (int i : DIAGONALS) {
        const int diagonal_color = square[vertex + extra_dirs[i]];
        on_edge = on_edge || diagonal_color == BORDER;
        opponent_stones += diagonal_color == !color ? 1 : 0;
    }
    // Inside the board one opponent diagonal is tolerated, on the edge or in a corner none. Empty
    // diagonals do not count against the eye.
    return opponent_stones <= (on_edge ? 0 : 1);
}

void Board::add_capture_candidate(int color, int point, std::vector<MoveCandidate>& list) const {
    const int opponent = !color;
    if (square[point] != EMPTY || count_neighbors(opponent, point) == 0) {
        return;
    }
    for (int dir : dirs) {
        const int next = point + dir;
        // The point is empty and touches this string, so a count of 1 means it is the last
        // liberty. The first such string settles the flag; a second one captured by the same move
        // does not add its size.
        if (square[next] == opponent && liberties[string_id[next]] <= 1) {
            list.push_back(new_candidate(point, captures_flag(string_size[string_id[next]])));
            return;
        }
    }
}

void Board::add_escape_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list) {
    for (int dir : dirs) {
        const int next = last_move + dir;
        if (square[next] != color || liberties[string_id[next]] > 1) {
            continue;
        }
        const int escape = last_liberty(next);
        if (escape == PASS) {
            continue;
        }
        if (escape != ko) {
            MoveCandidate candidate = new_candidate(escape, saves_flag(string_size[string_id[next]]));
            // The move fills the string's only liberty, so the empty neighbours of that point
            // become its new ones: 3 here means at least 3 afterwards. With 0 or 1 the candidate
            // keeps only its size flag.
            const int empties = count_neighbors(EMPTY, escape);
            if (empties == 3) {
                add_candidate_flag(candidate, CandidateFlag::ESCAPE_3_EMPTY);
            } else if (empties == 2) {
                add_candidate_flag(candidate, CandidateFlag::ESCAPE_2_EMPTY);
            }
            list.push_back(candidate);
        }
        // add_saving_captures has to stand first in the condition below, because it also adds the
        // captures. Behind the escape tests it would be skipped for a string whose escape is good.
        const bool escape_is_self_atari = is_self_atari(color, escape);
        // A string that neither a capture nor a good escape saves is left for the opponent to take.
        if (!add_saving_captures(next, ko, list) && (escape_is_self_atari || escape == ko)) {
            critical_points.push_back(escape);
        }
    }
}

// Walks the ring of the string's stones looking for adjacent opponent strings in atari. The result
// is true once one is found, even if its capture point is the ko and no candidate was added.
bool Board::add_saving_captures(int own_stone, int ko, std::vector<MoveCandidate>& list) const {
    const int opponent = !square[own_stone];
    const uint32_t own_flag = saves_flag(string_size[string_id[own_stone]]);
    PointList taken;
    int current = own_stone;
    do {
        for (int dir : dirs) {
            const int next = current + dir;
            if (square[next] != opponent) {
                continue;
            }
            const int id = string_id[next];
            if (liberties[id] > 1 || taken.contains(id)) {
                continue;
            }
            // Noted before the ko test, so a string is handled once however many stones touch it,
            // and a ko capture still counts for the result.
            taken.push(id);
            const int capture = last_liberty(next);
            if (capture != ko && capture != PASS) {
                MoveCandidate candidate = new_candidate(capture, captures_flag(string_size[id]));
                add_candidate_flag(candidate, own_flag);
                add_candidate_flag(candidate, CandidateFlag::SAVING_CAPTURE);
                list.push_back(candidate);
            }
            if (taken.size() == PointList::CAPACITY) {
                return true;
            }
        }
        current = next_stone[current];
    } while (current != own_stone);
    return !taken.empty();
}

// True means that a move on a liberty can reach a liberty outside liberty_list, not that the total
// rises: with 2 liberties, filling one to gain one leaves 2. The list is filled before any return,
// and the callers go on to use it.
bool Board::can_gain_liberties(int string_stone, PointList& liberty_list) const {
    gather_liberties(string_stone, liberty_list);
    const int count = liberty_list.size();
    if (count == 0) {
        return false;
    }
    const int color = square[string_stone];
    const int id = string_id[string_stone];
    for (int liberty : liberty_list) {
        for (int dir : dirs) {
            const int next = liberty + dir;
            if (square[next] == EMPTY) {
                if (!liberty_list.contains(next)) {
                    return true;
                }
            } else if (square[next] == color && string_id[next] != id) {
                const int other = string_id[next];
                if (liberties[other] > count) {
                    return true;
                }
                // A string with 1 liberty has just the shared point, which the joining move fills.
                // Otherwise the union decides: 3 own liberties and 2 of the other string with one
                // shared make 4 > 3.
                if (liberties[other] >= 2) {
                    PointList other_liberties;
                    gather_liberties(other, other_liberties);
                    int distinct = count;
                    for (int point : other_liberties) {
                        distinct += liberty_list.contains(point) ? 0 : 1;
                    }
                    if (distinct > count) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

Board::StringContacts Board::adjacent_opponent_strings(int string_stone, int max_liberties) const {
    StringContacts contacts;
    const int opponent = !square[string_stone];
    int current = string_stone;
    do {
        for (int dir : dirs) {
            const int next = current + dir;
            if (square[next] == opponent && liberties[string_id[next]] <= max_liberties) {
                contacts.push(string_id[next]);
            }
        }
        current = next_stone[current];
    } while (current != string_stone);
    return contacts;
}

// Looks for capturing races near the last move: an own string that cannot reach new liberties
// against touching opponent strings that cannot either. The candidates are opponent liberties that
// the two do not share.
void Board::add_counterattack_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list) const {
    const PointList weak = adjacent_weak_strings(color, last_move, 3);
    for (int own : weak) {
        if (liberties[own] < 2) {
            continue;
        }
        PointList own_liberties;
        if (can_gain_liberties(own, own_liberties)) {
            continue;
        }
        const int own_count = own_liberties.size();
        const uint32_t flag = own_count == 2 ? CandidateFlag::COUNTERATTACK_2_LIBERTIES
                                             : CandidateFlag::COUNTERATTACK_3_LIBERTIES;
        // own_count is the limit because color moves first: at 3 against 3 it fills the opponent's
        // last liberty while it still has 1 itself.
        for (int opponent : adjacent_opponent_strings(own, own_count)) {
            if (liberties[opponent] < 2) {
                continue;
            }
            PointList opponent_liberties;
            if (can_gain_liberties(opponent, opponent_liberties) || opponent_liberties.empty()) {
                continue;
            }
            for (int liberty : opponent_liberties) {
                if (liberty == ko || own_liberties.contains(liberty)
                    || is_suicide_in_opponent_shape(color, liberty)) {
                    continue;
                }
                list.push_back(new_candidate(liberty, flag));
            }
        }
    }
}

void Board::add_nakade_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list) const {
    for (int dir : dirs) {
        const int next = last_move + dir;
        if (square[next] == EMPTY) {
            add_nakade_point(!color, next, ko, list);
        }
    }
}

// Collects the empty region around start and, if no stone of the other colour touches it, picks
// its vital point by shape. Regions under 3 or over 6 points add nothing.
void Board::add_nakade_point(int region_color, int start, int ko, std::vector<MoveCandidate>& list) const {
    if (count_neighbors(EMPTY, start) == 0) {
        return;
    }
    constexpr int MAX_REGION = 6;
    std::array<int, MAX_REGION> region{};
    int size = 1;
    region[0] = start;
    const auto in_region = [&](int vertex) {
        for (int i = 0; i < size; i++) {
            if (region[i] == vertex) {
                return true;
            }
        }
        return false;
    };
    // size grows inside the loop, so the points found here are expanded in their turn.
    for (int i = 0; i < size; i++) {
        for (int dir : dirs) {
            const int next = region[i] + dir;
            const int next_color = square[next];
            if (next_color == !region_color) {
                return;
            }
            if (next_color == EMPTY && !in_region(next)) {
                if (size == MAX_REGION) {
                    return;
                }
                region[size++] = next;
            }
        }
    }

    // Region points by their number of empty neighbours: how many, and the last one found.
    std::array<int, 5> count{};
    std::array<int, 5> last{PASS, PASS, PASS, PASS, PASS};
    for (int i = 0; i < size; i++) {
        // The region is complete, so a point's empty neighbours all belong to it and these counts
        // describe the shape: a T of four has one point with 3 and three with 1.
        const int empties = count_neighbors(EMPTY, region[i]);
        count[empties]++;
        last[empties] = region[i];
    }
    const auto on_corner = [this](int vertex) {
        // Rows are board_size + 2 wide because of the border: on 9x9, vertex 12 gives 12 % 11 = 1
        // and 12 / 11 = 1, a corner.
        const int x = vertex % (board_size + 2);
        const int y = vertex / (board_size + 2);
        return (x == 1 || x == board_size) && (y == 1 || y == board_size);
    };
    const auto any_on_corner = [&](auto test) {
        for (int i = 0; i < size; i++) {
            if (on_corner(region[i]) && test(region[i])) {
                return true;
            }
        }
        return false;
    };
    // The last region point off the board's corners that passes the test; PASS for none.
    const auto last_off_corner = [&](auto test) {
        int found = PASS;
        for (int i = 0; i < size; i++) {
            if (!on_corner(region[i]) && test(region[i])) {
                found = region[i];
            }
        }
        return found;
    };
    const auto two_empty = [this](int vertex) { return count_neighbors(EMPTY, vertex) == 2; };

    int vital = PASS;
    switch (size) {
        case 3:
            // Straight or bent, only the middle of three points has 2 empty neighbours.
            vital = last[2];
            break;
        case 4:
            if (count[3] == 1) {
                vital = last[3];
            } else if (count[2] == 2 && count[1] == 2 && any_on_corner(two_empty)) {
                vital = last_off_corner(two_empty);  // a line of four bent in the corner
            }
            break;
        case 5:
            // A square with a tail: the tail has 1 empty neighbour, the point it hangs on 3. The
            // other shape handled is the cross, whose centre has 4.
            if (count[1] == 1 && count[3] == 1) {
                vital = last[3];
            } else if (count[4] == 1) {
                vital = last[4];
            }
            break;
        case 6:
            if (count[1] == 2 && count[4] == 1) {
                vital = last[4];
            } else if (count[2] == 4 && count[3] == 2 && any_on_corner([](int) { return true; })) {
                // A block of two by three in the corner. Border counts for both colours, so no
                // edge point has this neighbourhood.
                vital = last_off_corner([this, region_color](int vertex) {
                    // For a block at x 1-3, y 1-2 the middles are (2, 1) and (2, 2). The border
                    // beside the first counts as both colours, so only (2, 2) can pass.
                    return count_neighbors(EMPTY, vertex) == 3 && count_neighbors(region_color, vertex) == 1
                           && count_neighbors(!region_color, vertex) == 0;
                });
            }
            break;
        default:
            break;
    }
    if (vital != PASS && vital != ko) {
        list.push_back(new_candidate(vital, CandidateFlag::NAKADE));
    }
}

void Board::add_neighbor_candidates(int color, int last_move, int ko, std::vector<MoveCandidate>& list) const {
    for (int offset : extra_dirs) {
        const int point = last_move + offset;
        // Border squares around an edge move drop out here because they are not EMPTY.
        if (square[point] == EMPTY && point != ko && !is_suicide_in_opponent_shape(color, point)) {
            list.push_back(new_candidate(point, CandidateFlag::NEAR_LAST_MOVE));
        }
    }
}
