"""The trainer's faults that nothing else would show: a fold that changes what the value network
computes, arrays exported out of the engine's order or with the trainer-only move head among
them, and inputs and targets mapped through different symmetries."""

import pathlib
import sys
import tempfile
import unittest

import numpy as np
import torch

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import models  # noqa: E402
import symmetry  # noqa: E402
from export import weight_arrays  # noqa: E402
from records import RecordSet  # noqa: E402
from train import Batches, recalibrate  # noqa: E402


def trained_value_net(seed):
    """A training-form value network whose normalisations hold statistics and scales far from
    their initial ones, as after training."""
    torch.manual_seed(seed)
    net = models.TrainingValueNet().double()
    net.train()
    with torch.no_grad():
        for _ in range(3):
            net(torch.randint(0, 2, (32, 32, 19, 19)).double())
        for norm in list(net.norms) + [net.hidden_norm]:
            norm.weight.uniform_(0.3, 2.0)
            norm.bias.uniform_(-0.5, 0.5)
    return net.eval()


def write_value_records(path, planes, fields):
    """A value record file of version 2: planes (n, 32, 361) of 0/1, fields (n, 3)."""
    header = bytearray(32)
    header[:8] = b"VTKVALUE"
    header[8:16] = np.array([2, 1456], "<u4").tobytes()
    header[16:24] = np.array([len(planes)], "<u8").tobytes()
    with open(path, "wb") as f:
        f.write(bytes(header))
        for p, values in zip(planes, fields):
            bits = np.zeros(1444 * 8, np.uint8)
            bits[: 32 * 361] = p.reshape(-1)
            f.write(np.packbits(bits, bitorder="little").tobytes())
            f.write(np.asarray(values, "<i4").tobytes())


class ValueExportTest(unittest.TestCase):
    def test_the_folded_network_computes_what_the_normalised_one_does(self):
        net = trained_value_net(3)
        x = torch.randint(0, 2, (16, 32, 19, 19)).double()
        with torch.no_grad():
            expected, _ = net(x)
            folded = net.exported().double()(x)
        self.assertGreater(float(expected.std()), 1e-3, "the outputs should depend on the input")
        np.testing.assert_allclose(folded.numpy(), expected.numpy(), rtol=0, atol=1e-10)

    def test_the_export_is_the_engine_network_in_its_order_without_the_move_head(self):
        net = trained_value_net(4)
        arrays = weight_arrays(models.network_to_export(net))
        engine = models.ValueNet()
        self.assertEqual([a.size for a in arrays], [a.numel() for a in engine.arrays()])
        self.assertEqual(sum(a.size for a in arrays), 514050)
        # The first array is the first convolution's weights [output][input][row][column].
        first = net.exported().layers[0].weight.detach().float().numpy()
        np.testing.assert_array_equal(arrays[0], first.ravel())
        # The move head trains the trunk only: changing it changes nothing exported.
        with torch.no_grad():
            net.move_head.weight.add_(1.0)
            net.move_head.bias.add_(1.0)
        for before, after in zip(arrays, weight_arrays(models.network_to_export(net))):
            np.testing.assert_array_equal(before, after)


class RecalibrationTest(unittest.TestCase):
    def test_the_statistics_become_those_of_the_current_weights(self):
        # Stale statistics, as the running averages are while the weights move: after the
        # recalibration on one batch, inference on that batch computes what training mode does.
        net = trained_value_net(5).float()
        x = torch.randint(0, 2, (64, 32, 19, 19)).float()

        class OneBatch:
            def random(self, size):
                return x[:size], None, None, None

        with torch.no_grad():
            net.train()
            expected, _ = net(x)
            net.eval()
            stale, _ = net(x)
        self.assertGreater(float((stale - expected).abs().max()), 1e-2)
        recalibrate(net, OneBatch(), 1, 64, False)
        self.assertTrue(all(m.momentum == 0.1 for m in net.norms), "the momentum is restored")
        with torch.no_grad():
            net.eval()
            recalibrated, _ = net(x)
        # The running variance is the unbiased one, the batch's the biased: they differ by 64/63.
        np.testing.assert_allclose(recalibrated.numpy(), expected.numpy(), rtol=0, atol=0.05)
        self.assertLess(float((recalibrated - expected).abs().max()), float((stale - expected).abs().max()) / 4)


class SymmetryTest(unittest.TestCase):
    def test_inputs_and_move_targets_turn_together_under_every_symmetry(self):
        # One stone at the point where the move is played, off every axis of symmetry: under each
        # symmetry the input's stone and the target must name the same network point.
        point = 3 * 19 + 5
        planes = np.zeros((1, 32, 361), np.uint8)
        planes[0, 0, point] = 1
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "nettune_value.bin"
            write_value_records(path, planes, [[40, 1, point]])
            # Records mapped from the file and records read into memory are the same records.
            for in_memory in (False, True):
                batches = Batches(RecordSet([str(path)], in_memory), True, np.random.default_rng(0))
                seen = set()
                for k in range(8):
                    x, target, moves, moved = batches.tensors(np.array([0]), np.array([k]))
                    self.assertEqual(int(x[0].sum()), 1, f"symmetry {k}, in memory {in_memory}")
                    stone = int(torch.nonzero(x[0, 0].reshape(-1))[0])
                    self.assertEqual(int(moves[0]), stone, f"symmetry {k}")
                    self.assertEqual(stone, symmetry.network_point(k, point), f"symmetry {k}")
                    self.assertEqual((float(target[0]), int(moved[0])), (1.0, 40))
                    seen.add(stone)
                self.assertEqual(len(seen), 8)


if __name__ == "__main__":
    unittest.main()
