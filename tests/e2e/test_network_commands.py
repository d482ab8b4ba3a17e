"""End-to-end tests of the commands that evaluate the networks: heatmap, netbench, and a 19x19
search with its network lines."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402


class NetworkCommands(unittest.TestCase):
    def test_heatmap_answers_then_prints_19_rows_of_per_mille(self):
        code, out, err = run(["--gtp", "--noponder"], b"play b d4\nheatmap\n")
        self.assertEqual((code, out), (0, b"= \n\n= \n\n"))
        rows = err.split(b"\n")[:-1]
        self.assertEqual(len(rows), 19)
        for row in rows:
            self.assertRegex(row, rb"^(?:[ \d]{2}\d ){19}$")
        # D4 (column 3 of the fourth row from the bottom) is taken: no probability there.
        self.assertEqual(rows[15].split()[3], b"0")

    def test_heatmap_off_19x19_is_all_zero(self):
        code, out, err = run(["--gtp", "--noponder"], b"boardsize 9\nheatmap\n")
        self.assertEqual((code, out), (0, b"= \n\n= \n\n"))
        self.assertEqual(err, (b"  0 " * 19 + b"\n") * 19)

    def test_netbench_answers_after_its_two_lines(self):
        if vantok_e2e.is_opencl_build():
            self.skipTest("2000 policy evaluations take half an hour on a CPU's OpenCL device")
        if vantok_e2e.is_sanitized_build():
            self.skipTest("2000 policy and 10000 value evaluations outlast the timeout under the sanitizers")
        code, out, err = run(["--gtp", "--noponder", "-t", "2"], b"netbench\nname\n")
        self.assertEqual((code, out), (0, b"= \n\n= Vantok\n\n"))
        self.assertRegex(err, rb"^Using 2 thread\(s\)\.\n"
                              rb" 2000 predictions in [ \d]*\d\.\d\d seconds -> \d+ p/s\n"
                              rb"10000 evaluations in [ \d]*\d\.\d\d seconds -> \d+ p/s\n$")

    def test_19x19_search_reports_the_value_network_and_policy_priors(self):
        # A clock far beyond the search: the playout limit ends it on any machine, however busy.
        code, out, err = run(["--gtp", "--noponder", "--nobook", "-t", "2", "--playouts", "300"],
                             b"time_settings 21474836 0 0\nplay b q16\nplay w d4\ngenmove b\n")
        self.assertEqual(code, 0)
        self.assertRegex(out, rb"^= \n\n= \n\n= \n\n= ([A-HJ-T]\d{1,2}|pass|resign)\n\n$")
        self.assertRegex(err, rb"MC winrate=\d\.\d{6}, NN eval=\d\.\d{6}, score=")
        # The root's children carry the mean policy: the statistics lines show the value network.
        # The playout rate holds the score bonus, so a child that won every playout passes 100%.
        self.assertRegex(err, rb"\(W: +\d{1,3}\.\d\d%\) \(U: +\d{1,3}\.\d\d%\) \(V: ")

    def test_nonets_search_has_no_network_lines(self):
        code, out, err = run(["--gtp", "--noponder", "--nobook", "--nonets", "-t", "1", "--playouts", "100"],
                             b"genmove b\n")
        self.assertEqual(code, 0)
        self.assertNotIn(b"NN eval", err)
        self.assertRegex(err, rb"\(U: [ \d]\d\.\d\d%\) \(R: ")


if __name__ == "__main__":
    vantok_e2e.main()
