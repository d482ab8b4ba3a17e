#include "search/UCTWorker.h"

#include "board/GameState.h"
#include "network/Network.h"
#include "search/SearchThreads.h"
#include "search/UCTTree.h"

void UCTWorker::operator()() const {
    // One copy for the whole task: each simulation assigns into it, reusing its capacity.
    HistoryState position;
    do {
        position = state;
        tree.run_simulation(position, root);
        tree.playouts.fetch_add(1);
    } while (tree.keep_simulating());
    Network::wait_for_jobs();
}
