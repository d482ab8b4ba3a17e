"""The engine's three networks, layer for layer: convolutions with zero padding, each followed
by ELU (the value network's last layer excepted), no normalisation, no residual connections;
and the forms in which they train, which export to exactly their engine forms."""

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
    per-channel normalisation, and two more heads on the trunk, one predicting the move played,
    the other who owns each point at the end of the game.

    Without normalisation the plain network starts with an output that hardly depends on its
    input and training shrinks that path until it predicts the mean; normalised, the gradients
    are a hundred times larger. One result bit a position is little to learn a trunk from, so
    the move head gives it 361 outcomes more, and the ownership head 361 targets that say where
    the result comes from: the territory and the life and death of the final position. None of
    these leaves the trainer: `exported` folds the normalisations into the weights and biases
    (exact in inference mode) and drops both heads, giving the engine's network."""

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
        # Made after the others are initialised, so that their starting weights from a seed are
        # those they had before this head existed.
        self.ownership_head = nn.Conv2d(trunk_channels, 1, 1)
        initialise(self.ownership_head, [])

    def forward(self, planes):
        """The value output before squashing, the move logits and the ownership logits (the
        side to move owning the point; 361 each, in the order of the input's points)."""
        x = planes
        moves = ownership = None
        last = len(self.layers) - 1
        for i, (layer, norm) in enumerate(zip(self.layers, self.norms)):
            if i == last:
                moves = self.move_head(x).flatten(1)
                ownership = self.ownership_head(x).flatten(1)
            x = F.elu(norm(layer(x)))
        x = F.elu(self.hidden_norm(self.hidden(x.flatten(1))))
        return self.output(x).flatten(), moves, ownership

    def exported(self):
        """The engine's value network computing what this one computes in inference mode."""
        net = ValueNet().to(self.output.weight.dtype)
        with torch.no_grad():
            for target, layer, norm in zip(list(net.layers) + [net.hidden], list(self.layers) + [self.hidden],
                                           list(self.norms) + [self.hidden_norm]):
                fold_into(target, layer, norm)
            net.output.weight.copy_(self.output.weight)
            net.output.bias.copy_(self.output.bias)
        return net


class TrainingPolicyNet(nn.Module):
    """A policy network as it trains: every convolution but the last followed by a per-channel
    normalisation, so that each layer's inputs keep their scale whatever the weights before it do
    (in the plain network trained first, the middle layers' outputs reach variances of several
    hundred). `exported` folds the normalisations into the convolutions (exact in inference
    mode). The last layer stays plain: its one plane is the logits, whose scale is the policy's
    sharpness, not something to normalise away."""

    def __init__(self, name):
        super().__init__()
        self.name = name
        shapes = POLICY_SHAPES[name]
        self.layers = convolutions(shapes)
        self.norms = nn.ModuleList(nn.BatchNorm2d(o) for _, _, o in shapes[:-1])
        initialise(self, [self.layers[-1]])

    def forward(self, planes):
        x = planes
        for layer, norm in zip(self.layers, self.norms):
            x = F.elu(norm(layer(x)))
        return F.elu(self.layers[-1](x)).flatten(1)

    def pass_through(self, inputs):
        """Sets each normalisation to give back its input in inference mode (and nearly so on a
        training batch): its running mean and variance to those of its convolution's outputs in
        the network without normalisations over `inputs` (batches of planes), its shift and scale
        to that mean and deviation. A plain network's weights loaded into this form then compute
        what they did, and train on from there."""
        count, sums, squares = 0, [0.0] * len(self.norms), [0.0] * len(self.norms)
        with torch.no_grad():
            for x in inputs:
                count += x.shape[0] * x.shape[2] * x.shape[3]
                for i, layer in enumerate(self.layers[:-1]):
                    z = layer(x)
                    wide = z.double()
                    sums[i] = sums[i] + wide.sum((0, 2, 3))
                    squares[i] = squares[i] + (wide * wide).sum((0, 2, 3))
                    x = F.elu(z)
            for norm, total, square in zip(self.norms, sums, squares):
                mean = total / count
                variance = (square / count - mean * mean).clamp(min=0)
                norm.running_mean.copy_(mean)
                norm.running_var.copy_(variance)
                norm.weight.copy_(torch.sqrt(variance + norm.eps))
                norm.bias.copy_(mean)

    def exported(self):
        """The engine's policy network computing what this one computes in inference mode."""
        net = PolicyNet(self.name).to(self.layers[0].weight.dtype)
        with torch.no_grad():
            for target, layer, norm in zip(net.layers, self.layers, self.norms):
                fold_into(target, layer, norm)
            net.layers[-1].weight.copy_(self.layers[-1].weight)
            net.layers[-1].bias.copy_(self.layers[-1].bias)
        return net


def folded(layer, norm):
    """A layer's weights and biases with the normalisation that follows it folded in, computed
    in float64 so that folding adds no rounding of its own beyond the final float32."""
    scale = norm.weight.double() / torch.sqrt(norm.running_var.double() + norm.eps)
    shape = (-1,) + (1,) * (layer.weight.dim() - 1)
    weight = layer.weight.double() * scale.reshape(shape)
    bias = (layer.bias.double() - norm.running_mean.double()) * scale + norm.bias.double()
    return weight.to(layer.weight.dtype), bias.to(layer.bias.dtype)


def fold_into(target, layer, norm):
    """Sets the engine layer `target` to `layer` with the normalisation after it folded in."""
    weight, bias = folded(layer, norm)
    target.weight.copy_(weight)
    target.bias.copy_(bias)


def make_network(name):
    return ValueNet() if name == "value" else PolicyNet(name)


def make_training_network(name, normalised=True):
    """The network the trainer updates: for the value network its normalised, three-headed form;
    a policy network normalised (TrainingPolicyNet) or, with normalised false, as it runs."""
    if name == "value":
        return TrainingValueNet()
    return TrainingPolicyNet(name) if normalised else PolicyNet(name)


def is_normalised_policy_state(state):
    """Whether a policy checkpoint's model state is of the normalised form (it has norms)."""
    return any(key.startswith("norms.") for key in state)


def network_to_export(net):
    return net.exported() if isinstance(net, (TrainingValueNet, TrainingPolicyNet)) else net


# Parameters a checkpoint may lack because it was saved before they existed; they keep the
# values the network was made with.
ADDED_LATER = ("ownership_head.weight", "ownership_head.bias")


def load_training_state(net, state):
    """Loads a checkpoint's model state into a network of make_training_network. A value network
    saved before its ownership head existed loads whole but for that head, which starts fresh; a
    plain policy network's state (an exported network, or a checkpoint of the plain form) loads
    into the normalised form with its normalisations fresh, for TrainingPolicyNet.pass_through to
    set; anything else missing or unknown raises. Returns the names of the entries left fresh."""
    missing, unexpected = net.load_state_dict(state, strict=False)
    if isinstance(net, TrainingValueNet):
        fresh = [name for name in missing if name in ADDED_LATER]
    elif isinstance(net, TrainingPolicyNet) and not is_normalised_policy_state(state):
        fresh = [name for name in missing if name.startswith("norms.")]
    else:
        fresh = []
    if unexpected or len(fresh) != len(missing):
        raise RuntimeError(f"checkpoint does not fit the network: missing {missing}, unexpected {unexpected}")
    return fresh


def optimizer_state_with(saved, net, fresh):
    """The saved state of an optimiser over all of the network's parameters but the `fresh` ones
    (load_training_state), renumbered for an optimiser over all of them (one parameter group, in
    the order of net.parameters()); the fresh ones start without a state of their own."""
    if not fresh:
        return saved
    if len(saved["param_groups"]) != 1:
        raise RuntimeError("an optimiser of one parameter group was expected")
    names = [name for name, _ in net.named_parameters()]
    old = [name for name in names if name not in fresh]
    group = dict(saved["param_groups"][0])
    if len(group["params"]) != len(old):
        raise RuntimeError(f"the optimiser's state holds {len(group['params'])} parameters, not {len(old)}")
    # The saved state numbers the old parameters in order; its index i is old[i].
    renumbered = {names.index(old[group["params"].index(i)]): value for i, value in saved["state"].items()}
    group["params"] = list(range(len(names)))
    return {"state": renumbered, "param_groups": [group]}


NETWORK_NAMES = ["policy_blas", "policy_opencl", "value"]
