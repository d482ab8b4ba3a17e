"""Trains one of the engine's networks on the records gathered by nettune, for a set time,
resuming from its checkpoint and writing a new one every few minutes, so that a training
longer than one working session goes on where the last one stopped.

Policy networks learn the move played (cross-entropy of the 361 outputs, temperature 1). The
value network trains in its normalised, three-headed form (models.TrainingValueNet): its win
chance (tanh(v) + 1) / 2 = sigmoid(2v) learns the game's result from the side to move's view by
cross-entropy, its move head the move played, weighted by --move-weight, and its ownership head,
where the records carry it, who owns each point at the end of the game, weighted by
--ownership-weight. Every position is shown under one of the eight symmetries, drawn at random.
The held-out figures (top-1 move prediction; for the value network the squared error of the win
chance and how often it names the winner after move 30, overall and by band of moves played, and
the ownership head's mean cross-entropy per point) are measured on the held-out records at every
checkpoint and appended to <checkpoints>/<network>_curve.csv."""

import argparse
import contextlib
import ctypes
import gc
import math
import multiprocessing
import os
import pathlib
import queue
import signal
import sys
import tempfile
import threading
import time

import numpy as np
import torch
import torch.nn.functional as F

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from checkpoints import checkpoint_path, load_latest, save  # noqa: E402
from models import (is_normalised_policy_state, load_training_state, make_training_network,  # noqa: E402
                    optimizer_state_with)
from processes import LocalGroup, ProcessGroup, cores_of, threads_of  # noqa: E402
from records import RecordSet, fits_in_memory  # noqa: E402
import symmetry  # noqa: E402

HELD_OUT_POSITIONS = 16384
VALUE_HELD_OUT_FROM_MOVE = 30
# Bands of moves played before the position, [first, last): the value network's figures by band.
VALUE_BANDS = [(30, 80), (80, 150), (150, 10**9)]
# Cosine and campaign decays end at this fraction of the base rate.
DECAY_FLOOR = 0.05
# Positions over which a campaign's rate rises to its base.
DEFAULT_CAMPAIGN_WARMUP = 200_000
# Training batches whose statistics become the normalisations' at every checkpoint.
RECALIBRATION_BATCHES = 64
# Steps between collections of Python's garbage, taken by all the processes at once.
GC_STEPS = 100
# prctl's option that signals a process when its parent ends.
PR_SET_PDEATHSIG = 1
# mallopt's options: the size from which blocks are mapped afresh, and the free space at the
# top of the heap that is kept rather than given back to the system.
M_TRIM_THRESHOLD, M_MMAP_THRESHOLD = -1, -3


def record_files(records, kind, held_out):
    root = pathlib.Path(records)
    if held_out:
        return [str(p) for p in sorted(root.glob(f"held-out/nettune_{kind}_test.bin"))]
    return [str(p) for p in sorted(root.glob(f"*/nettune_{kind}.bin")) if p.parent.name != "held-out"]


def learning_rate(base, schedule, positions, steps, warmup_steps, run_fraction, plan=None):
    """A linear warm-up over the run's first steps (the optimiser's state is rebuilt there when a
    run starts from weights alone), then either steps down by a factor of 3 after every four
    million positions seen ("steps"), a cosine decay over the run's time to DECAY_FLOOR of the
    base ("cosine"): a run planned by the clock ends at a low rate whenever it stops, or the
    campaign's plan (campaign_rate) at the positions seen ("campaign")."""
    warm = min(1.0, (steps + 1) / warmup_steps) if warmup_steps > 0 else 1.0
    if schedule == "campaign":
        return warm * campaign_rate(plan, positions)
    if schedule == "cosine":
        f = min(max(run_fraction, 0.0), 1.0)
        return base * warm * (DECAY_FLOOR + (1 - DECAY_FLOOR) * 0.5 * (1 + math.cos(math.pi * f)))
    return base * warm / (3 ** (positions // 4_000_000))


def campaign_rate(plan, positions):
    """The rate of a campaign of several runs after `positions` seen in all: a linear rise over
    the plan's first `warmup` positions from its `start` to its `base`, then a linear decay to
    DECAY_FLOOR of the base at `start + total`, and that floor after. It depends on the positions
    alone, so that runs stopped and resumed anywhere take the rates of one run, and the rate rises
    once in the campaign rather than at every run."""
    done = positions - plan["start"]
    if done < plan["warmup"]:
        return plan["base"] * max(done, 0) / plan["warmup"]
    f = min((done - plan["warmup"]) / max(plan["total"] - plan["warmup"], 1), 1.0)
    return plan["base"] * (1 - (1 - DECAY_FLOOR) * f)


def campaign_plan(stored, args, positions):
    """The campaign's plan: the one the checkpoint carries, which no later run may change, or
    one begun at `positions` from the command line."""
    asked = {"base": args.lr, "total": args.campaign_positions, "warmup": args.campaign_warmup}
    if stored is not None:
        changed = [k for k, v in asked.items() if v is not None and v != stored[k]]
        if changed:
            raise SystemExit(f"the campaign's plan was fixed at its start ({stored}); "
                             f"{', '.join(changed)} cannot change")
        return stored
    if args.schedule != "campaign":
        return None
    if args.campaign_positions is None:
        raise SystemExit("a campaign begins with --campaign-positions, the positions it plans to train")
    plan = {"start": positions, "base": args.lr if args.lr is not None else 1e-3,
            "total": args.campaign_positions,
            "warmup": args.campaign_warmup if args.campaign_warmup is not None else DEFAULT_CAMPAIGN_WARMUP}
    if not 0 < plan["warmup"] < plan["total"]:
        raise SystemExit(f"a campaign's warm-up ({plan['warmup']}) lies inside its positions ({plan['total']})")
    return plan


class Batches:
    """Random batches of records under random symmetries, as tensors ready for the network."""

    def __init__(self, data, value, rng):
        self.data = data
        self.value = value
        self.rng = rng
        self.table = torch.from_numpy(symmetry.TABLE)
        self.inverse_table = torch.from_numpy(symmetry.TABLE[symmetry.INVERSE])

    def tensors(self, rows, ks):
        """Inputs, target, and for value records the move played in network order (or None where
        the records lack it), the moves played before each position and the final ownership in
        network order as shares of 1 (or None where the records lack it)."""
        planes, fields, owned = self.data.read_with_ownership(rows)
        planes = torch.from_numpy(planes)
        ks = torch.from_numpy(ks)
        index = self.table[ks].long()
        x = torch.gather(planes, 2, index.unsqueeze(1).expand(-1, 32, -1)).float().reshape(-1, 32, 19, 19)
        # A network point reads the board point its planes came from, so the ownership turns
        # through the same table as the planes (the move, a board point, through the inverse).
        ownership = None
        if owned is not None:
            ownership = torch.gather(torch.from_numpy(owned), 1, index).float() / 255
        move_column = 2 if self.value else 0
        moves = None
        if fields.shape[1] > move_column:
            played = torch.from_numpy(fields[:, move_column].astype(np.int64))
            moves = torch.gather(self.inverse_table[ks], 1, played.unsqueeze(1)).squeeze(1)
        if self.value:
            target = torch.from_numpy(fields[:, 1].astype(np.float32))
            return x, target, moves, fields[:, 0], ownership
        return x, moves, None, None, None

    def random(self, size):
        rows = self.rng.integers(0, self.data.count, size)
        ks = self.rng.integers(0, 8, size)
        return self.tensors(rows, ks)


class Prefetcher:
    """Reads the next batches on a thread of its own while the network trains on the current
    one: gathering records from random places (on the disk, when they are mapped) and turning
    them would otherwise stall every step."""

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


def loss_of(net, x, target, moves, value, move_weight, ownership=None, ownership_weight=0.0):
    """The loss to train on, and the outputs: the win chances (value), the move logits and the
    ownership logits; or the move logits (policy). The ownership head's loss, the mean
    cross-entropy of its 361 points against the soft target, counts only for records that carry
    the ownership."""
    if not value:
        out = net(x).float()
        return F.cross_entropy(out, target), out
    out, move_logits, ownership_logits = net(x)
    out = out.float()
    loss = F.binary_cross_entropy_with_logits(2 * out, target)
    if moves is not None and move_weight > 0:
        loss = loss + move_weight * F.cross_entropy(move_logits.float(), moves)
    if ownership is not None and ownership_weight > 0:
        loss = loss + ownership_weight * F.binary_cross_entropy_with_logits(ownership_logits.float(), ownership)
    return loss, torch.sigmoid(2 * out), move_logits, ownership_logits


def value_figures(chance, target, moved, move_logits=None, moves=None, ownership_bce=None):
    """Squared error and winner named (a chance of exactly one half counts half), after move 30
    and by band, the move head's top-1 where the records hold the move, and the ownership head's
    mean cross-entropy per point (ownership_bce, one figure per position) where they hold the
    ownership."""
    chance, target = np.asarray(chance, np.float64), np.asarray(target, np.float64)
    moved = np.asarray(moved)
    named = np.where(chance == 0.5, 0.5, ((chance > 0.5) == (target > 0.5)).astype(np.float64))
    squared = (chance - target) ** 2
    figures = {}
    for name, (first, last) in [("all", (VALUE_HELD_OUT_FROM_MOVE, 10**9))] + [
            (f"{a}_{b - 1}" if b < 10**9 else f"{a}_", (a, b)) for a, b in VALUE_BANDS]:
        pick = (moved >= first) & (moved < last)
        count = int(pick.sum())
        figures[f"mse_{name}"] = float(squared[pick].mean()) if count else float("nan")
        figures[f"winner_{name}"] = float(named[pick].mean()) if count else float("nan")
        figures[f"count_{name}"] = count
    if move_logits is not None and moves is not None:
        figures["move_top1"] = float((np.asarray(move_logits).argmax(1) == np.asarray(moves)).mean())
    if ownership_bce is not None:
        figures["ownership_bce"] = float(np.mean(ownership_bce))
    return figures


def recalibrate(net, batches, count, size, autocast):
    """Replaces the normalisations' running statistics by those of the current weights over
    `count` training batches. The running averages trail weights that move every step: at 263k
    positions they made the held-out squared error 0.2716 where the same weights with their own
    statistics gave 0.2418. The exported network folds in these statistics."""
    norms = [m for m in net.modules() if isinstance(m, torch.nn.modules.batchnorm._BatchNorm)]
    if not norms:
        return
    momenta = [m.momentum for m in norms]
    for m in norms:
        m.reset_running_stats()
        m.momentum = None  # a plain average over the batches
    net.train()
    with torch.no_grad(), torch.autocast("cpu", dtype=torch.bfloat16, enabled=autocast):
        for _ in range(count):
            net(batches.random(size)[0])
    for m, momentum in zip(norms, momenta):
        m.momentum = momentum


def held_out_figure(net, batches, value, autocast):
    """Top-1 prediction rate (policy) or squared error after move 30 (value), over a fixed set
    of held-out positions under the identity symmetry; for the value network also its other
    figures (value_figures)."""
    rng = np.random.default_rng(12345)
    data = batches.data
    rows = np.sort(rng.choice(data.count, min(HELD_OUT_POSITIONS, data.count), replace=False))
    if value:
        _, fields = data.read(rows)
        rows = rows[fields[:, 0] >= VALUE_HELD_OUT_FROM_MOVE]
    net.eval()
    hits, count = 0, 0
    chances, targets, moved, logits, moves, ownership_bce = [], [], [], [], [], []
    with torch.no_grad(), torch.autocast("cpu", dtype=torch.bfloat16, enabled=autocast):
        for start in range(0, len(rows), 512):
            chunk = rows[start:start + 512]
            x, target, played, before, ownership = batches.tensors(chunk, np.zeros(len(chunk), np.int64))
            outputs = loss_of(net, x, target, played, value, 0.0)
            if value:
                chances.append(outputs[1].float().numpy())
                targets.append(target.numpy())
                moved.append(before)
                if played is not None:
                    logits.append(outputs[2].float().numpy())
                    moves.append(played.numpy())
                if ownership is not None:
                    ownership_bce.append(F.binary_cross_entropy_with_logits(
                        outputs[3].float(), ownership, reduction="none").mean(1).numpy())
            else:
                hits += int((outputs[1].argmax(1) == target).sum())
            count += len(chunk)
    net.train()
    if not value:
        return hits / max(count, 1), count, {}
    figures = value_figures(np.concatenate(chances), np.concatenate(targets), np.concatenate(moved),
                            np.concatenate(logits) if logits else None,
                            np.concatenate(moves) if moves else None,
                            np.concatenate(ownership_bce) if ownership_bce else None)
    return figures["mse_all"], count, figures


CURVE_COLUMNS = ["positions", "training_seconds", "training_loss", "held_out", "held_out_positions",
                 "learning_rate"]
VALUE_CURVE_COLUMNS = ["winner_all", "mse_30_79", "winner_30_79", "mse_80_149", "winner_80_149",
                       "mse_150_", "winner_150_", "move_top1", "ownership_bce"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--network", required=True, choices=["policy_blas", "policy_opencl", "value"])
    parser.add_argument("--records", required=True)
    parser.add_argument("--checkpoints", required=True)
    parser.add_argument("--seconds", type=float, required=True, help="training time of this run")
    parser.add_argument("--threads", type=int, default=6, help="threads in all, shared among the processes")
    parser.add_argument("--processes", type=int, default=1,
                        help="training processes (processes.py), each with its share of the threads and of "
                             "every batch")
    parser.add_argument("--batch", type=int, default=256)
    parser.add_argument("--lr", type=float, help="base learning rate [1e-3]")
    parser.add_argument("--schedule", choices=["steps", "cosine", "campaign"],
                        help="learning-rate plan [the campaign's if the checkpoint carries one; otherwise "
                             "value: cosine over the run, policy: steps]")
    parser.add_argument("--warmup-steps", type=int, default=500,
                        help="steps of a run's warm-up; in a campaign only where the optimiser's state is rebuilt")
    parser.add_argument("--campaign-positions", type=int,
                        help="positions a campaign begun by this run plans to train in all its runs")
    parser.add_argument("--campaign-warmup", type=int,
                        help=f"positions of a campaign's warm-up [{DEFAULT_CAMPAIGN_WARMUP}]")
    parser.add_argument("--move-weight", type=float, default=0.25,
                        help="weight of the value network's move head in its loss (0: not trained)")
    parser.add_argument("--ownership-weight", type=float, default=1.0,
                        help="weight of the value network's ownership head in its loss (0: not trained; "
                             "records without the ownership never train it)")
    parser.add_argument("--checkpoint-seconds", type=float, default=300)
    parser.add_argument("--precision", choices=["bf16", "fp32"], default="bf16")
    parser.add_argument("--form", choices=["normalised", "plain"], default="normalised",
                        help="a policy network's training form: normalised, exported folded, or as it runs")
    args = parser.parse_args()
    if args.processes < 1 or args.threads < args.processes or args.batch % args.processes:
        raise SystemExit(f"{args.processes} processes need at least as many threads ({args.threads}) "
                         f"and a batch they divide ({args.batch})")

    # The passes' tensors of a few megabytes were mapped and given back at every step: thousands
    # of page faults a step in each process, at moments of their own. The heap keeps them.
    libc = ctypes.CDLL("libc.so.6")
    libc.mallopt(M_MMAP_THRESHOLD, 32 << 20)
    libc.mallopt(M_TRIM_THRESHOLD, 1 << 30)
    value = args.network == "value"
    kind = "value" if value else "policy"
    training_files, held_out_files = record_files(args.records, kind, False), record_files(args.records, kind, True)
    in_memory = fits_in_memory(training_files + held_out_files)
    training = RecordSet(training_files, in_memory)
    held_out = RecordSet(held_out_files, in_memory)
    if training.count == 0 or held_out.count == 0:
        raise SystemExit(f"no {kind} records under {args.records}")
    if args.processes == 1:
        train(args, training, held_out, in_memory, LocalGroup())
        return

    # The others are forked before this process has run any of torch's threads, and read the
    # records it holds without copying them.
    # The gradients go through a file in this folder at every step: in memory where it can be.
    shared_memory = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=shared_memory) as folder:
        init_file = pathlib.Path(folder) / "group"
        fork = multiprocessing.get_context("fork")
        others = [fork.Process(target=train_in_group, daemon=True,
                               args=(args, training, held_out, in_memory, rank, init_file, os.getpid()))
                  for rank in range(1, args.processes)]
        for process in others:
            process.start()
        train(args, training, held_out, in_memory, ProcessGroup(0, args.processes, init_file))
        for process in others:
            process.join()
    failed = [p.exitcode for p in others if p.exitcode != 0]
    if failed:
        raise SystemExit(f"{len(failed)} of the training processes failed")


def train_in_group(args, training, held_out, in_memory, rank, init_file, parent):
    # Dies with the first process however that ends: an orphan would keep the records' memory
    # while it waited out the group's time limit.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    if os.getppid() != parent:
        return
    train(args, training, held_out, in_memory, ProcessGroup(rank, args.processes, init_file))


def train(args, training, held_out, in_memory, group):
    """The run of one training process; rank 0 alone measures, reports and writes checkpoints."""
    lead = group.rank == 0
    own_threads = threads_of(group.rank, args.threads, group.size)
    all_cores = os.sched_getaffinity(0)
    own_cores = cores_of(group.rank, args.threads, group.size, all_cores)
    # Threads started later (the prefetcher's, the exchange's) take the process's cores.
    os.sched_setaffinity(0, own_cores)
    torch.set_num_threads(own_threads)

    @contextlib.contextmanager
    def every_thread():
        # What the first process does alone (the others wait on it) runs on the threads and
        # cores of all.
        os.sched_setaffinity(0, all_cores)
        torch.set_num_threads(args.threads)
        try:
            yield
        finally:
            torch.set_num_threads(own_threads)
            os.sched_setaffinity(0, own_cores)
    value = args.network == "value"
    torch.manual_seed(1)
    state = load_latest(args.checkpoints, args.network)
    if not value and args.form == "plain" and state is not None and is_normalised_policy_state(state["model"]):
        raise SystemExit(f"{args.network}: the checkpoint is of the normalised form, not the plain one")
    net = make_training_network(args.network, args.form == "normalised")
    optimizer = torch.optim.Adam(net.parameters(), lr=1e-3)  # every step sets its rate
    positions, seconds_before, rng = 0, 0.0, np.random.default_rng(1)
    fresh = []
    optimizer_resumed = False
    if state is not None:
        fresh = load_training_state(net, state["model"])
        if "optimizer" in state:
            optimizer.load_state_dict(optimizer_state_with(state["optimizer"], net, fresh))
            optimizer_resumed = True
        positions = state["positions"]
        seconds_before = state["seconds"]
        if "rng" in state:
            rng.bit_generator.state = state["rng"]
        if lead:
            print(f"{args.network}: resuming after {positions} positions, {seconds_before:.0f} s", flush=True)
    plan = campaign_plan(state.get("campaign") if state is not None else None, args, positions)
    if args.schedule is None:
        args.schedule = "campaign" if plan is not None else "cosine" if value else "steps"
    if args.lr is None:
        args.lr = plan["base"] if plan is not None else 1e-3
    # A campaign's plan warms the rate up once; a run warms it again only for a rebuilt optimiser.
    warmup_steps = 0 if args.schedule == "campaign" and optimizer_resumed else args.warmup_steps
    if not lead:
        # Each process draws batches of its own, and other ones after every resumption.
        rng = np.random.default_rng([1, group.rank, positions])
    autocast = args.precision == "bf16"
    batches = Batches(training, value, rng)
    held_out_batches = Batches(held_out, value, rng)
    # Its own generator: only the training batches (read by the prefetcher's thread, where there
    # is one) draw from the training one.
    recalibration_batches = Batches(training, value, np.random.default_rng(2))
    if fresh and not value and lead:
        # Only a plain policy network's normalisations load fresh: it goes on in the normalised
        # form computing what it did (the other processes take its statistics below).
        with every_thread():
            net.pass_through(recalibration_batches.random(args.batch)[0] for _ in range(RECALIBRATION_BATCHES))
        print(f"{args.network}: the plain network's weights continue in the normalised form", flush=True)
    group.share(net)
    curve = pathlib.Path(args.checkpoints) / f"{args.network}_curve.csv"
    columns = CURVE_COLUMNS + (VALUE_CURVE_COLUMNS if value else [])
    if lead and not curve.exists():
        curve.parent.mkdir(parents=True, exist_ok=True)
        curve.write_text(",".join(columns) + "\n")
    elif lead:
        # A curve begun before a column was added keeps the columns of its header.
        columns = curve.read_text().split("\n", 1)[0].split(",")
    if lead:
        print(f"{args.network}: {training.count} training and {held_out.count} held-out records, "
              f"{args.threads} threads" + (f" in {group.size} processes" if group.size > 1 else "")
              + f", batch {args.batch}, {args.precision}, learning rate {args.lr:g} "
              f"({args.schedule}" + (f" from {plan['start']} to {plan['start'] + plan['total']} positions, "
                                     f"warm-up {plan['warmup']} positions" if args.schedule == "campaign" else "")
              + f", warm-up {warmup_steps} steps), records "
              f"{'in memory' if in_memory else 'mapped'}"
              + (f", move weight {args.move_weight:g}, ownership weight {args.ownership_weight:g}"
                 + ("" if training.has_ownership else " (the records carry no ownership)") if value else ""),
              flush=True)

    # Records in memory are read in a few milliseconds; a thread of its own for them took time
    # from the passes at moments that differed between the processes, and every step waits for
    # the slowest.
    share = args.batch // group.size
    next_batch = Prefetcher(batches, share).next if not in_memory else lambda: batches.random(share)
    params = list(net.parameters())
    start = time.time()
    last_checkpoint = start
    losses = []
    window_start, window_positions = start, 0
    steps = 0
    rate = args.lr

    def checkpoint():
        recalibrate(net, recalibration_batches, RECALIBRATION_BATCHES, args.batch, autocast)
        figure, count, figures = held_out_figure(net, held_out_batches, value, autocast)
        elapsed = seconds_before + time.time() - start
        mean_loss = float(np.mean(losses)) if losses else float("nan")
        row = {"positions": positions, "training_seconds": f"{elapsed:.0f}", "training_loss": f"{mean_loss:.5f}",
               "held_out": f"{figure:.5f}", "held_out_positions": count, "learning_rate": f"{rate:.3g}"}
        row.update({k: f"{v:.5f}" for k, v in figures.items() if isinstance(v, float)})
        with open(curve, "a") as f:
            f.write(",".join(str(row.get(c, "")) for c in columns) + "\n")
        save(args.checkpoints, args.network, {
            "model": net.state_dict(), "optimizer": optimizer.state_dict(), "positions": positions,
            "seconds": elapsed, "rng": rng.bit_generator.state, **({"campaign": plan} if plan else {})})
        if value:
            bands = ", ".join(f"{band} {figures['mse_' + band]:.4f}/{100 * figures['winner_' + band]:.1f}%"
                              for band in ("30_79", "80_149", "150_"))
            move = f", move head top-1 {100 * figures['move_top1']:.1f}%" if "move_top1" in figures else ""
            owned = f", ownership head {figures['ownership_bce']:.4f}" if "ownership_bce" in figures else ""
            detail = f" ({100 * figures['winner_all']:.1f}% winner named; by band {bands}{move}{owned})"
        else:
            detail = ""
        name = "held-out squared error" if value else "held-out top-1"
        print(f"{args.network}: {positions} positions, {elapsed:.0f} s, training loss {mean_loss:.4f}, "
              f"{name} {figure:.4f} on {count}{detail}", flush=True)
        losses.clear()

    def shared_checkpoint():
        spread = group.weights_spread(net)
        if lead:
            if spread != 0:
                print(f"{args.network}: the processes' weights had drifted apart ({spread:.3g})", flush=True)
            with every_thread():
                checkpoint()
        # The recalibrated statistics, and the weights should they have drifted.
        group.share(net)

    # Where a step's time goes, over the report's minute: waiting for the batch, the forward and
    # backward passes, the exchange of gradients (with the wait for the slowest process), the update;
    # and each process's passes, since every step waits for the slowest.
    parts, process_passes, slowest_passes = np.zeros(4), np.zeros(group.size), 0.0
    # The collector would pause each process at steps of its own; all of them collect at the
    # same steps instead.
    gc.collect()
    gc.disable()
    while True:
        marks = [time.perf_counter()]
        x, target, moves, _, ownership = next_batch()
        marks.append(time.perf_counter())
        with torch.autocast("cpu", dtype=torch.bfloat16, enabled=autocast):
            loss, out, *_ = loss_of(net, x, target, moves, value, args.move_weight, ownership,
                                    args.ownership_weight)
        optimizer.zero_grad(set_to_none=True)
        loss.backward()
        marks.append(time.perf_counter())
        # Rank 0's clock decides the rate, the checkpoints and the end for all the processes.
        now = time.time()
        own_passes = np.zeros(group.size)
        own_passes[group.rank] = marks[2] - marks[1]
        loss_sum, fraction, due, *passes = group.average(params, [
            float(loss), (now - start) / args.seconds if lead else 0.0,
            float(now - last_checkpoint >= args.checkpoint_seconds) if lead else 0.0, *own_passes])
        marks.append(time.perf_counter())
        process_passes += passes
        slowest_passes += max(passes)
        rate = learning_rate(args.lr, args.schedule, positions, steps, warmup_steps, fraction, plan)
        for optimizer_group in optimizer.param_groups:
            optimizer_group["lr"] = rate
        optimizer.step()
        marks.append(time.perf_counter())
        parts += np.diff(marks)
        steps += 1
        if steps % GC_STEPS == 0:
            gc.collect()
        positions += args.batch
        window_positions += args.batch
        losses.append(loss_sum / group.size)
        if fraction >= 1:
            break
        if lead and now - window_start >= 60:
            # The spread of the win chances over a batch: a value network whose output no longer
            # depends on its input shows 0 here long before its loss says anything.
            spread = f", spread {float(out.detach().float().std()):.4f}" if value else ""
            window_steps = window_positions // args.batch
            shares = ", ".join(f"{name} {1000 * t / window_steps:.0f}"
                               for name, t in zip(("batch", "passes", "exchange", "update"), parts))
            if group.size > 1:
                shares += (f"; passes of the processes {1000 * process_passes.min() / window_steps:.0f}-"
                           f"{1000 * process_passes.max() / window_steps:.0f}, "
                           f"of the slowest each step {1000 * slowest_passes / window_steps:.0f}")
            print(f"{args.network}: {window_positions / (now - window_start):.0f} positions/s, "
                  f"loss {np.mean(losses[-50:]):.4f}{spread}, learning rate {rate:.3g}; ms a step: {shares}",
                  flush=True)
            window_start, window_positions = now, 0
            parts[:], process_passes[:], slowest_passes = 0, 0, 0.0
        if due:
            shared_checkpoint()
            last_checkpoint = time.time()
    shared_checkpoint()
    if lead:
        print(f"{args.network}: checkpoint {checkpoint_path(args.checkpoints, args.network)}", flush=True)
    group.close()


if __name__ == "__main__":
    main()
