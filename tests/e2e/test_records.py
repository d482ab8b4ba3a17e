"""Handicap and game-record commands over pipes: the layouts, the refusals, loadsgf and printsgf."""
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402

OK = b"= \n\n"
NOT_VALID = b"Not a valid number of handicap stones"
# Short searches, no library, no pondering: the free handicap's searched stones come quickly.
FAST = ["--gtp", "--noponder", "--playouts", "200", "--nobook", "--quiet"]


def gtp(lines, options=("--gtp",)):
    """Runs the lines; returns (exit code, stdout, stderr)."""
    return run(list(options), "".join(line + "\n" for line in lines).encode())


def answers(out):
    """The answers of a transcript, each without its closing empty line."""
    assert out.endswith(b"\n\n"), out
    return out[:-2].split(b"\n\n")


class HandicapLayouts(unittest.TestCase):
    def test_fixed_handicap_on_three_sizes(self):
        expected = {
            9: [b"C3 G7", b"C3 C7 G7", b"C3 C7 G3 G7", b"C3 C7 E5 G3 G7",
                b"C3 C5 C7 G3 G5 G7", b"C3 C5 C7 E5 G3 G5 G7", b"C3 C5 C7 E3 E7 G3 G5 G7",
                b"C3 C5 C7 E3 E5 E7 G3 G5 G7"],
            13: [b"D4 K10", b"D4 D10 K10", b"D4 D10 K4 K10", b"D4 D10 G7 K4 K10",
                 b"D4 D7 D10 K4 K7 K10", b"D4 D7 D10 G7 K4 K7 K10",
                 b"D4 D7 D10 G4 G10 K4 K7 K10", b"D4 D7 D10 G4 G7 G10 K4 K7 K10"],
            19: [b"D4 Q16", b"D4 D16 Q16", b"D4 D16 Q4 Q16", b"D4 D16 K10 Q4 Q16",
                 b"D4 D10 D16 Q4 Q10 Q16", b"D4 D10 D16 K10 Q4 Q10 Q16",
                 b"D4 D10 D16 K4 K16 Q4 Q10 Q16", b"D4 D10 D16 K4 K10 K16 Q4 Q10 Q16"],
        }
        for size, layouts in expected.items():
            lines = []
            for stones in range(2, 10):
                lines += ["boardsize %d" % size, "fixed_handicap %d" % stones]
            code, out, _ = gtp(lines)
            self.assertEqual(code, 0)
            self.assertEqual(answers(out)[1::2], [b"= " + layout for layout in layouts], size)

    def test_free_handicap_on_three_sizes(self):
        code, out, _ = gtp(["boardsize 9", "place_free_handicap 4", "boardsize 13",
                            "place_free_handicap 9", "boardsize 19", "place_free_handicap 12",
                            "showboard"], FAST)
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [
            b"= ", b"= C3 C7 G3 G7", b"= ", b"= D4 D7 D10 G4 G7 G10 K4 K7 K10", b"= ",
            b"= D4 D7 D10 D13 D16 G4 K4 K10 K16 Q4 Q10 Q16", b"= "])

    def test_free_handicap_searches_the_stones_the_board_has_no_place_for(self):
        code, out, _ = gtp(["boardsize 10", "place_free_handicap 5", "play w a1", "undo",
                            "undo"], FAST)
        self.assertEqual(code, 0)
        got = answers(out)
        stones = got[1][2:].split(b" ")
        self.assertEqual(len(stones), 5, got)
        self.assertEqual(len(set(stones)), 5, got)
        # White moves first after the handicap, and the stones cannot be taken back.
        self.assertEqual(got[2:], [b"= ", b"= ", b"? cannot undo"])

    def test_set_free_handicap(self):
        code, out, _ = gtp(["set_free_handicap d4 q16", "clear_board",
                            "set_free_handicap d4 z99 q16", "showboard"])
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [b"= D4 Q16", b"= ", b"? illegal move", b"= "])


class HandicapRefusals(unittest.TestCase):
    def test_counts_the_board_does_not_allow(self):
        code, out, _ = gtp(["fixed_handicap 1", "fixed_handicap 10", "fixed_handicap",
                            "boardsize 10", "fixed_handicap 5", "boardsize 7",
                            "fixed_handicap 5", "boardsize 6", "fixed_handicap 2",
                            "place_free_handicap 1", "place_free_handicap 0",
                            "place_free_handicap", "place_free_handicap 19",
                            "3 place_free_handicap 1", "showboard"], FAST)
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [
            b"? " + NOT_VALID, b"? " + NOT_VALID, b"? " + NOT_VALID, b"= ", b"? " + NOT_VALID,
            b"= ", b"? " + NOT_VALID, b"= ", b"? " + NOT_VALID, b"? " + NOT_VALID,
            b"? " + NOT_VALID, b"? " + NOT_VALID, b"? " + NOT_VALID, b"?3 " + NOT_VALID,
            b"= "])

    def test_a_board_with_stones(self):
        code, out, err = gtp(["boardsize 9", "play b e5", "fixed_handicap 2",
                              "place_free_handicap 4", "fixed_handicap 1", "undo", "undo"])
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [b"= ", b"= ", b"? board not empty",
                                        b"? board not empty", b"? board not empty", b"= ",
                                        b"? cannot undo"])


SETUP_RECORD = b"(;GM[1]SZ[9]KM[5.5]AB[cg][gc]AW[ee];B[df];W[fd];B[];W[eg])"


class LoadRecords(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def path(self, name, data=None):
        path = os.path.join(self.folder.name, name)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        return path

    def test_loadsgf_up_to_a_move_and_with_capitals(self):
        path = self.path("Game.SGF", SETUP_RECORD)
        code, out, _ = gtp(["loadsgf %s 1" % path, "set_free_handicap", "loadsgf %s 3" % path,
                            "set_free_handicap", "loadsgf %s" % path, "set_free_handicap"])
        self.assertEqual(code, 0)
        # set_free_handicap without stones answers the stone list and places nothing.
        self.assertEqual(answers(out), [b"= ", b"= C3 E5 G7", b"= ", b"= C3 D4 E5 F6 G7",
                                        b"= ", b"= C3 D4 E3 E5 F6 G7"])

    def test_loadsgf_refusals_keep_the_game(self):
        bad = self.path("bad.sgf", b"(;GM[1]SZ[9];B[aa];W[aa])")
        other = self.path("other.sgf", b"(;GM[4];B[aa])")
        fifo = self.path("pipe.sgf")
        os.mkfifo(fifo)
        code, out, _ = gtp(["play b d4", "loadsgf", "loadsgf %s" % self.path("none.sgf"),
                            "loadsgf %s" % bad, "loadsgf %s" % other, "loadsgf %s" % fifo,
                            "loadsgf %s" % self.folder.name, "loadsgf /dev/null",
                            "set_free_handicap"])
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [b"= ", b"? Missing filename."]
                         + [b"? cannot load file"] * 6 + [b"= D4"])

    def test_a_file_name_with_a_nul_byte_names_no_file(self):
        # The part of the name before the NUL names a record and a writable file: neither may
        # be taken for the name sent.
        cut = self.path("cut.sgf", SETUP_RECORD)
        lines = ["play b d4", "loadsgf %s\0.x" % cut, "printsgf %s\0.x" % self.path("out"),
                 "set_free_handicap"]
        code, out, _ = gtp(lines)
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [b"= ", b"? cannot load file", b"? cannot write file",
                                        b"= D4"])
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["cut.sgf"])

    def test_loadsgf_keeps_the_time_settings(self):
        path = self.path("game.sgf", SETUP_RECORD)
        code, out, err = gtp(["time_settings 300 30 5", "loadsgf %s" % path, "showboard"])
        self.assertEqual((code, out), (0, OK * 3))
        self.assertIn(b"Black time: 00:05:00\nWhite time: 00:05:00\n", err)


class RecordFaults(unittest.TestCase):
    """Records that once corrupted memory or exhausted it, and records a client reads back."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def path(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_a_size_change_below_the_root_is_refused(self):
        records = [b"(;GM[1]SZ[9]PL[W];GM[1];W[pc];B[qd];W[dc];B[dp];W[pp];B[cd])",
                   b"(;GM[1]SZ[5];B[aa];SZ[25]B[yy];W[xx];B[yx];W[xy];B[ww])",
                   b"(;SZ[5];SZ[25];B[xx])"]
        lines = ["boardsize 7", "komi 0.5", "play b d4"]
        for i, record in enumerate(records):
            lines += ["loadsgf %s" % self.path("size%d.sgf" % i, record), "final_score"]
        code, out, _ = gtp(lines + ["printsgf"])
        self.assertEqual(code, 0)
        got = answers(out)
        self.assertEqual(got[:3], [b"= "] * 3)
        self.assertEqual(got[3:9], [b"? cannot load file", b"= B+48.5"] * 3)
        self.assertIn(b"SZ[7]KM[0.5]", got[9])
        self.assertIn(b";B[dd])", got[9])

    def test_records_too_large_for_memory_are_refused_and_the_game_kept(self):
        for name, text in (
                # A million nodes: far more than the positions of one game may take.
                ("nodes.sgf", b"(;" + b";" * 1000000 + b")"),
                # Whole-board rectangles: each would cost a board of stones and of vertices.
                ("boards.sgf", b"(;SZ[25]AB" + b"[aa:yy]" * 100000 + b")")):
            with self.subTest(name):
                path = self.path(name, text)
                code, out, _ = gtp(["boardsize 9", "play b e5", "loadsgf %s" % path, "undo",
                                    "undo"])
                self.assertEqual(code, 0)
                self.assertEqual(answers(out), [b"= ", b"= ", b"? cannot load file", b"= ",
                                                b"? cannot undo"])

    def test_the_printed_record_is_one_answer(self):
        # A client reads an answer up to its first empty line: all of the record must be in it.
        code, out, _ = gtp(["boardsize 9", "play b e5", "play w c3", "printsgf", "name"])
        self.assertEqual(code, 0)
        got = answers(out)
        self.assertEqual(len(got), 5, got)
        self.assertTrue(got[3].startswith(b"= (;GM[1]FF[4]"), got[3])
        self.assertTrue(got[3].endswith(b"]\n;B[ee];W[cg])"), got[3])
        self.assertEqual(got[4], b"= Vantok")

    def test_the_record_names_the_engine_as_the_colour_it_played(self):
        code, out, _ = gtp(["boardsize 9", "printsgf", "play b e5", "genmove w", "printsgf",
                            "clear_board", "printsgf"], FAST)
        self.assertEqual(code, 0)
        got = answers(out)
        self.assertIn(b"PB[Vantok 0.11.0]PW[Human]", got[1])
        self.assertIn(b"PW[Vantok 0.11.0]PB[Human]", got[4])
        self.assertIn(b"PB[Vantok 0.11.0]PW[Human]", got[6])

    def test_komi_and_a_refused_handicap_survive_undo(self):
        code, out, _ = gtp(["boardsize 9", "clear_board", "komi 3", "play b e5", "undo",
                            "final_score", "set_free_handicap a1 a1", "set_free_handicap",
                            "final_score", "printsgf"])
        self.assertEqual(code, 0)
        got = answers(out)
        self.assertEqual(got[:9], [b"= "] * 5 + [b"= W+3.0", b"? illegal move", b"= ",
                                                 b"= W+3.0"])
        self.assertIn(b"KM[3.0]", got[9])


# A 9x9 game with a capture by each side and passes: black takes a1 and j9, white takes e4.
ROUND_TRIP_MOVES = ["b a2", "w a1", "b b1", "w e5", "b e4", "w d4", "b pass", "w f4", "b h9",
                    "w e3", "b c7", "w j9", "b j8", "w pass", "b pass"]
# What showboard prints of a position: passes, prisoners, side to move, board and hashes.
POSITION = re.compile(rb"\nPasses: .*?\nHash: [0-9A-F]+ Ko-Hash: [0-9A-F]+\n", re.S)


class RoundTrip(unittest.TestCase):
    def test_a_written_game_loads_back_position_by_position(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "RoundTrip.SGF")
            played = ["boardsize 9", "showboard"]
            for move in ROUND_TRIP_MOVES:
                played += ["play " + move, "showboard"]
            loaded = []
            for move in range(1, len(ROUND_TRIP_MOVES) + 2):
                loaded += ["loadsgf %s %d" % (path, move), "showboard"]
            code, out, err = gtp(played + ["printsgf " + path] + loaded)
            self.assertEqual((code, out), (0, OK * (len(played) + 1 + len(loaded))))
            # The name keeps its capitals, and no temporary file is left beside it.
            self.assertEqual(os.listdir(folder), ["RoundTrip.SGF"])
            with open(path, "rb") as f:
                record = f.read()
        self.assertIn(b"\n;B[ah];W[ai];B[bi];W[ee];B[ef];W[df];B[tt];W[ff];B[ha];W[eg]\n"
                      b";B[cc];W[ia];B[ib];W[tt];B[tt])\n", record)
        positions = POSITION.findall(err)
        count = len(ROUND_TRIP_MOVES) + 1
        self.assertEqual(len(positions), 2 * count)
        self.assertEqual(len(set(positions[:count])), count)
        for move in range(count):
            self.assertEqual(positions[count + move], positions[move], move)
        # The captures are in the final position: the prisoners and the emptied points.
        self.assertIn(b"Black (X) Prisoners: 2", positions[-1])
        self.assertIn(b"White (O) Prisoners: 1", positions[-1])


if __name__ == "__main__":
    vantok_e2e.main()
