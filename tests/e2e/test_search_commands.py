"""End-to-end tests of the commands that search: genmove, kgs-genmove_cleanup, go, auto, time_left,
pondering after them, and the win-rate commands."""
import queue
import re
import subprocess
import threading
import time
import unittest

import vantok_e2e

# Only catches a hang: every search here ends by its playout limit, its clock or the next
# command, never by this. A machine whose every core is busy with other work may be many times
# slower than an idle one, so it is far beyond any search's time.
ANSWER_TIMEOUT = 300


class Engine:
    """The program over pipes, its answers read as they come; standard error is kept."""

    def __init__(self, *args):
        self.process = subprocess.Popen([vantok_e2e.VANTOK, "--gtp"] + list(args),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.answers = queue.Queue()
        self.errors = []
        threading.Thread(target=self._read_answers, daemon=True).start()
        self.error_reader = threading.Thread(target=self._read_errors, daemon=True)
        self.error_reader.start()

    def _read_answers(self):
        answer = b""
        for line in self.process.stdout:
            if line == b"\n":
                self.answers.put(answer.decode())
                answer = b""
            else:
                answer += line

    def _read_errors(self):
        for line in self.process.stderr:
            self.errors.append(line.decode())

    def send(self, text):
        """Writes the text in one write."""
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def answer(self, timeout=ANSWER_TIMEOUT):
        """The next answer without its closing empty line; fails the test when none comes."""
        return self.answers.get(timeout=timeout)

    def close(self):
        """Ends the input and waits for the exit; returns everything written to standard error."""
        self.process.stdin.close()
        self.process.wait(timeout=ANSWER_TIMEOUT)
        self.error_reader.join(timeout=ANSWER_TIMEOUT)
        return "".join(self.errors)


MOVE = re.compile(r"^= ([A-HJ-Z]\d{1,2}|pass|resign)\n$")
# The closing line of a ponder (a move search's goes on with its playouts).
PONDER_END = re.compile(r"\n\d+ visits, \d+ nodes\n\n")


class SearchCommands(unittest.TestCase):
    def setUp(self):
        self.engine = None

    def tearDown(self):
        if self.engine is not None and self.engine.process.poll() is None:
            self.engine.process.kill()
            self.engine.process.wait()

    def start(self, *args):
        self.engine = Engine(*args)
        return self.engine

    def test_genmove_answers_a_move_and_reports_the_search(self):
        engine = self.start("--noponder", "--nobook", "--playouts", "300")
        engine.send("genmove b\nshowboard\n")
        self.assertRegex(engine.answer(), MOVE)
        errors = engine.close()
        self.assertIn("MC winrate=", errors)
        self.assertRegex(errors, r"\n\d+ visits, \d+ nodes, \d+ playouts, \d+ p/s\n")
        self.assertIn("====================================\n", errors)

    def test_genmove_for_either_colour_in_turn(self):
        engine = self.start("--noponder", "--playouts", "200")
        engine.send("genmove w\ngenmove w\ngenmove b\nkgs-genmove_cleanup b\n")
        moves = [engine.answer() for _ in range(4)]
        for move in moves:
            self.assertRegex(move, MOVE)
        # No point is played twice.
        points = [m for m in moves if m not in ("= pass\n", "= resign\n")]
        self.assertEqual(len(points), len(set(points)))
        engine.close()

    def test_bad_colour_words(self):
        engine = self.start("--noponder", "--playouts", "100")
        engine.send("genmove\ngenmove x\n7 kgs-genmove_cleanup purple\ntime_left x 60 0\n"
                    "time_left b sixty 0\ntime_left b\n")
        self.assertEqual(engine.answer(), "? syntax not understood\n")
        self.assertEqual(engine.answer(), "? syntax error\n")
        self.assertEqual(engine.answer(), "?7 syntax error\n")
        self.assertEqual(engine.answer(), "? Color in time adjust not understood.\n")
        self.assertEqual(engine.answer(), "? syntax not understood\n")
        self.assertEqual(engine.answer(), "? syntax not understood\n")
        engine.close()

    def test_time_left_beyond_the_clock_is_refused(self):
        engine = self.start("--noponder")
        engine.send("time_left b 99999999999 0\ntime_left w 60 0\n")
        self.assertEqual(engine.answer(), "? syntax not understood\n")
        self.assertEqual(engine.answer(), "= \n")
        engine.close()

    def test_go_plays_without_an_answer(self):
        engine = self.start("--noponder", "--nobook", "--playouts", "200")
        engine.send("go\nname\n")
        self.assertEqual(engine.answer(), "= Vantok\n")
        errors = engine.close()
        self.assertRegex(errors, r"p/s\n\n[A-HJ-T]\d{1,2}\n")

    def test_win_rates(self):
        engine = self.start("--noponder")
        engine.send("vn_winrate\nwinrate\nboardsize 9\nvn_winrate\n")
        for _ in range(2):
            rate = engine.answer()
            self.assertRegex(rate, r"^= \d\.\d{6}\n$")
            self.assertTrue(0.0 <= float(rate[2:]) <= 1.0)
        self.assertEqual(engine.answer(), "= \n")
        # The networks cover 19x19 only: an even game elsewhere.
        self.assertEqual(engine.answer(), "= 0.500000\n")
        engine.close()

    # ---- Pondering ----
    # The playout limit needs pondering off, so these searches are bounded by the clock: the
    # clock report (itself followed by a ponder that the next command ends at once) leaves black
    # two seconds for the rest of the game.

    def test_pondering_stops_for_a_command_sent_with_the_genmove(self):
        # All commands arrive in one write: the later ones sit in the reader's buffer, not in
        # the pipe, while the engine ponders.
        engine = self.start("--nobook")
        engine.send("time_left b 2 0\ngenmove b\nname\n")
        self.assertEqual(engine.answer(), "= \n")
        self.assertRegex(engine.answer(), MOVE)
        self.assertEqual(engine.answer(), "= Vantok\n")
        errors = engine.close()
        self.assertEqual(len(PONDER_END.findall(errors)), 2)

    def test_pondering_stops_for_a_later_command(self):
        engine = self.start("--nobook")
        engine.send("time_left b 2 0\ngenmove b\n")
        self.assertEqual(engine.answer(), "= \n")
        self.assertRegex(engine.answer(), MOVE)
        time.sleep(1.0)
        self.assertTrue(engine.answers.empty())
        engine.send("name\n")
        self.assertEqual(engine.answer(), "= Vantok\n")
        engine.send("time_left w 60 0\n")
        self.assertEqual(engine.answer(), "= \n")
        time.sleep(0.5)
        engine.send("version\n")
        self.assertRegex(engine.answer(), r"^= \S+\n$")
        errors = engine.close()
        self.assertEqual(len(PONDER_END.findall(errors)), 3)

    def test_pondering_stops_at_the_end_of_input(self):
        engine = self.start("--nobook")
        engine.send("time_left b 2 0\ngenmove b\n")
        self.assertEqual(engine.answer(), "= \n")
        self.assertRegex(engine.answer(), MOVE)
        engine.close()
        self.assertEqual(engine.process.returncode, 0)

    # ---- Self-play ----

    def test_auto_plays_a_whole_game_to_its_end(self):
        engine = self.start("--noponder", "--playouts", "300")
        engine.send("boardsize 9\n")
        if engine.answer() != "= \n":
            self.skipTest("boardsize not available")
        engine.send("auto\nname\n")
        self.assertEqual(engine.answer(), "= Vantok\n")
        errors = engine.close()
        boards = errors.count("Passes: ")
        self.assertGreater(boards, 10)
        last = errors[errors.rfind("Passes: "):]
        ended_by_passes = re.match(r"Passes: [234]", last) is not None
        ended_by_resignation = "Score looks bad. Resigning." in errors
        self.assertTrue(ended_by_passes or ended_by_resignation, last)


if __name__ == "__main__":
    vantok_e2e.main()
