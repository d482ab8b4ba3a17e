"""The game commands over pipes: board size, moves, undo, the board diagram, the clock, KGS."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402

OK = b"= \n\n"


def gtp(lines):
    """Runs the lines in GTP mode; returns (exit code, stdout, stderr)."""
    return run(["--gtp"], "".join(line + "\n" for line in lines).encode())


def answers(out):
    """The answers of a transcript, each without its closing empty line."""
    assert out.endswith(b"\n\n"), out
    return out[:-2].split(b"\n\n")


def clock_lines(err):
    """The clock lines of the diagnostic output, in order."""
    return [line for line in err.split(b"\n") if line.startswith((b"Black time", b"White time"))]


class Transcripts(unittest.TestCase):
    def test_moves_undo_and_sizes(self):
        code, out, err = gtp(["boardsize 9", "play b e5", "play w e5", "play w d5", "undo",
                              "undo", "undo", "showboard", "boardsize 26", "play b a0", "quit"])
        self.assertEqual(code, 0)
        self.assertEqual(out, OK + OK + b"? illegal move\n\n" + OK + OK + OK
                         + b"? cannot undo\n\n" + OK + b"? unacceptable size\n\n"
                         + b"? illegal move\n\n" + OK)
        # The diagram of the empty 9x9 board, after all three moves were taken back.
        self.assertIn(b"a b c d e f g h j", err)
        self.assertNotIn(b"X", err.split(b"a b c d e f g h j")[1])
        self.assertIn(b"Black (X) to move", err)

    def test_a_game_with_ids(self):
        code, out, _ = gtp(["1 boardsize 13", "2 komi 6.5", "3 play black d4", "4 play W K10",
                            "5 play b pass", "6 play w resign", "7 undo", "8 undo", "9 undo",
                            "10 undo", "11 undo", "12 clear_board", "13 undo", "14 boardsize",
                            "15 komi x", "16 play b", "17 play red d4", "18 play b o1",
                            "19 kgs-game_over", "20 kgs-chat game x hello", "21 kgs-chat"])
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [
            b"=1 ", b"=2 ", b"=3 ", b"=4 ", b"=5 ", b"=6 ", b"=7 ", b"=8 ", b"=9 ", b"=10 ",
            b"?11 cannot undo", b"=12 ", b"?13 cannot undo", b"?14 syntax not understood",
            b"?15 syntax not understood", b"?16 syntax not understood", b"?17 illegal move",
            b"?18 illegal move", b"=19 ", b"?20 I'm a go bot, not a chat bot.",
            b"?21 I'm a go bot, not a chat bot."])

    def test_passes_and_resignations_are_of_the_named_colour(self):
        code, out, err = gtp(["boardsize 5", "play b c3", "play b pass", "play w resign",
                              "showboard", "printsgf"])
        self.assertEqual(code, 0)
        self.assertEqual(out[:len(OK) * 5], OK * 5)
        # C3, a black pass, a white resignation kept as its pass: black to move with two
        # passes counted, and the record gives each move its colour.
        self.assertIn(b"Passes: 2", err)
        self.assertIn(b"Black (X) to move", err)
        self.assertIn(b";B[cc];B[tt];W[tt])", out)

    def test_sizes_two_and_twenty_five_and_komi_kept(self):
        code, out, err = gtp(["komi 0.5", "boardsize 2", "play b a1", "play w b2",
                              "boardsize 25", "play b z25", "showboard", "boardsize 1"])
        self.assertEqual((code, out), (0, OK * 7 + b"? unacceptable size\n\n"))
        self.assertIn(b"a b c d e f g h j k l m n o p q r s t u v w x y z", err)

    def test_showboard_writes_only_the_answer_on_standard_output(self):
        code, out, err = gtp(["5 showboard"])
        self.assertEqual((code, out), (0, b"=5 \n\n"))
        self.assertIn(b"Black time: 00:30:00", err)
        self.assertIn(b"Hash: ", err)


class ClockCommands(unittest.TestCase):
    def clock_after(self, line):
        code, out, err = gtp([line, "showboard"])
        self.assertEqual(code, 0)
        return answers(out)[0], clock_lines(err)

    def test_time_settings(self):
        self.assertEqual(self.clock_after("time_settings 300 30 5"),
                         (b"= ", [b"Black time: 00:05:00", b"White time: 00:05:00"]))
        # Byo-yomi from the start: no main time.
        self.assertEqual(self.clock_after("time_settings 0 30 5"),
                         (b"= ", [b"Black time: 00:00:30, 5 stones left",
                                  b"White time: 00:00:30, 5 stones left"]))

    def test_kgs_time_settings(self):
        self.assertEqual(self.clock_after("kgs-time_settings none"),
                         (b"= ", [b"Black time: 00:30:00", b"White time: 00:30:00"]))
        self.assertEqual(self.clock_after("kgs-time_settings absolute 3600")[1][0],
                         b"Black time: 01:00:00")
        self.assertEqual(self.clock_after("kgs-time_settings byoyomi 0 30 5")[1][0],
                         b"Black time: 00:00:30, 5 period(s) of 30 seconds left")
        self.assertEqual(self.clock_after("kgs-time_settings canadian 0 300 25")[1][0],
                         b"Black time: 00:05:00, 25 stones left")

    def test_refused_times_leave_the_clock(self):
        code, out, err = gtp(["time_settings 600 0 0", "time_settings 300 30",
                              "time_settings 21474837 0 0", "time_settings 0 21474837 1",
                              "time_settings 99999999999999999999 0 0",
                              "kgs-time_settings fischer 300 10", "kgs-time_settings",
                              "kgs-time_settings absolute 21474837",
                              "kgs-time_settings byoyomi 600 30", "showboard"])
        self.assertEqual(code, 0)
        self.assertEqual(answers(out), [b"= "] + [b"? syntax not understood"] * 8 + [b"= "])
        self.assertEqual(clock_lines(err), [b"Black time: 00:10:00", b"White time: 00:10:00"])

    def test_the_largest_time_is_accepted_unwrapped(self):
        self.assertEqual(self.clock_after("time_settings 21474836 0 0"),
                         (b"= ", [b"Black time: 5965:13:56", b"White time: 5965:13:56"]))


class LagBuffer(unittest.TestCase):
    def test_a_lag_buffer_beyond_int_is_a_command_line_error(self):
        code, out, err = run(["--gtp", "--lagbuffer", "2147483648"], b"name\n")
        self.assertEqual(code, 1)
        self.assertEqual(out, b"")
        self.assertTrue(err.startswith(b"ERROR: "), err)

    def test_the_largest_lag_buffers_are_taken(self):
        for lag in (b"2147483647", b"0"):
            code, out, _ = run(["--gtp", "--lagbuffer", lag.decode()],
                               b"time_settings 21474836 21474836 1\nname\n")
            self.assertEqual((code, out), (0, OK + b"= Vantok\n\n"), lag)

    def test_a_negative_lag_buffer_is_a_command_line_error(self):
        # It would lengthen every move beyond the clock.
        for lag in (b"-1", b"-2147483648"):
            code, out, err = run(["--gtp", "--lagbuffer", lag.decode()],
                                 b"time_settings 0 2 1\ngenmove b\n")
            self.assertEqual((code, out), (1, b""), lag)
            self.assertEqual(err, b"Nonsensical options: The time margin (--lagbuffer) "
                                  b"cannot be negative.\n", lag)


if __name__ == "__main__":
    vantok_e2e.main()
