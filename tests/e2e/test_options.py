"""Command-line options of the real program: messages, exit codes, the two configurations."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402

NONSENSICAL = (b"Nonsensical options: Playouts are restricted but thinking on the opponent's "
               b"time is still allowed. Add --noponder if you want a weakened engine.\n")


def default_threads():
    out = run(["--help"])[1].decode()
    marker = "--threads ] arg (="
    start = out.index(marker) + len(marker)
    return int(out[start:out.index(")", start)])


class Errors(unittest.TestCase):
    def assert_refused(self, args, message):
        code, out, err = run(args, b"name\n")
        self.assertEqual(code, 1, args)
        self.assertEqual(out, b"", args)
        self.assertEqual(err, message, args)

    def test_unknown_option(self):
        self.assert_refused(["--foo"], b"ERROR: unrecognised option '--foo'\n")

    def test_positional_argument(self):
        self.assert_refused(["game.sgf"], b"ERROR: too many positional options have been "
                                          b"specified on the command line\n")

    def test_malformed_and_missing_values(self):
        self.assert_refused(["-t", "many"],
                            b"ERROR: the argument ('many') for option '--threads' is invalid\n")
        self.assert_refused(["--logfile"],
                            b"ERROR: the required argument for option '--logfile' is missing\n")

    def test_playouts_without_noponder(self):
        self.assert_refused(["--playouts", "100"], NONSENSICAL)
        self.assert_refused(["--quiet", "--playouts", "100"], b"")

    def test_device_options_exist_only_in_the_opencl_build(self):
        if vantok_e2e.is_opencl_build():
            code, out, err = run(["--gtp", "--rowtiles", "5", "--gpu", "0"], b"name\n")
            self.assertEqual((code, out, err), (0, b"= Vantok\n\n", b""))
            code, _, err = run(["--gtp", "--rowtiles", "25"], b"")
            self.assertEqual((code, err), (0, b"Splitting the board in 19 tiles.\n"))
        else:
            self.assert_refused(["--rowtiles", "5"], b"ERROR: unrecognised option '--rowtiles'\n")
            self.assert_refused(["--gpu", "0"], b"ERROR: unrecognised option '--gpu'\n")


class Accepted(unittest.TestCase):
    def test_help_lists_the_options_and_exits_zero(self):
        code, out, err = run(["-h", "--foo-is-not-parsed-after-help"])
        self.assertEqual(code, 1)  # an unknown option is an error even beside --help
        code, out, err = run(["--help", "--komiadjust"])
        self.assertEqual((code, err), (0, b""))
        self.assertTrue(out.startswith(b"Allowed options:\n  -h [ --help ]"))
        self.assertTrue(out.endswith(b"\n\n"))
        for option in (b"--gtp", b"--threads", b"--playouts", b"--lagbuffer", b"--logfile",
                       b"--quiet", b"--komiadjust", b"--noponder", b"--nonets", b"--nobook"):
            self.assertIn(option, out)

    def test_playouts_with_noponder(self):
        code, out, err = run(["--gtp", "--playouts", "100", "--noponder"], b"name\n")
        self.assertEqual((code, out, err), (0, b"= Vantok\n\n", b""))

    def test_thread_counts(self):
        most = default_threads()
        code, _, err = run(["--gtp", "--threads", "1000"], b"")
        self.assertEqual((code, err), (0, b"Clamping threads to maximum = %d\n" % most))
        expected = b"" if most == 1 else b"Using 1 thread(s).\n"
        for count in ("0", "-4", "1"):
            code, _, err = run(["--gtp", "--threads=" + count], b"")
            self.assertEqual((code, err), (0, expected), count)

    def test_messages_in_application_order(self):
        code, _, err = run(["-g", "--lagbuffer", "50", "-k", "--nonets", "--nobook"], b"")
        self.assertEqual(code, 0)
        self.assertEqual(err, b"Adjusting komi for territory scoring rules.\n"
                              b"Using per-move time margin of 0.50s.\n")


if __name__ == "__main__":
    vantok_e2e.main()
