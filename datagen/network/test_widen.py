"""The widened policy network's faults that its training would hide: added channels that do not
copy a channel, next-layer weights not shared out equally (the wide network starts somewhere else
than the narrow one's accuracy), copies left tied, and exported weights read back out of order."""

import pathlib
import sys
import tempfile
import unittest

import numpy as np
import torch
import torch.nn.functional as F

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import models  # noqa: E402
from export import weight_arrays  # noqa: E402
from widen import NOISE, channel_sources, load_exported, widen  # noqa: E402


def narrow_net(seed):
    """The CPU configuration's policy network with random weights and biases (zero biases would
    hide biases taken from the wrong channel), its output large enough to vary with the input."""
    torch.manual_seed(seed)
    net = models.PolicyNet("policy_blas").double()
    with torch.no_grad():
        for layer in net.layers:
            layer.bias.uniform_(-0.3, 0.3)
        net.layers[-1].weight.mul_(10)
    return net


def activations(net, x):
    """Every layer's output, after its ELU."""
    out = []
    with torch.no_grad():
        for layer in net.layers:
            x = F.elu(layer(x))
            out.append(x)
    return out


def inputs(seed, n=3):
    return torch.randint(0, 2, (n, 32, 19, 19), generator=torch.Generator().manual_seed(seed)).double()


class WidenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        torch.set_num_threads(1)
        cls.narrow = narrow_net(5)
        cls.x = inputs(6)
        cls.sources = channel_sources("policy_blas", "policy_opencl")
        cls.expected = activations(cls.narrow, cls.x)

    def test_every_wide_channel_computes_a_narrow_one_and_the_outputs_are_the_same(self):
        wide = widen(self.narrow, "policy_opencl", noise=0)
        self.assertEqual([tuple(layer.weight.shape) for layer in wide.layers],
                         [(o, i, f, f) for f, i, o in models.POLICY_SHAPES["policy_opencl"]])
        got = activations(wide, self.x)
        for depth, (g, e, sources) in enumerate(zip(got, self.expected, self.sources)):
            np.testing.assert_allclose(g.numpy(), e[:, sources].numpy(), rtol=0, atol=1e-9,
                                       err_msg=f"layer {depth + 1}")
        self.assertGreater(float(self.expected[-1].std()), 1e-2, "the outputs should depend on the input")
        # The weights from a channel and from its copy are equal halves, not all on one of them.
        for depth, sources in enumerate(self.sources[:-1]):
            n = self.narrow.layers[depth].out_channels
            following = wide.layers[depth + 1].weight
            self.assertEqual(torch.count_nonzero(following[:, n:]), following[:, n:].numel())
            self.assertTrue(torch.equal(following[:, n:], following[:, sources[n:]]), f"layer {depth + 2}")
        # No channel is copied twice while another has no copy.
        for depth, sources in enumerate(self.sources[:-1]):
            copies = np.bincount(sources, minlength=self.narrow.layers[depth].out_channels)
            self.assertLessEqual(copies.max() - copies.min(), 1)

    def test_the_noise_moves_the_outputs_a_little_and_unties_every_copy(self):
        wide = widen(self.narrow, "policy_opencl", noise=NOISE, seed=3)
        again = widen(self.narrow, "policy_opencl", noise=NOISE, seed=3)
        self.assertTrue(all(torch.equal(a, b) for a, b in zip(wide.arrays(), again.arrays())), "seeded")
        got = activations(wide, self.x)
        sources = channel_sources("policy_blas", "policy_opencl", seed=3)
        for depth, (g, s) in enumerate(zip(got[:-1], sources[:-1])):
            n = self.narrow.layers[depth].out_channels
            apart = (g[:, n:] - g[:, s[n:]]).abs().amax(dim=(0, 2, 3))
            self.assertGreater(float(apart.min()), 1e-6, f"layer {depth + 1}: a copy is still tied")
        difference = float((got[-1] - self.expected[-1]).abs().max())
        self.assertGreater(difference, 0)
        self.assertLess(difference, 0.1 * float(self.expected[-1].std()))

    def test_exported_weights_load_back_in_their_order(self):
        net = narrow_net(7).float()
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "policy_blas.bin"
            weights = np.concatenate(weight_arrays(net))
            weights.tofile(path)
            loaded = load_exported(path, "policy_blas")
            for a, b in zip(net.arrays(), loaded.arrays()):
                self.assertTrue(torch.equal(a, b))
            weights[:-1].tofile(path)
            with self.assertRaises(ValueError):
                load_exported(path, "policy_blas")


if __name__ == "__main__":
    unittest.main()
