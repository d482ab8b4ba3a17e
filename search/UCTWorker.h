// The task body that a search queues on the thread pool: simulations on the shared tree until told to stop.
#pragma once

class GameState;
class UCTTree;
class UCTTreeNode;

// Simulates from the root of `tree` over copies of `state` at least once, then while the tree is
// running and below its playout limit; waits for its network evaluations before it returns. Holds
// references only: the search that queues it outlives it.
class UCTWorker {
public:
    UCTWorker(GameState& worker_state, UCTTree& worker_tree, UCTTreeNode& worker_root)
        : state(worker_state), tree(worker_tree), root(worker_root) {}

    void operator()() const;

private:
    GameState& state;
    UCTTree& tree;
    UCTTreeNode& root;
};
