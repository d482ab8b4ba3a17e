"""What the real program reports while it starts: the prior-model weights it was built with and,
in the CPU configuration, the processor support of the BLAS library."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402

WEIGHT_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "playout", "data",
                           "prior_weights.txt")


def built_in_counts():
    """The number of feature weights and of patterns in the weight file the program is built from."""
    with open(WEIGHT_FILE, "rb") as f:
        parts = f.read().split(b"\n\n")
    features = parts[0].split(b"\n")
    keys = [line for line in parts[1].split(b"\n") if line]
    return len(features), len(keys)


class PriorWeights(unittest.TestCase):
    def test_counts_of_the_built_in_weights(self):
        features, patterns = built_in_counts()
        code, out, err = run(["--gtp"], b"name\n", startup_reports=True)
        self.assertEqual((code, out), (0, b"= Vantok\n\n"))
        self.assertIn(b"%d feature weights loaded, %d patterns\n" % (features, patterns), err)

    def test_blas_core_and_no_self_test_in_the_cpu_build(self):
        if vantok_e2e.is_opencl_build():
            self.skipTest("the OpenCL build reports its device instead")
        code, out, err = run(["--gtp"], b"name\n", startup_reports=True)
        self.assertEqual((code, out), (0, b"= Vantok\n\n"))
        self.assertRegex(err, rb"(?m)^BLAS core: MKL \S.*\n\Z")

    def test_quiet_start(self):
        code, out, err = run(["--gtp", "--quiet"], b"name\n", startup_reports=True)
        self.assertEqual((code, out, err), (0, b"= Vantok\n\n", b""))


if __name__ == "__main__":
    vantok_e2e.main()
