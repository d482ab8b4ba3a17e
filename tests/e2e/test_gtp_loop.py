"""The command loop over pipes: answers byte for byte, ending, the prompt, the log file."""
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402

COMMAND_LIST = (b"protocol_version\nname\nversion\nquit\nknown_command\nlist_commands\n"
                b"boardsize\nclear_board\nkomi\nplay\ngenmove\nshowboard\nundo\nfinal_score\n"
                b"final_status_list\ntime_settings\ntime_left\nfixed_handicap\n"
                b"place_free_handicap\nset_free_handicap\nloadsgf\nprintsgf\n"
                b"kgs-genmove_cleanup\nkgs-time_settings\nkgs-game_over\ninfluence\nmc_score\n"
                b"mc_winrate\nvn_winrate\nwinrate\nheatmap")


class ProtocolTranscript(unittest.TestCase):
    def test_protocol_commands_answer_exactly(self):
        code, out, _ = run(["--gtp"], b"protocol_version\n7 version\nname\nlist_commands\n"
                                      b"known_command play\nknown_command exit\nfoo\nquit\n")
        self.assertEqual(code, 0)
        self.assertEqual(out, b"= 2\n\n=7 0.11.0\n\n= Vantok\n\n= " + COMMAND_LIST + b"\n\n"
                              b"= true\n\n= false\n\n? unknown command\n\n= \n\n")

    def test_quit_ends_before_later_lines(self):
        code, out, _ = run(["--gtp"], b"quit\nname\n")
        self.assertEqual((code, out), (0, b"= \n\n"))

    def test_exit_ends_without_an_answer(self):
        code, out, _ = run(["--gtp"], b"exit\nname\n")
        self.assertEqual((code, out), (0, b""))

    def test_exit_with_an_id_is_unknown(self):
        code, out, _ = run(["--gtp"], b"1 exit\n")
        self.assertEqual((code, out), (0, b"?1 unknown command\n\n"))

    def test_end_of_input_ends_with_code_zero(self):
        self.assertEqual(run(["--gtp"], b""), (0, b"", b""))

    def test_last_line_without_line_feed_is_executed(self):
        code, out, _ = run(["--gtp"], b"name\r\n\n#\n   \n3 version")
        self.assertEqual(code, 0)
        self.assertEqual(out, b"= Vantok\n\n? unknown command\n\n=3 0.11.0\n\n")

    def test_line_past_the_limit_is_refused_and_the_next_one_runs(self):
        # The limit is 1 MiB: a long line below it is still a command.
        long_word = b"x" * (2 << 20)
        code, out, _ = run(["--gtp"], b"known_command " + b"y" * 500000 + b"\n"
                                      b"play b " + long_word + b"\n7 name " + long_word + b"\n"
                                      b"name\n" + long_word)
        self.assertEqual(code, 0)
        self.assertEqual(out, b"= false\n\n? line too long\n\n?7 line too long\n\n= Vantok\n\n"
                              b"? line too long\n\n")

    def test_control_bytes_and_case_are_cleaned(self):
        code, out, _ = run(["--gtp"], b"\x01\x02\r\nNAME\r\nKNOWN_COMMAND\tKOMI\n"
                                      b"goodbye\n4name\n")
        self.assertEqual(code, 0)
        self.assertEqual(out, b"= Vantok\n\n= true\n\n? unknown command\n\n"
                              b"?4 unknown command\n\n")


class InteractiveUse(unittest.TestCase):
    def test_prompt_before_every_line_and_at_the_end(self):
        code, out, _ = run([], b"name\nversion\n")
        self.assertEqual(code, 0)
        self.assertEqual(out, b"Vantok: = Vantok\n\nVantok: = 0.11.0\n\nVantok: ")

    def test_prompt_even_when_input_is_empty(self):
        self.assertEqual(run([], b"")[:2], (0, b"Vantok: "))


# The board that the terminal shows before the prompt, and the closing line of a ponder's report.
BOARD = re.compile(rb"Passes: \d+ .*\nHash: [0-9A-F]+ Ko-Hash: [0-9A-F]+\n", re.S)
PONDER_END = re.compile(rb"\n\d+ visits, \d+ nodes\n\n")
# Far beyond the moment the engine writes the prompt: the move itself has a clock of two
# seconds for the rest of the game, and the prompt follows it at once.
PROMPT_TIMEOUT = 120


class PonderingAtTheTerminal(unittest.TestCase):
    """A person at the terminal, with pondering on: standard error and standard output in one
    stream, as the terminal shows them."""

    def setUp(self):
        self.process = subprocess.Popen([vantok_e2e.VANTOK, "--nobook", "-t", "1"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.output = b""
        self.chunks = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            chunk = self.process.stdout.read1(65536)
            self.chunks.put(chunk)
            if not chunk:
                return

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()

    def send(self, text):
        self.process.stdin.write(text)
        self.process.stdin.flush()

    def read_through(self, pattern):
        """What the terminal shows up to the end of the next match of the pattern; fails when
        that does not come in time."""
        deadline = time.monotonic() + PROMPT_TIMEOUT
        while (found := re.search(pattern, self.output)) is None:
            left = deadline - time.monotonic()
            if left <= 0:
                self.fail("waited for %r after %r" % (pattern, self.output[-400:]))
            try:
                chunk = self.chunks.get(timeout=left)
            except queue.Empty:
                continue
            if not chunk:
                self.fail("output ended waiting for %r after %r" % (pattern, self.output[-400:]))
            self.output += chunk
        shown, self.output = self.output[:found.end()], self.output[found.end():]
        return shown

    def test_board_and_prompt_follow_the_engines_move_while_it_ponders(self):
        self.send(b"boardsize 9\ntime_left b 2 0\ngenmove b\n")
        self.read_through(rb"= ([A-HJ]\d|pass)\n\n")
        # Nothing more is typed: the engine ponders, and the person sees the new position.
        after_move = self.read_through(rb"Vantok: ")
        self.assertRegex(after_move, BOARD)
        self.assertNotRegex(after_move, PONDER_END)
        self.send(b"name\n")
        # The answer comes right after the command, and then the next board and prompt.
        after_command = self.read_through(rb"Vantok: ")
        self.assertTrue(after_command.startswith(b"= Vantok\n\n"), after_command)
        self.assertNotRegex(after_command, PONDER_END)
        self.assertRegex(after_command, BOARD)

    def test_the_prompt_shows_once_after_a_clock_report_that_ponders(self):
        self.send(b"time_left w 60 0\n")
        shown = self.read_through(rb"= \n\n") + self.read_through(rb"Vantok: ")
        self.send(b"version\n")
        shown += self.read_through(rb"Vantok: ")
        self.assertEqual(shown.count(b"Vantok: "), 3)
        self.assertNotRegex(shown, PONDER_END)
        self.assertRegex(shown, rb"Vantok: = \n\n(.|\n)*Vantok: = 0\.11\.0\n\n(.|\n)*Vantok: $")


class LogFile(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "game.log")

    def tearDown(self):
        self.dir.cleanup()

    def read_log(self):
        """The log file without the start-up reports, which the log receives too."""
        with open(self.path, "rb") as log:
            return vantok_e2e.STARTUP_REPORTS.sub(b"", log.read())

    def test_holds_input_lines_answers_and_later_diagnostics(self):
        code, out, err = run(["--gtp", "--logfile", self.path, "-k"],
                             b"name\n5 FOO\r\n\nquit\n")
        self.assertEqual(code, 0)
        self.assertEqual(out, b"= Vantok\n\n?5 unknown command\n\n= \n\n")
        self.assertEqual(err, b"Logging to " + self.path.encode() + b".\n"
                              b"Adjusting komi for territory scoring rules.\n")
        self.assertEqual(self.read_log(),
                         b"Adjusting komi for territory scoring rules.\n"
                         b">>name\n= Vantok\n\n>>5 FOO\r\n?5 unknown command\n\n>>\n"
                         b">>quit\n= \n\n")

    def test_appends_across_runs(self):
        run(["--gtp", "-l", self.path], b"name\n")
        run(["--gtp", "-l", self.path], b"version\n")
        self.assertEqual(self.read_log(), b">>name\n= Vantok\n\n>>version\n= 0.11.0\n\n")

    def test_quiet_keeps_answers_and_input_but_no_diagnostics(self):
        code, out, err = run(["--gtp", "--quiet", "--logfile", self.path, "-k"], b"name\n")
        self.assertEqual((code, out, err), (0, b"= Vantok\n\n", b""))
        self.assertEqual(self.read_log(), b">>name\n= Vantok\n\n")

    def test_unopenable_log_file_is_reported_and_the_run_goes_on(self):
        missing = os.path.join(self.dir.name, "no-such-dir", "x.log")
        code, out, err = run(["--gtp", "--logfile", missing], b"name\n")
        self.assertEqual((code, out), (0, b"= Vantok\n\n"))
        self.assertEqual(err, b"Could not open log file " + missing.encode() + b".\n")

    def test_fifo_without_reader_is_refused_instead_of_waited_for(self):
        fifo = os.path.join(self.dir.name, "pipe.log")
        os.mkfifo(fifo)
        code, out, err = run(["--gtp", "--logfile", fifo], b"name\n")
        self.assertEqual((code, out), (0, b"= Vantok\n\n"))
        self.assertEqual(err, b"Could not open log file " + fifo.encode() + b".\n")

    def test_log_file_that_cannot_be_written_is_reported_once(self):
        code, out, err = run(["--gtp", "--logfile", "/dev/full"], b"name\nversion\n")
        self.assertEqual((code, out), (0, b"= Vantok\n\n= 0.11.0\n\n"))
        self.assertEqual(err, b"Logging to /dev/full.\n"
                              b"Could not write to log file /dev/full; logging stops.\n")

    def test_closed_standard_output_does_not_send_answers_into_the_log(self):
        done = subprocess.run([vantok_e2e.VANTOK, "--gtp", "-l", self.path], input=b"name\n",
                              stderr=subprocess.DEVNULL, preexec_fn=lambda: os.close(1),
                              timeout=vantok_e2e.HANG_TIMEOUT)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(self.read_log(), b">>name\n= Vantok\n\n")

    def test_help_opens_no_log_file(self):
        code, out, _ = run(["--logfile", self.path, "--help"])
        self.assertEqual(code, 0)
        self.assertFalse(os.path.exists(self.path))


if __name__ == "__main__":
    vantok_e2e.main()
