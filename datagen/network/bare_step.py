"""Times the bare training step of a network on random inputs: forward, backward and the
optimiser's update, nothing read from disk. The trainer's positions per second set against this
show what its reading of records and its bookkeeping cost. With --processes, that many processes
step side by side, each with its share of the threads and of the batch, as the trainer's processes
do (their exchange of gradients, a few milliseconds a step, is left out).

    taskset -c 0-5 /usr/bin/python3 datagen/network/bare_step.py --network value --threads 6"""

import argparse
import multiprocessing
import pathlib
import sys
import time

import torch

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from models import POINTS, make_training_network  # noqa: E402
from processes import threads_of  # noqa: E402
from train import loss_of  # noqa: E402

# The trainer's default weight of the value network's move head.
MOVE_WEIGHT = 0.25


def step_time(net, optimizer, batch, autocast, steps, value):
    x = torch.randint(0, 2, (batch, 32, 19, 19)).float()
    target = torch.randint(0, 2, (batch,)).float()
    moves = torch.randint(0, POINTS, (batch,))
    for i in range(steps + 2):
        if i == 2:  # the first steps allocate and pick kernels
            start = time.perf_counter()
        with torch.autocast("cpu", dtype=torch.bfloat16, enabled=autocast):
            if value:
                loss = loss_of(net, x, target, moves, True, MOVE_WEIGHT)[0]
            else:
                loss = loss_of(net, x, moves, None, False, 0.0)[0]
        optimizer.zero_grad(set_to_none=True)
        loss.backward()
        optimizer.step()
    return (time.perf_counter() - start) / steps


def timed_steps(args, form, precision, batch, threads, results):
    torch.set_num_threads(threads)
    torch.manual_seed(1)
    net = make_training_network(args.network, form == "normalised")
    optimizer = torch.optim.Adam(net.parameters(), lr=1e-4)
    results.put(step_time(net, optimizer, batch, precision == "bf16", args.steps, args.network == "value"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--network", required=True, choices=["policy_blas", "policy_opencl", "value"])
    parser.add_argument("--threads", type=int, default=6, help="threads in all")
    parser.add_argument("--processes", type=int, default=1)
    parser.add_argument("--batch", type=int, nargs="+", default=[256], help="positions a step in all")
    parser.add_argument("--precision", choices=["bf16", "fp32"], nargs="+", default=["bf16"])
    parser.add_argument("--form", choices=["normalised", "plain"], nargs="+", default=["normalised"],
                        help="a policy network's training form (models.make_training_network)")
    parser.add_argument("--steps", type=int, default=20)
    args = parser.parse_args()
    forms = ["normalised"] if args.network == "value" else args.form
    # Every measurement in processes of its own, forked before torch has started any threads.
    fork = multiprocessing.get_context("fork")
    for form in forms:
        for precision in args.precision:
            for batch in args.batch:
                results = fork.Queue()
                share = batch // args.processes
                processes = [fork.Process(target=timed_steps, args=(
                    args, form, precision, share,
                    threads_of(rank, args.threads, args.processes), results))
                    for rank in range(args.processes)]
                for p in processes:
                    p.start()
                seconds = [results.get() for _ in processes]
                for p in processes:
                    p.join()
                rate = sum(share / s for s in seconds)
                shape = f"{args.threads} threads" + (f" in {args.processes} processes" if args.processes > 1 else "")
                print(f"{args.network} {form} {precision} batch {batch}, {shape}: "
                      f"{rate:.0f} positions/s ({batch / rate * 1000:.1f} ms a step)", flush=True)


if __name__ == "__main__":
    main()
