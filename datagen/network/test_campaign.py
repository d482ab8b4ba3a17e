"""A campaign's learning rate over several runs: a run stopped and resumed takes the rates one
run would, the rate rises once, the plan cannot change after its start, and the stage's
checkpoint carries the plan and the optimiser's state to the next run."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from checkpoints import load_latest  # noqa: E402
from test_trainer import write_policy_records  # noqa: E402
from train import DECAY_FLOOR, campaign_rate  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
BATCH = 4


class CampaignTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        rng = np.random.default_rng(5)
        for name, count in (("tygem-01/nettune_policy.bin", 40), ("held-out/nettune_policy_test.bin", 12)):
            path = self.root / "records" / name
            path.parent.mkdir(parents=True)
            write_policy_records(path, rng.integers(0, 2, (count, 32, 361), dtype=np.uint8),
                                 rng.integers(0, 361, (count, 3)))

    def tearDown(self):
        self.folder.cleanup()

    def run_script(self, script, *options):
        return subprocess.run(
            [sys.executable, str(HERE / script), "--network", "policy_blas", "--records", str(self.root / "records"),
             *options], capture_output=True, text=True, timeout=600)

    def train(self, *options):
        return self.run_script("train.py", "--checkpoints", str(self.root / "checkpoints"), "--threads", "1",
                               "--batch", str(BATCH), "--precision", "fp32", "--checkpoint-seconds", "0.3",
                               *options)

    def test_runs_stopped_and_resumed_follow_one_plan(self):
        first = self.train("--seconds", "3", "--schedule", "campaign", "--lr", "0.002",
                           "--campaign-positions", "120", "--campaign-warmup", "16", "--warmup-steps", "1")
        self.assertEqual(first.returncode, 0, first.stderr)
        plan = load_latest(self.root / "checkpoints", "policy_blas")["campaign"]
        self.assertEqual(plan, {"start": 0, "base": 0.002, "total": 120, "warmup": 16})
        rows_of_first = len((self.root / "checkpoints" / "policy_blas_curve.csv").read_text().split()) - 1

        refused = self.train("--seconds", "1", "--campaign-positions", "240")
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("fixed at its start", refused.stderr)

        second = self.train("--seconds", "3")  # the plan comes from the checkpoint
        self.assertEqual(second.returncode, 0, second.stderr)
        state = load_latest(self.root / "checkpoints", "policy_blas")
        self.assertEqual(state["campaign"], plan)
        lines = (self.root / "checkpoints" / "policy_blas_curve.csv").read_text().split()
        header, rows = lines[0].split(","), [dict(zip(lines[0].split(","), r.split(","))) for r in lines[1:]]
        self.assertIn("learning_rate", header)
        self.assertGreater(len(rows), rows_of_first)
        self.assertGreater(int(rows[-1]["positions"]), plan["warmup"])
        rates = []
        for row in rows:
            # A row gives the rate of the step that brought the positions to its count.
            expected = campaign_rate(plan, int(row["positions"]) - BATCH)
            self.assertAlmostEqual(float(row["learning_rate"]), expected, delta=0.01 * expected, msg=row)
            rates.append(float(row["learning_rate"]))
        peak = rates.index(max(rates))
        self.assertEqual(rates[peak:], sorted(rates[peak:], reverse=True))  # it rose once, then only fell
        self.assertEqual(sorted(rates[:peak + 1]), rates[:peak + 1])

        stage = self.root / "stage"
        exported = self.run_script("export.py", "--checkpoints", str(self.root / "checkpoints"),
                                   "--out", str(self.root / "data"), "--stage", str(stage))
        self.assertEqual(exported.returncode, 0, exported.stderr)
        carried = load_latest(stage, "policy_blas")
        self.assertEqual(carried["campaign"], plan)
        self.assertEqual(carried["positions"], state["positions"])
        self.assertIn("optimizer", carried)

    def test_the_plan_rises_to_its_base_then_falls_to_its_floor(self):
        plan = {"start": 1000, "base": 0.01, "total": 10000, "warmup": 1000}
        for positions, rate in [(0, 0.0), (1000, 0.0), (1500, 0.005), (2000, 0.01),
                                (6500, 0.01 * (1 + DECAY_FLOOR) / 2), (11000, 0.01 * DECAY_FLOOR),
                                (50000, 0.01 * DECAY_FLOOR)]:
            self.assertAlmostEqual(campaign_rate(plan, positions), rate, msg=positions)


if __name__ == "__main__":
    unittest.main()
