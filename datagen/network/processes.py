"""Training in several processes that share one copy of the records: each process trains on its
own share of every batch, the gradients are averaged over the processes before every step, and
so all of them take the same steps with the same weights. One process's convolutions over 19x19
boards stop scaling at a few threads (14 threads trained a policy network only twice as fast as
4), and its Python thread, which feeds the steps, runs flat out; processes of a few threads each
use what one process leaves idle."""

import datetime

import torch
import torch.distributed as dist

# A process waits this long for the others; rank 0 measures the held-out figure on its own
# threads at each checkpoint while the rest wait.
WAIT = datetime.timedelta(minutes=20)


def threads_of(rank, threads, size):
    """The threads of process `rank` when `size` processes share `threads`."""
    return threads // size + (rank < threads % size)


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
    that does not exist yet, the same for all of them)."""

    def __init__(self, rank, size, init_file):
        self.rank, self.size = rank, size
        dist.init_process_group("gloo", init_method=f"file://{init_file}", rank=rank, world_size=size,
                                timeout=WAIT)

    def average(self, params, values):
        """Replaces the gradients of `params` by their mean over the processes, and returns the
        sums over the processes of `values` (floats: a loss to average, or what rank 0 alone
        decides, such as the time, with the others giving 0), in the same exchange."""
        grads = [p.grad.reshape(-1) for p in params]
        flat = torch.cat(grads + [torch.tensor(values, dtype=grads[0].dtype)])
        dist.all_reduce(flat)
        offset = 0
        for p in params:
            n = p.numel()
            p.grad.copy_(flat[offset:offset + n].view_as(p.grad)).div_(self.size)
            offset += n
        return flat[offset:].tolist()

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
