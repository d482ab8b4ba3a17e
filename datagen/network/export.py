"""Exports a trained network for the engine: its weight arrays as little-endian float32 in the
engine's order (network/data/<name>.bin), the check values of those arrays (<name>_check.txt),
and reference outputs of a float64 evaluation of exactly the exported arrays on held-out
positions under all eight symmetries (<name>_reference.bin), which the engine's tests compare
with its own forward passes.

Reference file, little-endian: 8 bytes "VTKNREF1", uint32 entries, uint32 doubles per entry;
then per entry the 1444 bytes of packed planes (as in the record files), int32 symmetry, and the
doubles. Policy networks: the 361 outputs of the last layer (after its ELU, network order), then
the 361 move probabilities by board point (softmax at temperature 0.75, mapped back through the
inverse symmetry). Value network: the output before squashing, then the win chance."""

import argparse
import pathlib
import sys

import numpy as np
import torch

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from checkpoints import load_latest, save  # noqa: E402
from models import (is_normalised_policy_state, load_training_state, make_network, make_training_network,  # noqa: E402
                    network_to_export)
from records import RecordSet  # noqa: E402
import symmetry  # noqa: E402

TEMPERATURE = 0.75
REFERENCE_POSITIONS = 4


def weight_arrays(net):
    return [a.detach().to(torch.float32).numpy().astype("<f4").ravel() for a in net.arrays()]


def reference_positions(name, records):
    """The held-out test records: the first (the empty board of the first game) and a few more
    spread over the file."""
    kind = "value" if name == "value" else "policy"
    files = sorted(pathlib.Path(records).glob(f"held-out/nettune_{kind}_test.bin"))
    data = RecordSet([str(f) for f in files])
    if data.count == 0:
        raise SystemExit(f"no held-out {kind} records under {records}")
    rows = np.linspace(0, data.count - 1, REFERENCE_POSITIONS).astype(np.int64)
    planes, _ = data.read(rows)
    return planes


def evaluate_float64(name, arrays, planes, k):
    """The exported float32 arrays, widened to float64, on one position under symmetry k."""
    net = make_network(name).double()
    with torch.no_grad():
        for target, values in zip(net.arrays(), arrays):
            target.copy_(torch.from_numpy(values.astype(np.float64)).reshape(target.shape))
        x = torch.from_numpy(symmetry.network_input(planes.astype(np.float64), k)).reshape(1, 32, 19, 19)
        out = net(x).reshape(-1).numpy()
    if name == "value":
        return np.array([out[0], (np.tanh(out[0]) + 1) * 0.5])
    z = out / TEMPERATURE
    p = np.exp(z - z.max())
    p /= p.sum()
    by_point = p[symmetry.TABLE[symmetry.INVERSE[k]]]
    return np.concatenate([out, by_point])


def packed(planes):
    bits = np.zeros(1444 * 8, np.uint8)
    bits[: 32 * 361] = planes.reshape(-1)
    return np.packbits(bits, bitorder="little")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--network", required=True, choices=["policy_blas", "policy_opencl", "value"])
    parser.add_argument("--records", required=True, help="folder of the gathered records")
    parser.add_argument("--checkpoints", help="folder of the training checkpoints")
    parser.add_argument("--initial", action="store_true", help="export the untrained starting weights")
    parser.add_argument("--out", required=True)
    parser.add_argument("--stage", help="folder for the checkpoint carried over in the repository")
    args = parser.parse_args()

    torch.manual_seed(1)
    seen, state = 0, None
    if not args.initial:
        state = load_latest(args.checkpoints, args.network)
        if state is None:
            raise SystemExit(f"no checkpoint of {args.network} in {args.checkpoints}")
    # A policy checkpoint is of the form it was trained in.
    net = make_training_network(args.network, state is not None and is_normalised_policy_state(state["model"]))
    if state is not None:
        load_training_state(net, state["model"])
        seen = state["positions"]
    net.eval()
    arrays = weight_arrays(network_to_export(net))
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    weights = np.concatenate(arrays)
    weights.tofile(out / f"{args.network}.bin")

    planes = reference_positions(args.network, args.records)
    entries = [(p, k, evaluate_float64(args.network, arrays, p, k)) for p in planes for k in range(8)]
    with open(out / f"{args.network}_reference.bin", "wb") as f:
        f.write(b"VTKNREF1")
        f.write(np.array([len(entries), len(entries[0][2])], "<u4").tobytes())
        for p, k, values in entries:
            f.write(packed(p).tobytes())
            f.write(np.array([k], "<i4").tobytes())
            f.write(values.astype("<f8").tobytes())
    with open(out / f"{args.network}_check.txt", "w") as f:
        f.write(f"floats {weights.size}\n")
        f.write(f"first_weight {float(arrays[0][0])!r}\n")
        f.write(f"last_bias {float(arrays[-1][-1])!r}\n")
        f.write(f"positions_seen {seen}\n")
    if args.stage and not args.initial:
        # The optimiser's state goes with the weights, so that the next run goes on with Adam's
        # moments rather than a warm-up, and so does a campaign's plan of the learning rate.
        carried = {key: state[key] for key in ("model", "optimizer", "positions", "seconds", "rng", "campaign")
                   if key in state}
        save(args.stage, args.network, carried)
    print(f"{args.network}: {weights.size} floats, first weight {arrays[0][0]:.9g}, "
          f"last bias {arrays[-1][-1]:.9g}, {len(entries)} reference entries, {seen} positions seen")


if __name__ == "__main__":
    main()
