"""The eight symmetries of the board as the engine applies them to its network inputs."""

import numpy as np

BOARD = 19
INVERSE = [0, 1, 2, 3, 4, 6, 5, 7]


def symmetry_index(k, x, y):
    t = k if k < 4 else k - 4
    a, b = (x, y) if k < 4 else (y, x)
    mx = a if t in (0, 1) else BOARD - 1 - a
    my = b if t in (0, 2) else BOARD - 1 - b
    return my * BOARD + mx


# TABLE[k][j]: the board point that the network sees at its point j under symmetry k.
TABLE = np.array([[symmetry_index(k, j % BOARD, j // BOARD) for j in range(BOARD * BOARD)] for k in range(8)])


def network_input(planes, k):
    """Planes (..., 32, 361) of a board as the network reads them under symmetry k."""
    return planes[..., TABLE[k]]


def network_point(k, board_point):
    """The network's output index that stands for a board point under symmetry k."""
    return TABLE[INVERSE[k]][board_point]
