"""The value network of the OpenCL build against the CPU build's: both evaluate the same weights,
so their win chances agree to the device's precision (0.001, see network/opencl/DevicePrecision.h).
Runs from the OpenCL build when the CPU build stands beside it (build/cpu), as in CI."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402

MOVES = b"play b q16\nplay w d4\nplay b c3\nplay w c4\nplay b d3\n"


def win_chances(program):
    """vn_winrate on the empty board and after a few moves."""
    done = subprocess.run([program, "--gtp", "--quiet"], input=b"vn_winrate\n" + MOVES + b"vn_winrate\n",
                          capture_output=True, timeout=vantok_e2e.HANG_TIMEOUT)
    answers = [line[2:] for line in done.stdout.split(b"\n") if line.startswith(b"= ") and len(line) > 2]
    return done.returncode, [float(answer) for answer in answers]


class ValueAcrossBuilds(unittest.TestCase):
    def test_both_builds_give_the_same_win_chances(self):
        if not vantok_e2e.is_opencl_build():
            self.skipTest("run from the OpenCL build")
        cpu = os.path.join(os.path.dirname(os.path.abspath(vantok_e2e.VANTOK)), "..", "cpu", "vantok")
        if not os.path.exists(cpu):
            self.skipTest("no CPU build beside this one")
        code, device = win_chances(vantok_e2e.VANTOK)
        self.assertEqual((code, len(device)), (0, 2))
        code, host = win_chances(cpu)
        self.assertEqual((code, len(host)), (0, 2))
        for got, expected in zip(device, host):
            self.assertAlmostEqual(got, expected, delta=0.001)


if __name__ == "__main__":
    vantok_e2e.main()
