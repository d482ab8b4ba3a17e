"""Training in several processes that share one copy of the records: each process trains on its
own share of every batch, the gradients are averaged over the processes before every step, and
so all of them take the same steps with the same weights. One process's convolutions over 19x19
boards stop scaling at a few threads (14 threads trained a policy network only twice as fast as
4), and its Python thread, which feeds the steps, runs flat out; processes of a few threads each
use what one process leaves idle."""

import datetime
import os
import pathlib
import time

import numpy as np
import torch
import torch.distributed as dist

# A process waits this long for the others; rank 0 measures the held-out figure on its own
# threads at each checkpoint while the rest wait.
WAIT = datetime.timedelta(minutes=20)
# A process that has waited this long at the exchange's meeting point stops spinning and looks
# every millisecond whether the processes it waits for are still alive.
SPIN_SECONDS = 1.0


def alive(pid):
    """Whether process `pid` runs (a child that has ended stays a zombie until it is waited for)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def threads_of(rank, threads, size):
    """The threads of process `rank` when `size` processes share `threads`."""
    return threads // size + (rank < threads % size)


def cores_of(rank, threads, size, cores):
    """The cores of process `rank`, its threads' share of `cores` (sorted), when there is a core
    for every thread; otherwise all of them. Every step waits for the slowest process, and
    processes left to wander over the cores often ran two to a core for a while."""
    cores = sorted(cores)
    if len(cores) < threads or size == 1:
        return cores
    first = sum(threads_of(r, threads, size) for r in range(rank))
    return cores[first:first + threads_of(rank, threads, size)]


class LocalGroup:
    """The group of a run in one process: nothing to share."""

    rank, size = 0, 1

    def average(self, params, values):
        return list(values)

    def share(self, net):
        pass

    def weights_spread(self, net):
        return 0.0

    def close(self):
        pass


class ProcessGroup:
    """This process's place among `size` training processes, joined through `init_file` (a path
    that does not exist yet, the same for all of them, in a folder of their own: the gradients
    are exchanged through a file beside it, best in memory, such as under /dev/shm)."""

    def __init__(self, rank, size, init_file):
        self.rank, self.size = rank, size
        init_file = pathlib.Path(init_file)
        self.exchange_file = init_file.with_name(init_file.name + ".gradients")
        self.meetings_file = init_file.with_name(init_file.name + ".meetings")
        self.slots = None
        dist.init_process_group("gloo", init_method=f"file://{init_file}", rank=rank, world_size=size,
                                timeout=WAIT)

    def average(self, params, values):
        """Replaces the gradients of `params` by their mean over the processes, and returns the
        sums over the processes of `values` (floats: a loss to average, or what rank 0 alone
        decides, such as the time, with the others giving 0), in the same exchange.

        Each process writes its gradients into a slot of a shared file, sums one share of the
        vector over all the slots, and reads back the whole sum: an all-reduce through the
        network stack took a quarter of every step in 13 processes. Every process reads the same
        sums, so the weights stay equal."""
        length = sum(p.numel() for p in params) + len(values)
        if self.slots is None or self.slots.shape[1] != length:
            self.slots = self._map_slots(length)
        own = self.slots[self.rank]
        offset = 0
        for p in params:
            n = p.numel()
            own[offset:offset + n].copy_(p.grad.reshape(-1))
            offset += n
        own[offset:] = torch.tensor(values, dtype=own.dtype)
        self._meet()
        share = -(-length // self.size)
        first, last = self.rank * share, min(length, (self.rank + 1) * share)
        if first < last:
            torch.sum(self.slots[:self.size, first:last], 0, out=self.slots[self.size, first:last])
        self._meet()
        total = self.slots[self.size]
        offset = 0
        for p in params:
            n = p.numel()
            p.grad.copy_(total[offset:offset + n].view_as(p.grad)).div_(self.size)
            offset += n
        return total[offset:].tolist()

    def _meet(self):
        """Waits until every process has come this far: each counts its arrivals in a shared
        array and spins on the others' counts. Asleep in gloo's barrier, twice a step, the
        value network's trainer ran 12% slower on a busy host than with this spin on each
        process's own core: a core that slept woke late and ran the next passes slower. A count
        is written after the slot it follows, and x86 keeps stores in order."""
        self.meetings += 1
        self.arrivals[self.rank] = self.meetings
        start = time.monotonic()
        while self.arrivals.min() < self.meetings:
            waited = time.monotonic() - start
            if waited < SPIN_SECONDS:
                os.sched_yield()  # gives way only where processes share a core
                continue
            if not all(alive(pid) for pid, count in zip(self.pids, self.arrivals) if count < self.meetings):
                raise RuntimeError("a training process ended in the middle of an exchange")
            if waited > WAIT.total_seconds():
                raise RuntimeError(f"the training processes waited {WAIT} for each other")
            time.sleep(0.001)

    def _map_slots(self, length):
        """A slot of `length` floats for each process and one for the sums, in the shared file
        that rank 0 makes; beside it, each process's count of meetings and its process id."""
        shape = (self.size + 1, length)
        if self.rank == 0:
            np.memmap(self.exchange_file, np.float32, "w+", shape=shape).flush()
            np.memmap(self.meetings_file, np.int64, "w+", shape=(2, self.size)).flush()
        dist.barrier()
        self.arrivals, self.pids = np.asarray(np.memmap(self.meetings_file, np.int64, "r+", shape=(2, self.size)))
        self.meetings = 0
        self.pids[self.rank] = os.getpid()
        dist.barrier()
        return torch.from_numpy(np.memmap(self.exchange_file, np.float32, "r+", shape=shape))

    def share(self, net):
        """Gives every process rank 0's weights and normalisation statistics."""
        with torch.no_grad():
            for tensor in list(net.parameters()) + list(net.buffers()):
                dist.broadcast(tensor.data, 0)

    def weights_spread(self, net):
        """How far the processes' weights lie apart: the largest difference between their sums
        of all weights. Averaged gradients keep it at 0; anything else is a fault."""
        with torch.no_grad():
            total = sum(float(p.double().sum()) for p in net.parameters())
        extremes = torch.tensor([total, -total], dtype=torch.float64)
        dist.all_reduce(extremes, op=dist.ReduceOp.MAX)
        return float(extremes[0] + extremes[1])

    def close(self):
        dist.destroy_process_group()
