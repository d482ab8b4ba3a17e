"""Runs the program under test over pipes; shared by the end-to-end test scripts."""
import os
import re
import subprocess
import sys
import unittest

VANTOK = None

# What the start-up steps report whatever the options (the built-in weights loaded, what the
# networks run on: the BLAS library, or the OpenCL devices, the chosen one and the self-test):
# run() leaves these lines out of standard error, so that the tests see what their options caused.
STARTUP_REPORTS = re.compile(rb"^(\d+ feature weights loaded, \d+ patterns|BLAS core: MKL .+"
                             rb"|Initializing OpenCL|Detected \d+ OpenCL platforms|Platform \w+: +.*"
                             rb"|Device \w+: +.*|Error getting device\(s\): .*|Selected (platform|device): .*"
                             rb"|with OpenCL .* capability|Wavefront/Warp size: \d+|Max workgroup size: \d+"
                             rb"|Max workgroup dimensions: [\d ]*|Transferring weights to GPU\.\.\.done"
                             rb"|OpenCL self-test: passed\.)\n", re.M)


# Only catches a hang: what a test runs ends by its own limits. A machine whose every core is
# busy with other work may be many times slower than an idle one.
HANG_TIMEOUT = 300


def run(args, stdin=b"", timeout=HANG_TIMEOUT, startup_reports=False):
    """Runs the program with the arguments and input; returns (exit code, stdout, stderr),
    stderr without the start-up reports unless startup_reports is set."""
    done = subprocess.run([VANTOK] + list(args), input=stdin, capture_output=True,
                          timeout=timeout)
    err = done.stderr if startup_reports else STARTUP_REPORTS.sub(b"", done.stderr)
    return done.returncode, done.stdout, err


def is_sanitized_build():
    return os.environ.get("VANTOK_SANITIZED_BUILD") == "1"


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
