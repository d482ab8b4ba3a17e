"""The trainer's faults that nothing else would show: a fold that changes what the value network
or a policy network computes, a plain policy network that computes otherwise once it goes on in
the normalised form, arrays exported out of the engine's order or with the trainer-only heads
among them, a checkpoint of the network before its ownership head that no longer loads or exports otherwise,
record fields read from the wrong bytes, and inputs and targets mapped through different
symmetries."""

import pathlib
import sys
import tempfile
import unittest
from unittest import mock

import numpy as np
import torch

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import models  # noqa: E402
import symmetry  # noqa: E402
import export  # noqa: E402
from checkpoints import save  # noqa: E402
from export import weight_arrays  # noqa: E402
from records import RecordSet  # noqa: E402
from train import Batches, held_out_figure, loss_of, recalibrate  # noqa: E402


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


def write_records(path, name, version, size, planes, fields, trailers=None):
    """A record file: planes (n, 32, 361) of 0/1, each record's int32 fields, then its trailer
    bytes if any."""
    header = bytearray(32)
    header[:8] = name
    header[8:16] = np.array([version, size], "<u4").tobytes()
    header[16:24] = np.array([len(planes)], "<u8").tobytes()
    with open(path, "wb") as f:
        f.write(bytes(header))
        for i, (p, values) in enumerate(zip(planes, fields)):
            bits = np.zeros(1444 * 8, np.uint8)
            bits[: 32 * 361] = p.reshape(-1)
            f.write(np.packbits(bits, bitorder="little").tobytes())
            f.write(np.asarray(values, "<i4").tobytes())
            if trailers is not None:
                f.write(trailers[i])


def write_value_records(path, planes, fields, ownership=None):
    """A value record file: fields (n, 3); of version 2, or with ownership (n, 361) bytes of
    version 3, each record padded with three zero bytes to 1820."""
    if ownership is None:
        write_records(path, b"VTKVALUE", 2, 1456, planes, fields)
    else:
        write_records(path, b"VTKVALUE", 3, 1820, planes, fields,
                      [np.asarray(o, np.uint8).tobytes() + bytes(3) for o in ownership])


def write_policy_records(path, planes, fields):
    """A policy record file: fields (n, 3), the move played and the two after it."""
    write_records(path, b"VTKPOLIC", 1, 1456, planes, fields)


def old_value_state(net):
    """The model state of `net` as the trainer saved it before the ownership head existed."""
    return {k: v.clone() for k, v in net.state_dict().items() if not k.startswith("ownership_head.")}


class ValueExportTest(unittest.TestCase):
    def test_the_folded_network_computes_what_the_normalised_one_does(self):
        net = trained_value_net(3)
        x = torch.randint(0, 2, (16, 32, 19, 19)).double()
        with torch.no_grad():
            expected, *_ = net(x)
            folded = net.exported().double()(x)
        self.assertGreater(float(expected.std()), 1e-3, "the outputs should depend on the input")
        np.testing.assert_allclose(folded.numpy(), expected.numpy(), rtol=0, atol=1e-10)

    def test_the_export_is_the_engine_network_in_its_order_without_the_training_heads(self):
        net = trained_value_net(4)
        arrays = weight_arrays(models.network_to_export(net))
        engine = models.ValueNet()
        self.assertEqual([a.size for a in arrays], [a.numel() for a in engine.arrays()])
        self.assertEqual(sum(a.size for a in arrays), 514050)
        # The first array is the first convolution's weights [output][input][row][column].
        first = net.exported().layers[0].weight.detach().float().numpy()
        np.testing.assert_array_equal(arrays[0], first.ravel())
        # The move and ownership heads train the trunk only: changing them changes nothing exported.
        for head in (net.move_head, net.ownership_head):
            with torch.no_grad():
                head.weight.add_(1.0)
                head.bias.add_(1.0)
            for before, after in zip(arrays, weight_arrays(models.network_to_export(net))):
                np.testing.assert_array_equal(before, after)


class RandomPlanes:
    """Stands in for train.Batches where only random inputs are drawn (recalibrate, pass_through)."""

    def random(self, size):
        return (torch.randint(0, 2, (size, 32, 19, 19)).double(),)


class PolicyTrainingFormTest(unittest.TestCase):
    def test_the_folded_network_computes_what_the_normalised_one_does_in_the_engine_order(self):
        torch.manual_seed(5)
        net = models.TrainingPolicyNet("policy_blas").double()
        recalibrate(net, RandomPlanes(), 2, 16, False)
        with torch.no_grad():
            for norm in net.norms:
                norm.weight.uniform_(0.3, 2.0)
                norm.bias.uniform_(-0.5, 0.5)
        net.eval()
        x = torch.randint(0, 2, (8, 32, 19, 19)).double()
        with torch.no_grad():
            expected = net(x)
            exported = models.network_to_export(net)
            folded = exported(x)
        self.assertIsInstance(exported, models.PolicyNet)
        self.assertGreater(float(expected.std()), 1e-3, "the outputs should depend on the input")
        np.testing.assert_allclose(folded.numpy(), expected.numpy(), rtol=0, atol=1e-9)
        arrays = weight_arrays(exported)
        self.assertEqual([a.size for a in arrays], [a.numel() for a in models.PolicyNet("policy_blas").arrays()])

    def test_a_plain_network_goes_on_in_the_normalised_form_computing_what_it_did(self):
        torch.manual_seed(6)
        plain = models.PolicyNet("policy_blas").double().eval()
        # Trained weights make activations far from normalised ones, growing through the layers.
        with torch.no_grad():
            for layer in plain.layers[:-1]:
                layer.weight.mul_(1.5)
                layer.bias.uniform_(-1.0, 1.0)
        net = models.TrainingPolicyNet("policy_blas").double()
        fresh = models.load_training_state(net, plain.state_dict())
        self.assertTrue(fresh and all(name.startswith("norms.") for name in fresh))
        net.pass_through(RandomPlanes().random(32)[0] for _ in range(4))
        net.eval()
        x = torch.randint(0, 2, (8, 32, 19, 19)).double()
        with torch.no_grad():
            expected = plain(x)
            np.testing.assert_allclose(net(x).numpy(), expected.numpy(), rtol=0, atol=1e-9)
            np.testing.assert_allclose(net.exported()(x).numpy(), expected.numpy(), rtol=0, atol=1e-9)
        # A normalised checkpoint must be whole: one lacking a normalisation's entry is refused.
        state = net.state_dict()
        del state["norms.3.running_var"]
        with self.assertRaises(RuntimeError):
            models.load_training_state(models.TrainingPolicyNet("policy_blas"), state)


class OldCheckpointTest(unittest.TestCase):
    """Checkpoints saved before the ownership head existed (the staged value.pt among them)."""

    def test_it_exports_the_same_weights_file(self):
        net = trained_value_net(6).float()
        # What export.py wrote from this checkpoint before the head existed: the folded arrays.
        expected = np.concatenate(weight_arrays(models.network_to_export(net))).tobytes()
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            save(root / "checkpoints", "value", {"model": old_value_state(net), "positions": 1000})
            (root / "records" / "held-out").mkdir(parents=True)
            planes = np.random.default_rng(0).integers(0, 2, (4, 32, 361)).astype(np.uint8)
            write_value_records(root / "records" / "held-out" / "nettune_value_test.bin", planes,
                                [[40, 1, 0]] * 4)
            argv = ["export.py", "--network", "value", "--records", str(root / "records"),
                    "--checkpoints", str(root / "checkpoints"), "--out", str(root / "out")]
            with mock.patch.object(sys, "argv", argv), mock.patch("builtins.print"):
                export.main()
            self.assertEqual((root / "out" / "value.bin").read_bytes(), expected)

    def test_it_loads_for_training_with_a_fresh_ownership_head(self):
        torch.manual_seed(7)
        old = models.TrainingValueNet()
        with torch.no_grad():
            for norm in old.norms:
                norm.running_var.uniform_(0.5, 2.0)
        torch.manual_seed(1)
        net = models.TrainingValueNet()
        head = net.ownership_head.weight.detach().clone()
        fresh = models.load_training_state(net, old_value_state(old))
        self.assertEqual(sorted(fresh), ["ownership_head.bias", "ownership_head.weight"])
        torch.testing.assert_close(net.ownership_head.weight, head, rtol=0, atol=0)
        torch.testing.assert_close(net.output.weight, old.output.weight, rtol=0, atol=0)
        torch.testing.assert_close(net.norms[3].running_var, old.norms[3].running_var, rtol=0, atol=0)
        # Only the head may be missing: a checkpoint lacking anything else is refused.
        state = old_value_state(old)
        del state["output.bias"]
        with self.assertRaises(RuntimeError):
            models.load_training_state(models.TrainingValueNet(), state)

    def test_its_optimiser_state_goes_on_with_the_parameters_it_belongs_to(self):
        # The old optimiser numbered the parameters without the head: every moment must land on
        # the parameter it was made for, and the head start without any.
        old = models.TrainingValueNet()
        old_parameters = [p for name, p in old.named_parameters() if not name.startswith("ownership_head.")]
        old_optimizer = torch.optim.Adam(old_parameters, lr=1e-3)
        loss, *_ = loss_of(old, torch.randint(0, 2, (8, 32, 19, 19)).float(), torch.ones(8),
                           torch.zeros(8, dtype=torch.int64), True, 0.25)
        loss.backward()
        old_optimizer.step()
        net = models.TrainingValueNet()
        fresh = models.load_training_state(net, old_value_state(old))
        optimizer = torch.optim.Adam(net.parameters(), lr=1e-3)
        optimizer.load_state_dict(models.optimizer_state_with(old_optimizer.state_dict(), net, fresh))
        for name, p in net.named_parameters():
            if name.startswith("ownership_head."):
                self.assertNotIn(p, optimizer.state, name)
            else:
                expected = old_optimizer.state[dict(old.named_parameters())[name]]["exp_avg"]
                torch.testing.assert_close(optimizer.state[p]["exp_avg"], expected, rtol=0, atol=0)
        # And the next step trains the head too.
        loss, *_ = loss_of(net, torch.randint(0, 2, (8, 32, 19, 19)).float(), torch.ones(8),
                           torch.zeros(8, dtype=torch.int64), True, 0.25, torch.full((8, 361), 0.5), 1.0)
        optimizer.zero_grad()
        loss.backward()
        optimizer.step()
        self.assertIn(net.ownership_head.weight, optimizer.state)


class OwnershipLossTest(unittest.TestCase):
    def test_the_ownership_head_learns_only_from_records_that_carry_it(self):
        torch.manual_seed(2)
        net = models.TrainingValueNet()
        x = torch.randint(0, 2, (8, 32, 19, 19)).float()
        target = torch.ones(8)
        moves = torch.zeros(8, dtype=torch.int64)
        ownership = torch.rand(8, 361)
        base, _, _, logits = loss_of(net, x, target, moves, True, 0.25)
        for given, weight, applied in [(None, 1.0, False), (ownership, 0.0, False), (ownership, 1.0, True),
                                       (ownership, 0.5, True)]:
            net.zero_grad()
            loss, *_ = loss_of(net, x, target, moves, True, 0.25, given, weight)
            extra = weight * torch.nn.functional.binary_cross_entropy_with_logits(logits, ownership) if applied else 0
            torch.testing.assert_close(loss, base + extra)
            loss.backward()
            gradient = net.ownership_head.weight.grad
            self.assertEqual(gradient is not None and float(gradient.abs().sum()) > 0, applied, (given is None, weight))


class RecalibrationTest(unittest.TestCase):
    def test_the_statistics_become_those_of_the_current_weights(self):
        # Stale statistics, as the running averages are while the weights move: after the
        # recalibration on one batch, inference on that batch computes what training mode does.
        net = trained_value_net(5).float()
        x = torch.randint(0, 2, (64, 32, 19, 19)).float()

        class OneBatch:
            def random(self, size):
                return x[:size], None, None, None, None

        with torch.no_grad():
            net.train()
            expected, *_ = net(x)
            net.eval()
            stale, *_ = net(x)
        self.assertGreater(float((stale - expected).abs().max()), 1e-2)
        recalibrate(net, OneBatch(), 1, 64, False)
        self.assertTrue(all(m.momentum == 0.1 for m in net.norms), "the momentum is restored")
        with torch.no_grad():
            net.eval()
            recalibrated, *_ = net(x)
        # The running variance is the unbiased one, the batch's the biased: they differ by 64/63.
        np.testing.assert_allclose(recalibrated.numpy(), expected.numpy(), rtol=0, atol=0.05)
        self.assertLess(float((recalibrated - expected).abs().max()), float((stale - expected).abs().max()) / 4)


class RecordVersionTest(unittest.TestCase):
    def test_the_fields_and_the_ownership_are_read_from_their_own_bytes(self):
        rng = np.random.default_rng(3)
        planes = rng.integers(0, 2, (3, 32, 361)).astype(np.uint8)
        fields = [[40, 1, 7], [41, 0, 360], [0, 1, 0]]
        ownership = rng.integers(0, 256, (3, 361)).astype(np.uint8)
        with tempfile.TemporaryDirectory() as folder:
            v2, v3 = pathlib.Path(folder) / "v2.bin", pathlib.Path(folder) / "v3.bin"
            write_value_records(v2, planes, fields)
            write_value_records(v3, planes, fields, ownership)
            for path, version, expected in [(v2, 2, None), (v3, 3, ownership)]:
                for in_memory in (False, True):
                    data = RecordSet([str(path)], in_memory)
                    self.assertEqual((data.files[0].version, data.count, data.has_ownership),
                                     (version, 3, expected is not None))
                    read_planes, read_fields, read_ownership = data.read_with_ownership(np.array([2, 0, 1]))
                    np.testing.assert_array_equal(read_planes, planes[[2, 0, 1]])
                    np.testing.assert_array_equal(read_fields, np.array(fields)[[2, 0, 1]])
                    if expected is None:
                        self.assertIsNone(read_ownership)
                    else:
                        np.testing.assert_array_equal(read_ownership, expected[[2, 0, 1]])
            with self.assertRaisesRegex(ValueError, "versions mixed"):
                RecordSet([str(v2), str(v3)])

    def test_the_held_out_figures_add_the_ownership_head_where_the_records_carry_it(self):
        planes = np.random.default_rng(4).integers(0, 2, (4, 32, 361)).astype(np.uint8)
        fields = [[40 + i, i % 2, i] for i in range(4)]
        ownership = np.full((4, 361), 255, np.uint8)
        torch.manual_seed(8)
        net = models.TrainingValueNet()
        with torch.no_grad():
            net.ownership_head.weight.zero_()
            net.ownership_head.bias.fill_(2.0)
        with tempfile.TemporaryDirectory() as folder:
            v2, v3 = pathlib.Path(folder) / "v2.bin", pathlib.Path(folder) / "v3.bin"
            write_value_records(v2, planes, fields)
            write_value_records(v3, planes, fields, ownership)
            _, _, without = held_out_figure(net, Batches(RecordSet([str(v2)]), True, None), True, False)
            _, _, figures = held_out_figure(net, Batches(RecordSet([str(v3)]), True, None), True, False)
        self.assertNotIn("ownership_bce", without)
        # Logits of 2 everywhere against a target of 1: -log(sigmoid(2)) at every point.
        self.assertAlmostEqual(figures["ownership_bce"], float(np.log1p(np.exp(-2.0))), places=6)
        self.assertEqual(figures["mse_all"], without["mse_all"])


class SymmetryTest(unittest.TestCase):
    def test_inputs_and_move_and_ownership_targets_turn_together_under_every_symmetry(self):
        # One stone at the point where the move is played, off every axis of symmetry, the only
        # point the side to move owns (and a quarter share at one other): under each symmetry the
        # input's stone and both targets must name the same network point.
        point, other = 3 * 19 + 5, 17 * 19 + 2
        planes = np.zeros((1, 32, 361), np.uint8)
        planes[0, 0, point] = 1
        ownership = np.zeros((1, 361), np.uint8)
        ownership[0, point] = 255
        ownership[0, other] = 51
        with tempfile.TemporaryDirectory() as folder:
            v2, v3 = pathlib.Path(folder) / "nettune_value.bin", pathlib.Path(folder) / "v3.bin"
            write_value_records(v2, planes, [[40, 1, point]])
            write_value_records(v3, planes, [[40, 1, point]], ownership)
            # Records mapped from the file and records read into memory are the same records.
            for path, in_memory in [(v2, False), (v2, True), (v3, False), (v3, True)]:
                batches = Batches(RecordSet([str(path)], in_memory), True, np.random.default_rng(0))
                seen = set()
                for k in range(8):
                    x, target, moves, moved, owned = batches.tensors(np.array([0]), np.array([k]))
                    where = f"symmetry {k}, {path.name}, in memory {in_memory}"
                    self.assertEqual(int(x[0].sum()), 1, where)
                    stone = int(torch.nonzero(x[0, 0].reshape(-1))[0])
                    self.assertEqual(int(moves[0]), stone, where)
                    self.assertEqual(stone, symmetry.network_point(k, point), where)
                    self.assertEqual((float(target[0]), int(moved[0])), (1.0, 40))
                    if path == v2:
                        self.assertIsNone(owned, where)
                    else:
                        self.assertEqual(owned.shape, (1, 361))
                        self.assertEqual(float(owned[0, stone]), 1.0, where)
                        self.assertAlmostEqual(float(owned[0, symmetry.network_point(k, other)]), 0.2, places=6)
                        self.assertAlmostEqual(float(owned.sum()), 1.2, places=5, msg=where)
                    seen.add(stone)
                self.assertEqual(len(seen), 8)


if __name__ == "__main__":
    unittest.main()
