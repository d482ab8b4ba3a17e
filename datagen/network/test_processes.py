"""Training in several processes: gradients averaged rather than summed or left alone, rank 0's
decisions reaching the others, weights that drift apart going unnoticed, a process left waiting
for one that has ended, and a run in two processes that fails or lets their weights part."""

import multiprocessing
import pathlib
import subprocess
import sys
import tempfile
import unittest

import numpy as np
import torch

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from checkpoints import load_latest  # noqa: E402
from processes import ProcessGroup  # noqa: E402
from test_trainer import write_policy_records  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent


def exchange_then_end(rank, init_file, results):
    torch.set_num_threads(1)
    group = ProcessGroup(rank, 2, init_file)
    net = torch.nn.Linear(3, 2)
    for p in net.parameters():
        p.grad = torch.ones_like(p)
    group.average(list(net.parameters()), [])
    if rank == 1:
        return  # gone without a word, as a process that crashed
    try:
        group.average(list(net.parameters()), [])
        results.put("the exchange went on without its partner")
    except RuntimeError as error:
        results.put(str(error))


def exchange(rank, init_file, results):
    torch.set_num_threads(1)
    group = ProcessGroup(rank, 2, init_file)
    torch.manual_seed(rank)
    net = torch.nn.Linear(3, 2)
    before = net.weight.detach().clone()
    group.share(net)
    shared = net.weight.detach().clone()
    for p in net.parameters():
        p.grad = torch.full_like(p, rank + 1.0)
    values = group.average(list(net.parameters()), [rank + 1.0, 0.25 if rank == 0 else 0.0])
    spread_after_sharing = group.weights_spread(net)
    if rank == 1:
        with torch.no_grad():
            net.bias += 0.5
    results.put((rank, shared.tolist(), [p.grad.tolist() for p in net.parameters()], values,
                 spread_after_sharing, group.weights_spread(net), before.tolist()))
    group.close()


class ProcessGroupTest(unittest.TestCase):
    def test_the_processes_share_weights_average_gradients_and_sum_their_values(self):
        context = multiprocessing.get_context("spawn")
        results = context.Queue()
        with tempfile.TemporaryDirectory() as folder:
            init_file = pathlib.Path(folder) / "group"
            processes = [context.Process(target=exchange, args=(rank, init_file, results)) for rank in (0, 1)]
            for p in processes:
                p.start()
            got = dict((r[0], r[1:]) for r in (results.get(timeout=120) for _ in processes))
            for p in processes:
                p.join(timeout=60)
                self.assertEqual(p.exitcode, 0)
        self.assertNotEqual(got[0][5], got[1][5])  # the seeds gave different weights to share
        self.assertEqual(got[0][0], got[0][5])
        self.assertEqual(got[1][0], got[0][5])  # rank 1 took rank 0's weights
        for rank in (0, 1):
            _, grads, values, spread_after_sharing, spread, _ = got[rank]
            self.assertEqual(grads, [[[1.5] * 3] * 2, [1.5] * 2], f"rank {rank}")
            self.assertEqual(values, [3.0, 0.25], f"rank {rank}")
            self.assertEqual(spread_after_sharing, 0.0)
            self.assertAlmostEqual(spread, 1.0, places=6)  # rank 1's two biases moved by 0.5

    def test_an_exchange_whose_partner_has_ended_fails_rather_than_waiting(self):
        context = multiprocessing.get_context("spawn")
        results = context.Queue()
        with tempfile.TemporaryDirectory() as folder:
            init_file = pathlib.Path(folder) / "group"
            processes = [context.Process(target=exchange_then_end, args=(rank, init_file, results))
                         for rank in (0, 1)]
            for p in processes:
                p.start()
            message = results.get(timeout=120)
            for p in processes:
                p.join(timeout=60)
        self.assertIn("ended in the middle of an exchange", message)


class TwoProcessRunTest(unittest.TestCase):
    def test_a_run_in_two_processes_keeps_their_weights_together_and_writes_its_checkpoints(self):
        rng = np.random.default_rng(3)
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, count in (("tygem-01/nettune_policy.bin", 40), ("held-out/nettune_policy_test.bin", 12)):
                path = root / "records" / name
                path.parent.mkdir(parents=True)
                planes = rng.integers(0, 2, (count, 32, 361), dtype=np.uint8)
                write_policy_records(path, planes, rng.integers(0, 361, (count, 3)))
            run = subprocess.run(
                [sys.executable, str(HERE / "train.py"), "--network", "policy_blas",
                 "--records", str(root / "records"), "--checkpoints", str(root / "checkpoints"),
                 "--seconds", "4", "--threads", "2", "--processes", "2", "--batch", "4",
                 "--checkpoint-seconds", "1", "--warmup-steps", "1", "--precision", "fp32"],
                capture_output=True, text=True, timeout=600)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("in 2 processes", run.stdout)
            self.assertNotIn("drifted", run.stdout)
            state = load_latest(root / "checkpoints", "policy_blas")
            rows = (root / "checkpoints" / "policy_blas_curve.csv").read_text().split()[1:]
        self.assertGreaterEqual(len(rows), 2)
        self.assertEqual(int(rows[-1].split(",")[0]), state["positions"])
        self.assertGreater(state["positions"], 0)


if __name__ == "__main__":
    unittest.main()
