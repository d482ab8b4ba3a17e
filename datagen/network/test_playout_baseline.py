"""The parts of playout_baseline.py whose faults would not show in its output: which side a
label is about, which position loadsgf is asked for, and how the figures count."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import playout_baseline as pb  # noqa: E402

MOVES = ";B[pd];W[dp];B[pq];W[dd];B[fq];W[cn]"


class FakeEngine:
    """Answers as the engine does after loadsgf with move number N: the record's first N - 1
    moves played."""

    def __init__(self, game_moves, skip_one=False):
        self.game_moves = game_moves
        self.skip_one = skip_one
        self.asked = []
        self.played = []

    def ask(self, command):
        self.asked.append(command)
        words = command.split()
        if words[0] == "loadsgf":
            self.played = self.game_moves[:int(words[2]) - 1]
            if self.skip_one:
                self.played = self.played[:-1]
            return True, ""
        if words[0] == "printsgf":
            body = "".join(f";{c}[{p}]" for c, p in self.played)
            return True, f"(;GM[1]FF[4]SZ[19]KM[6.5]RE[B+1.5]\n{body}\n)"
        return True, "0.250000"


class PlayoutBaselineTest(unittest.TestCase):
    def test_labels_follow_side_to_move_and_unusable_games_are_skipped(self):
        game = pb.read_game(f"(;GM[1]SZ[19]KM[6.5]RE[W+R]{MOVES})")
        self.assertEqual(pb.side_and_label(game, 3), ("W", 1))
        self.assertEqual(pb.side_and_label(game, 2), ("B", 0))
        self.assertEqual(pb.side_and_label(pb.read_game(f"(;SZ[19]RE[B+3.5]{MOVES})"), 2), ("B", 1))
        # Positions need the next move and two more: t = 0..3 of six moves.
        self.assertEqual(game["positions"], [0, 1, 2, 3])
        for line in (f"(;GM[1]SZ[19]HA[2]AB[dd][pp]RE[W+R]{MOVES})",
                     f"(;GM[1]SZ[19]RE[0]{MOVES})", f"(;GM[1]SZ[19]RE[Void]{MOVES})",
                     f"(;GM[1]SZ[13]RE[B+R]{MOVES})"):
            self.assertIsNone(pb.read_game(line), line)
        # A pass among the next three moves, and a move out of turn, end the usable positions.
        self.assertEqual(pb.read_game(f"(;SZ[19]RE[B+R];B[pd];W[dp];B[];W[dd];B[fq];W[cn])")["positions"], [3])
        self.assertEqual(pb.read_game(f"(;SZ[19]RE[B+R]{MOVES};W[aa];B[bb])")["moves"],
                         pb.read_game(f"(;SZ[19]RE[B+R]{MOVES})")["moves"])

    def test_loadsgf_is_asked_for_the_position_after_t_moves(self):
        line = f"(;GM[1]SZ[19]KM[6.5]RE[W+R]{MOVES})"
        game = pb.read_game(line)
        engine = FakeEngine(game["moves"])
        estimates = pb.measure(engine, "/tmp/unused.sgf", line, game, 3, ["mc_winrate"])
        self.assertEqual(estimates, {"mc_winrate": 0.25})
        self.assertEqual(engine.asked[0], "loadsgf /tmp/unused.sgf 4")
        # An engine that replayed a different position is caught, not measured.
        result = pb.measure(FakeEngine(game["moves"], skip_one=True), "/tmp/unused.sgf", line, game,
                            3, ["mc_winrate"])
        self.assertIsInstance(result, str)

    def test_figures(self):
        rows = [{"t": "30", "label": "1", "e": "0.75"}, {"t": "79", "label": "0", "e": "0.5"},
                {"t": "80", "label": "0", "e": "0.75"}, {"t": "150", "label": "0", "e": "0.0"}]
        count, squared, named = pb.figures(rows, "e")
        self.assertEqual(count, 4)
        self.assertAlmostEqual(squared, (0.0625 + 0.25 + 0.5625 + 0.0) / 4)
        self.assertAlmostEqual(named, (1 + 0.5 + 0 + 1) / 4)
        self.assertEqual([pb.band_name(pb.band_of(int(r["t"]))) for r in rows],
                         ["30-79", "30-79", "80-149", "150-"])
        self.assertIsNone(pb.band_of(29))


if __name__ == "__main__":
    unittest.main()
