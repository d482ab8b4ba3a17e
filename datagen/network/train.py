"""Trains one of the engine's networks on the records gathered by nettune, for a set time,
resuming from its checkpoint and writing a new one every few minutes, so that a training
longer than one working session goes on where the last one stopped.

Policy networks learn the move played (cross-entropy of the 361 outputs, temperature 1); the
value network learns the game's result from the side to move's view (squared error of its
win chance (tanh(v) + 1) / 2). Every position is shown under one of the eight symmetries,
drawn at random. The held-out figures (top-1 move prediction, the value network's squared error
after move 30) are measured on the held-out records at every checkpoint and appended to
<checkpoints>/<network>_curve.csv."""

import argparse
import pathlib
import queue
import sys
import threading
import time

import numpy as np
import torch
import torch.nn.functional as F

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from checkpoints import checkpoint_path, load_latest, save  # noqa: E402
from models import make_network  # noqa: E402
from records import RecordSet  # noqa: E402
import symmetry  # noqa: E402

HELD_OUT_POSITIONS = 16384
VALUE_HELD_OUT_FROM_MOVE = 30


def record_files(records, kind, held_out):
    root = pathlib.Path(records)
    if held_out:
        return [str(p) for p in sorted(root.glob(f"held-out/nettune_{kind}_test.bin"))]
    return [str(p) for p in sorted(root.glob(f"*/nettune_{kind}.bin")) if p.parent.name != "held-out"]


def learning_rate(base, positions):
    """Steps down by a factor of 3 after every four million positions seen."""
    return base / (3 ** (positions // 4_000_000))


class Batches:
    """Random batches of records under random symmetries, as tensors ready for the network."""

    def __init__(self, data, value, rng):
        self.data = data
        self.value = value
        self.rng = rng
        self.table = torch.from_numpy(symmetry.TABLE)
        self.inverse_table = torch.from_numpy(symmetry.TABLE[symmetry.INVERSE])

    def tensors(self, rows, ks):
        planes, fields = self.data.read(rows)
        planes = torch.from_numpy(planes)
        ks = torch.from_numpy(ks)
        index = self.table[ks].unsqueeze(1).expand(-1, 32, -1)
        x = torch.gather(planes, 2, index.long()).float().reshape(-1, 32, 19, 19)
        if self.value:
            target = torch.from_numpy(fields[:, 1].astype(np.float32))
            return x, target, fields[:, 0]
        moves = torch.from_numpy(fields[:, 0].astype(np.int64))
        target = torch.gather(self.inverse_table[ks], 1, moves.unsqueeze(1)).squeeze(1)
        return x, target, None

    def random(self, size):
        rows = self.rng.integers(0, self.data.count, size)
        ks = self.rng.integers(0, 8, size)
        return self.tensors(rows, ks)


class Prefetcher:
    """Reads the next batches on a thread of its own while the network trains on the current
    one: the records are read from disk at random places, which would otherwise stall every step."""

    def __init__(self, batches, size, depth=6):
        self.queue = queue.Queue(maxsize=depth)
        self.batches = batches
        self.size = size
        # The generator is shared with the checkpoints, so only this thread draws from it.
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            self.queue.put(self.batches.random(self.size))

    def next(self):
        return self.queue.get()


def loss_of(net, x, target, value):
    out = net(x).float()
    if value:
        chance = (torch.tanh(out) + 1) * 0.5
        return F.mse_loss(chance, target), chance
    return F.cross_entropy(out, target), out


def held_out_figure(net, batches, value, autocast):
    """Top-1 prediction rate (policy) or squared error after move 30 (value), over a fixed set
    of held-out positions under the identity symmetry."""
    rng = np.random.default_rng(12345)
    data = batches.data
    rows = np.sort(rng.choice(data.count, min(HELD_OUT_POSITIONS, data.count), replace=False))
    if value:
        _, fields = data.read(rows)
        rows = rows[fields[:, 0] >= VALUE_HELD_OUT_FROM_MOVE]
    net.eval()
    hits, squared, count = 0, 0.0, 0
    with torch.no_grad(), torch.autocast("cpu", dtype=torch.bfloat16, enabled=autocast):
        for start in range(0, len(rows), 512):
            chunk = rows[start:start + 512]
            x, target, _ = batches.tensors(chunk, np.zeros(len(chunk), np.int64))
            _, out = loss_of(net, x, target, value)
            if value:
                squared += float(((out.float() - target) ** 2).sum())
            else:
                hits += int((out.argmax(1) == target).sum())
            count += len(chunk)
    net.train()
    return (squared if value else hits) / max(count, 1), count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--network", required=True, choices=["policy_blas", "policy_opencl", "value"])
    parser.add_argument("--records", required=True)
    parser.add_argument("--checkpoints", required=True)
    parser.add_argument("--seconds", type=float, required=True, help="training time of this run")
    parser.add_argument("--threads", type=int, default=6)
    parser.add_argument("--batch", type=int, default=256)
    parser.add_argument("--lr", type=float, help="base learning rate [1e-3; value network 3e-4]")
    parser.add_argument("--checkpoint-seconds", type=float, default=300)
    parser.add_argument("--precision", choices=["bf16", "fp32"], default="bf16")
    args = parser.parse_args()

    torch.set_num_threads(args.threads)
    value = args.network == "value"
    if args.lr is None:
        # At 1e-3 the value network's activations grew about twice a layer within 150k positions,
        # until its last convolution sat deep in ELU's flat part and the output was a constant.
        args.lr = 3e-4 if value else 1e-3
    kind = "value" if value else "policy"
    training = RecordSet(record_files(args.records, kind, False))
    held_out = RecordSet(record_files(args.records, kind, True))
    if training.count == 0 or held_out.count == 0:
        raise SystemExit(f"no {kind} records under {args.records}")

    torch.manual_seed(1)
    net = make_network(args.network)
    optimizer = torch.optim.Adam(net.parameters(), lr=args.lr)
    state = load_latest(args.checkpoints, args.network)
    positions, seconds_before, rng = 0, 0.0, np.random.default_rng(1)
    if state is not None:
        net.load_state_dict(state["model"])
        optimizer.load_state_dict(state["optimizer"])
        positions = state["positions"]
        seconds_before = state["seconds"]
        rng.bit_generator.state = state["rng"]
        print(f"{args.network}: resuming after {positions} positions, {seconds_before:.0f} s", flush=True)
    autocast = args.precision == "bf16"
    batches = Batches(training, value, rng)
    held_out_batches = Batches(held_out, value, rng)
    curve = pathlib.Path(args.checkpoints) / f"{args.network}_curve.csv"
    if not curve.exists():
        curve.parent.mkdir(parents=True, exist_ok=True)
        curve.write_text("positions,training_seconds,training_loss,held_out,held_out_positions\n")
    print(f"{args.network}: {training.count} training and {held_out.count} held-out records, "
          f"{args.threads} threads, batch {args.batch}, {args.precision}", flush=True)

    prefetcher = Prefetcher(batches, args.batch)
    start = time.time()
    last_checkpoint = start
    losses = []
    window_start, window_positions = start, 0

    def checkpoint():
        figure, count = held_out_figure(net, held_out_batches, value, autocast)
        elapsed = seconds_before + time.time() - start
        mean_loss = float(np.mean(losses)) if losses else float("nan")
        with open(curve, "a") as f:
            f.write(f"{positions},{elapsed:.0f},{mean_loss:.5f},{figure:.5f},{count}\n")
        save(args.checkpoints, args.network, {
            "model": net.state_dict(), "optimizer": optimizer.state_dict(), "positions": positions,
            "seconds": elapsed, "rng": rng.bit_generator.state})
        name = "held-out squared error" if value else "held-out top-1"
        print(f"{args.network}: {positions} positions, {elapsed:.0f} s, training loss {mean_loss:.4f}, "
              f"{name} {figure:.4f} on {count}", flush=True)
        losses.clear()

    while time.time() - start < args.seconds:
        for group in optimizer.param_groups:
            group["lr"] = learning_rate(args.lr, positions)
        x, target, _ = prefetcher.next()
        with torch.autocast("cpu", dtype=torch.bfloat16, enabled=autocast):
            loss, out = loss_of(net, x, target, value)
        optimizer.zero_grad(set_to_none=True)
        loss.backward()
        optimizer.step()
        positions += args.batch
        window_positions += args.batch
        losses.append(float(loss))
        now = time.time()
        if now - window_start >= 60:
            # The spread of the win chances over a batch: a value network whose output no longer
            # depends on its input shows 0 here long before its loss says anything.
            spread = f", spread {float(out.detach().float().std()):.4f}" if value else ""
            print(f"{args.network}: {window_positions / (now - window_start):.0f} positions/s, "
                  f"loss {np.mean(losses[-50:]):.4f}{spread}", flush=True)
            window_start, window_positions = now, 0
        if now - last_checkpoint >= args.checkpoint_seconds:
            checkpoint()
            last_checkpoint = time.time()
    checkpoint()
    print(f"{args.network}: checkpoint {checkpoint_path(args.checkpoints, args.network)}", flush=True)


if __name__ == "__main__":
    main()
