"""Starts a wider policy network from a trained narrower one of the same layers, computing the
same function: each added channel of a hidden layer copies a channel of the narrow layer (its
weights and bias, so under the per-channel ELU its activation is the original's), and the next
layer's weights from a channel and its copies are shared out equally among them, so that their
sum is unchanged. The input planes and the output plane stay as they are. Copies left identical
would receive identical gradients and never part, so a little seeded noise on the added channels'
weights breaks the tie.

    widen.py --source network/data/policy_blas.bin --out checkpoints/policy_opencl.pt

writes a checkpoint the trainer resumes from, counting the positions the source was trained on."""

import argparse
import pathlib
import sys

import numpy as np
import torch

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from checkpoints import save  # noqa: E402
from models import POLICY_SHAPES, PolicyNet, make_network  # noqa: E402

# Standard deviation of the tie-breaking noise, as a fraction of that of the layer's weights.
# On the trained CPU network the logits move by about a quarter of a percent of their spread
# (the move named changes in under 1% of positions), while nine in ten of a copy's weights still
# round to other bfloat16 values than the original's, so training in bfloat16 does not tie them.
NOISE = 0.01
SEED = 1


def load_exported(path, name):
    """The network `name` holding the weights of an exported <name>.bin (little-endian float32
    arrays in the engine's order), in float32; raises ValueError if the file holds a different
    number of floats."""
    values = np.fromfile(path, dtype="<f4")
    net = make_network(name)
    arrays = list(net.arrays())
    expected = sum(a.numel() for a in arrays)
    if values.size != expected:
        raise ValueError(f"{path}: {values.size} floats, {name} has {expected}")
    with torch.no_grad():
        at = 0
        for target in arrays:
            n = target.numel()
            target.copy_(torch.from_numpy(values[at: at + n].astype(np.float32)).reshape(target.shape))
            at += n
    return net


def channel_sources(source_name, target_name, seed=SEED):
    """For each layer of the wide network, the narrow layer's output channel that each of its
    output channels copies: the narrow layer's own channels first, in order, then the added ones,
    taken in turn from a seeded shuffle of them (shuffled again once all are used), so that no
    channel is copied twice while another is not copied at all."""
    narrow, wide = POLICY_SHAPES[source_name], POLICY_SHAPES[target_name]
    if len(narrow) != len(wide) or any(a[0] != b[0] for a, b in zip(narrow, wide)):
        raise ValueError(f"{target_name} does not have the layers of {source_name}")
    if narrow[0][1] != wide[0][1] or narrow[-1][2] != wide[-1][2]:
        raise ValueError(f"{target_name} does not read and write the planes of {source_name}")
    rng = np.random.default_rng([seed, 0])
    sources = []
    for (_, _, n), (_, _, m) in zip(narrow, wide):
        if m < n:
            raise ValueError(f"{target_name} is narrower than {source_name}")
        added = []
        while len(added) < m - n:
            added.extend(rng.permutation(n))
        sources.append(np.concatenate([np.arange(n), np.array(added[: m - n], np.int64)]))
    return sources


def widen(source, target_name="policy_opencl", noise=NOISE, seed=SEED):
    """The network `target_name` computing what `source` computes (exactly when noise is 0, up to
    the order of the sums), in the source's precision. With noise, each added channel's incoming
    weights get Gaussian noise of standard deviation noise times that of its layer's weights."""
    sources = channel_sources(source.name, target_name, seed)
    dtype = source.layers[0].weight.dtype
    target = PolicyNet(target_name).to(dtype)
    rng = np.random.default_rng([seed, 1])
    inputs = np.arange(source.layers[0].in_channels)
    with torch.no_grad():
        for narrow, wide, outputs in zip(source.layers, target.layers, sources):
            copies = np.bincount(inputs, minlength=narrow.in_channels)
            share = torch.from_numpy(1.0 / copies[inputs]).to(dtype).reshape(1, -1, 1, 1)
            rows, columns = torch.from_numpy(outputs), torch.from_numpy(inputs)
            wide.weight.copy_(narrow.weight[rows][:, columns] * share)
            wide.bias.copy_(narrow.bias[rows])
            added = wide.weight[narrow.out_channels:]
            if noise > 0 and added.numel() > 0:
                scale = noise * float(narrow.weight.double().std())
                added += torch.from_numpy(rng.normal(0.0, scale, added.shape)).to(dtype)
            inputs = outputs
    return target


def positions_seen(source_path):
    """The positions the exported network was trained on, from the check file beside it (0 if
    there is none)."""
    path = pathlib.Path(source_path)
    check = path.with_name(f"{path.stem}_check.txt")
    if not check.exists():
        return 0
    for line in check.read_text().splitlines():
        key, _, value = line.partition(" ")
        if key == "positions_seen":
            return int(value)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True, help="exported narrow network, <name>.bin")
    parser.add_argument("--target", default="policy_opencl", choices=sorted(POLICY_SHAPES))
    parser.add_argument("--out", required=True,
                        help="checkpoint to write: <checkpoints>/<target>.pt for the trainer to resume from")
    parser.add_argument("--noise", type=float, default=NOISE)
    parser.add_argument("--seed", type=int, default=SEED)
    parser.add_argument("--positions", type=int,
                        help="positions seen to record [those of the source's check file, else 0]")
    args = parser.parse_args()

    out = pathlib.Path(args.out)
    if out.suffix != ".pt":
        raise SystemExit(f"{args.out}: a checkpoint's name ends in .pt")
    name = pathlib.Path(args.source).stem
    if name not in POLICY_SHAPES:
        raise SystemExit(f"{args.source}: not a policy network ({', '.join(sorted(POLICY_SHAPES))})")
    source = load_exported(args.source, name)
    net = widen(source, args.target, args.noise, args.seed)
    seen = positions_seen(args.source) if args.positions is None else args.positions
    save(out.parent, out.stem, {"model": net.state_dict(), "positions": seen, "seconds": 0.0})
    print(f"{args.target} from {name}: noise {args.noise:g}, seed {args.seed}, "
          f"{seen} positions seen, written to {out}")


if __name__ == "__main__":
    main()
