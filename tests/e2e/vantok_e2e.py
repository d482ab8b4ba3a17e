"""Runs the program under test over pipes; shared by the end-to-end test scripts."""
import subprocess
import sys
import unittest

VANTOK = None


def run(args, stdin=b"", timeout=60):
    """Runs the program with the arguments and input; returns (exit code, stdout, stderr)."""
    done = subprocess.run([VANTOK] + list(args), input=stdin, capture_output=True,
                          timeout=timeout)
    return done.returncode, done.stdout, done.stderr


def is_opencl_build():
    code, out, _ = run(["--help"])
    assert code == 0
    return b"--rowtiles" in out


def main():
    """Takes the program's path as the first argument, then runs the script's tests."""
    global VANTOK
    if len(sys.argv) < 2:
        sys.exit("usage: %s path-to-vantok" % sys.argv[0])
    VANTOK = sys.argv.pop(1)
    unittest.main(verbosity=2)
