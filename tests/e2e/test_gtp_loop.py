"""The command loop over pipes: answers byte for byte, ending, the prompt, the log file."""
import os
import sys
import tempfile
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

    def test_help_opens_no_log_file(self):
        code, out, _ = run(["--logfile", self.path, "--help"])
        self.assertEqual(code, 0)
        self.assertFalse(os.path.exists(self.path))


if __name__ == "__main__":
    vantok_e2e.main()
