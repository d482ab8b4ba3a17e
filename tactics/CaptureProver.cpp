/*
 * Decides by best-first tree search whether a string of stones can be captured: proof 0 means it
 * survives, disproof 0 that it falls. The board scan hands strings one at a time to a search that
 * starts a new tree, then repeats one cycle: descend to a leaf, expand it, carry its numbers back
 * to the root. Leaf evaluation can itself create a nested prover, which enters through sub_search.
 * The group colour and the tree are shared by these steps and replaced whenever a search starts.
 */
#include "tactics/CaptureProver.h"

#include <bitset>
#include <vector>

#include "board/GameClock.h"
#include "board/Logging.h"

CaptureProver::CaptureProver(const HistoryState& state) : root_state(state) {}

void CaptureProver::scan_board() {
    std::bitset<MAX_SQUARES + 1> seen;
    const int size = root_state.get_board_size();
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int vertex = root_state.vertex_at(x, y);
            const int color = root_state.get_color(vertex);
            if (color != BLACK && color != WHITE) {
                continue;
            }
            const int string = root_state.get_string_id(vertex);
            if (seen[string] || root_state.get_string_size(vertex) < 2) {
                continue;
            }
            prove_group(string);
            seen[string] = true;
            std::vector<int> linked;
            root_state.collect_linked_strings(linked, vertex);
            std::string marked;
            for (int id : linked) {
                seen[id] = true;
                marked += root_state.vertex_to_text(id);
                marked += ' ';
            }
            log_printf("Marking %sas seen\n", marked.c_str());
        }
    }
}

int CaptureProver::prove_group(int group_point) {
    log_printf("Scanning group %s\n", root_state.vertex_to_text(group_point).c_str());
    start_tree(group_point);
    const ClockStamp start;
    int nodes = 1;
    int iterations = 0;
    int32_t last_report = 0;
    while (true) {
        const bool solved = root->is_solved();
        // An unsolved search stops with iterations at 4999 and so reports 5000, while a solved one
        // reports the expansions actually made.
        const int counted = solved ? iterations : iterations + 1;
        if (iterations >= MAX_ITERATIONS || solved) {
            log_printf("P: %d D: %d Iter: %d PV: %s\n", root->get_proof(), root->get_disproof(), counted,
                       principal_line(root_state, *root).c_str());
            return 0;
        }
        // Every evaluation is given the size of the tree so far as its nested budget.
        const int added = search_iteration(group_point, nodes);
        const int32_t elapsed = ClockStamp::centis_between(start, ClockStamp());
        // The root counts as 1, so a first expansion with 20 children makes the next budget 21.
        // nested_budget turns 1000 into 0 but 10000 into 6, so small trees run no nested searches.
        nodes += added;
        if (elapsed - last_report > 100) {
            log_printf("P: %d D: %d N: %d Iter: %d PV: %s\n", root->get_proof(), root->get_disproof(), nodes,
                       counted, principal_line(root_state, *root).c_str());
            last_report = elapsed;
        }
        iterations = counted;
    }
}

std::pair<int32_t, int32_t> CaptureProver::sub_search(int group_point, int budget) {
    start_tree(group_point);
    for (int i = 0; i < budget && !root->is_solved(); i++) {
        // Budget 0 keeps evaluations from creating a further prover, which limits nesting to one
        // level.
        search_iteration(group_point, 0);
    }
    return {root->get_proof(), root->get_disproof()};
}

std::string CaptureProver::principal_line(const HistoryState& state, const ProofNode& tree) const {
    std::string line;
    // No move is played here, so the side is tracked by flipping this flag at each ply: children
    // are matched on proof when the group's owner moves, on disproof otherwise.
    bool is_or = owner_to_move(state);
    const ProofNode* node = &tree;
    while (node->has_children()) {
        const ProofNode& child = node->best_child(is_or);
        line += state.vertex_to_text(child.get_move());
        line += ' ';
        is_or = !is_or;
        if (!child.is_expanded()) {
            break;
        }
        node = &child;
    }
    return line;
}

void CaptureProver::start_tree(int group_point) {
    root.reset();  // the old tree goes before the new one grows
    root = std::make_unique<ProofNode>();
    // Must be set before evaluating, and before any owner_to_move call, which compares against it.
    group_color = root_state.get_color(group_point);
    root->evaluate(root_state, PASS, group_color, group_point, 0);
}

int CaptureProver::search_iteration(int group_point, int budget) {
    work_state = root_state;
    ProofNode* leaf = root->most_proving(work_state, owner_to_move(work_state));
    const int added = leaf->expand(work_state, group_color, group_point, budget);
    // The descent has played its moves on work_state, so the side read here is the leaf's;
    // propagate flips it at each step up.
    ProofNode::propagate(leaf, owner_to_move(work_state));
    return added;
}
