"""The engine's three networks, layer for layer: convolutions with zero padding, each followed
by ELU (the value network's last layer excepted), no normalisation, no residual connections."""

import torch
from torch import nn
import torch.nn.functional as F

BOARD = 19
POINTS = BOARD * BOARD
INPUT_PLANES = 32

# (filter, inputs, outputs) of every convolution, in execution order.
POLICY_SHAPES = {
    "policy_blas": [(5, 32, 96), (3, 96, 128)] + [(3, 128, 128)] * 10 + [(3, 128, 1)],
    "policy_opencl": [(5, 32, 128), (3, 128, 192)] + [(3, 192, 192)] * 10 + [(3, 192, 1)],
}
VALUE_CONVOLUTIONS = [(5, 32, 64)] + [(3, 64, 64)] * 10 + [(3, 64, 1)]
VALUE_HIDDEN = 256


def convolutions(shapes):
    return nn.ModuleList(nn.Conv2d(i, o, f, padding=f // 2) for f, i, o in shapes)


def initialise(module, last_layers):
    """Initial weights of variance 1 / fan-in keep the activations' scale nearly constant
    through the ELU stack without normalisation (the gain of 2 used for ReLU makes them grow
    about 1.4 times a layer, until a one-output layer starts deep in ELU's flat negative part
    and never learns). The last layers start small, so the first outputs are nearly uniform."""
    for layer in module.modules():
        if isinstance(layer, (nn.Conv2d, nn.Linear)):
            nn.init.kaiming_normal_(layer.weight, nonlinearity="linear")
            nn.init.zeros_(layer.bias)
    with torch.no_grad():
        for layer in last_layers:
            layer.weight.mul_(0.1)


class PolicyNet(nn.Module):
    """361 outputs (after the last ELU): the logits of the moves, in point index order."""

    def __init__(self, name):
        super().__init__()
        self.name = name
        self.layers = convolutions(POLICY_SHAPES[name])
        initialise(self, [self.layers[-1]])

    def forward(self, planes):
        x = planes
        for layer in self.layers:
            x = F.elu(layer(x))
        return x.flatten(1)

    def arrays(self):
        """The weight arrays in the engine's order: each layer's weights, then its biases."""
        for layer in self.layers:
            yield layer.weight
            yield layer.bias


class ValueNet(nn.Module):
    """One output v before squashing: the win chance of the side to move is (tanh(v) + 1) / 2."""

    def __init__(self, name="value"):
        super().__init__()
        self.name = name
        self.layers = convolutions(VALUE_CONVOLUTIONS)
        self.hidden = nn.Linear(POINTS, VALUE_HIDDEN)
        self.output = nn.Linear(VALUE_HIDDEN, 1)
        initialise(self, [self.layers[-1], self.output])

    def forward(self, planes):
        x = planes
        for layer in self.layers:
            x = F.elu(layer(x))
        x = F.elu(self.hidden(x.flatten(1)))
        return self.output(x).flatten()

    def arrays(self):
        for layer in list(self.layers) + [self.hidden, self.output]:
            yield layer.weight
            yield layer.bias


def make_network(name):
    return ValueNet() if name == "value" else PolicyNet(name)


NETWORK_NAMES = ["policy_blas", "policy_opencl", "value"]
