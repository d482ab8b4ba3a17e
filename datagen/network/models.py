"""The engine's three networks, layer for layer: convolutions with zero padding, each followed
by ELU (the value network's last layer excepted), no normalisation, no residual connections;
and the form in which the value network trains, which exports to exactly its engine form."""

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


class TrainingValueNet(nn.Module):
    """The value network as it trains: each convolution and the hidden layer followed by a
    per-channel normalisation, and a second head on the trunk that predicts the move played.

    Without normalisation the plain network starts with an output that hardly depends on its
    input and training shrinks that path until it predicts the mean; normalised, the gradients
    are a hundred times larger. One result bit a position is little to learn a trunk from, so
    the move head gives it 361 outcomes more. Neither leaves the trainer: `exported` folds the
    normalisations into the weights and biases (exact in inference mode) and drops the move
    head, giving the engine's network."""

    def __init__(self):
        super().__init__()
        self.layers = convolutions(VALUE_CONVOLUTIONS)
        self.norms = nn.ModuleList(nn.BatchNorm2d(o) for _, _, o in VALUE_CONVOLUTIONS)
        self.hidden = nn.Linear(POINTS, VALUE_HIDDEN)
        self.hidden_norm = nn.BatchNorm1d(VALUE_HIDDEN)
        self.output = nn.Linear(VALUE_HIDDEN, 1)
        trunk_channels = VALUE_CONVOLUTIONS[-2][2]
        self.move_head = nn.Conv2d(trunk_channels, 1, 1)
        initialise(self, [self.output])

    def forward(self, planes):
        """The value output before squashing, and the move logits (361, board order)."""
        x = planes
        moves = None
        last = len(self.layers) - 1
        for i, (layer, norm) in enumerate(zip(self.layers, self.norms)):
            if i == last:
                moves = self.move_head(x).flatten(1)
            x = F.elu(norm(layer(x)))
        x = F.elu(self.hidden_norm(self.hidden(x.flatten(1))))
        return self.output(x).flatten(), moves

    def exported(self):
        """The engine's value network computing what this one computes in inference mode."""
        net = ValueNet().to(self.output.weight.dtype)
        with torch.no_grad():
            for target, layer, norm in zip(list(net.layers) + [net.hidden], list(self.layers) + [self.hidden],
                                           list(self.norms) + [self.hidden_norm]):
                weight, bias = folded(layer, norm)
                target.weight.copy_(weight)
                target.bias.copy_(bias)
            net.output.weight.copy_(self.output.weight)
            net.output.bias.copy_(self.output.bias)
        return net


def folded(layer, norm):
    """A layer's weights and biases with the normalisation that follows it folded in, computed
    in float64 so that folding adds no rounding of its own beyond the final float32."""
    scale = norm.weight.double() / torch.sqrt(norm.running_var.double() + norm.eps)
    shape = (-1,) + (1,) * (layer.weight.dim() - 1)
    weight = layer.weight.double() * scale.reshape(shape)
    bias = (layer.bias.double() - norm.running_mean.double()) * scale + norm.bias.double()
    return weight.to(layer.weight.dtype), bias.to(layer.bias.dtype)


def make_network(name):
    return ValueNet() if name == "value" else PolicyNet(name)


def make_training_network(name):
    """The network the trainer updates: for the value network its normalised, two-headed form;
    the policy networks train as they run."""
    return TrainingValueNet() if name == "value" else PolicyNet(name)


def network_to_export(net):
    return net.exported() if isinstance(net, TrainingValueNet) else net


NETWORK_NAMES = ["policy_blas", "policy_opencl", "value"]
