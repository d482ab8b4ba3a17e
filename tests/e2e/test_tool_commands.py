"""The capture prover's pn over pipes: its answer, its log lines, and the game left as it was."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402


def gtp(lines):
    """Runs the lines in GTP mode; returns (exit code, stdout, stderr)."""
    return run(["--gtp", "--noponder"], "".join(line + "\n" for line in lines).encode())


class Pn(unittest.TestCase):
    def test_empty_board_answers_at_once_and_logs_nothing(self):
        code, out, err = gtp(["pn", "2 pn", "quit"])
        self.assertEqual((code, out, err), (0, b"= \n\n=2 \n\n= \n\n", b""))

    def test_capture_is_logged_and_the_game_kept(self):
        # Black's pair B1 C1 has one liberty, B2, with white to move; the white stones are single.
        moves = ["boardsize 9", "play w a1", "play w c2", "play w d1", "play b b1", "play b c1"]
        code, out, err = gtp(moves + ["showboard", "pn", "showboard", "quit"])
        self.assertEqual(code, 0)
        self.assertEqual(out, b"= \n\n" * (len(moves) + 4))
        scan = err.split(b"Scanning group ", 1)[1].split(b"\n")
        pair = scan[0]
        self.assertIn(pair, (b"B1", b"C1"))
        self.assertEqual(scan[1:3], [b"P: 10000000 D: 0 Iter: 1 PV: B2 ", b"Marking " + pair + b" as seen"])
        # The diagrams before and after the scan are the same.
        boards = err.split(b"Passes:")
        self.assertEqual(len(boards), 3)
        self.assertEqual(boards[1].split(b"Scanning")[0], boards[2])


if __name__ == "__main__":
    vantok_e2e.main()
