"""Reading the record files that the engine's nettune writes (format in datagen/README.md)."""

import os

import numpy as np

HEADER_BYTES = 32
PACKED_PLANE_BYTES = 1444
POINTS = 361
# (format name, version): kind, record size, int32 fields after the planes, and whether the 361
# ownership bytes follow them. Value records of version 1 lack the move played, those of
# version 2 the ownership.
FORMATS = {(b"VTKPOLIC", 1): ("policy", 1456, 3, False), (b"VTKVALUE", 1): ("value", 1452, 2, False),
           (b"VTKVALUE", 2): ("value", 1456, 3, False), (b"VTKVALUE", 3): ("value", 1820, 3, True)}


class RecordFile:
    """One record file, mapped into memory (records are read where they lie) or, with in_memory,
    read whole into the process's own memory: a long run that draws records at random touches
    each page of the file too rarely for the system to keep it cached, and a read from the disk
    for every record would then set the pace of the training."""

    def __init__(self, path, in_memory=False):
        with open(path, "rb") as f:
            header = f.read(HEADER_BYTES)
        if len(header) < HEADER_BYTES or header[:8] not in (b"VTKPOLIC", b"VTKVALUE"):
            raise ValueError(f"{path}: not a record file")
        version, size = (int(v) for v in np.frombuffer(header[8:16], "<u4"))
        (count,) = np.frombuffer(header[16:24], "<u8")
        if FORMATS.get((header[:8], version), (None, None))[1] != size:
            raise ValueError(f"{path}: version {version}, record size {size} not understood")
        self.kind, _, self.field_count, self.has_ownership = FORMATS[(header[:8], version)]
        self.version = version
        self.path = path
        self.count = int(count)
        if in_memory:
            self.data = np.fromfile(path, np.uint8, self.count * int(size), offset=HEADER_BYTES)
            if self.data.size != self.count * int(size):
                raise ValueError(f"{path}: shorter than its {self.count} records")
            self.data = self.data.reshape(self.count, int(size))
        else:
            self.data = np.memmap(path, np.uint8, "r", HEADER_BYTES, (self.count, int(size)))

    def planes(self, rows):
        """The 32 x 361 planes of the records at the given rows, as 0/1 bytes."""
        packed = self.data[rows, :PACKED_PLANE_BYTES]
        bits = np.unpackbits(packed, axis=1, bitorder="little")[:, : 32 * 361]
        return bits.reshape(len(rows), 32, 361)

    def fields(self, rows):
        """The int32 fields after the planes: (move, next move, move after next) for policy
        records, (moves played, side to move won[, move played]) for value records."""
        raw = np.ascontiguousarray(self.data[rows, PACKED_PLANE_BYTES:PACKED_PLANE_BYTES + 4 * self.field_count])
        return raw.view("<i4").reshape(len(rows), -1)

    def ownership(self, rows):
        """The final ownership of the records at the given rows as (n, 361) bytes in point order,
        255 for a point the side to move owned in every playout; None when the records lack it."""
        if not self.has_ownership:
            return None
        start = PACKED_PLANE_BYTES + 4 * self.field_count
        return self.data[rows, start:start + POINTS]


class RecordSet:
    """Several files of one kind read as one sequence of records."""

    def __init__(self, paths, in_memory=False):
        self.files = [RecordFile(p, in_memory) for p in paths]
        self.files = [f for f in self.files if f.count > 0]
        kinds = {f.kind for f in self.files}
        if len(kinds) > 1:
            raise ValueError("policy and value records mixed")
        if len({f.data.shape[1] for f in self.files}) > 1:
            raise ValueError("record versions mixed")
        self.kind = kinds.pop() if kinds else None
        self.has_ownership = bool(self.files) and self.files[0].has_ownership
        self.starts = np.cumsum([0] + [f.count for f in self.files])
        self.count = int(self.starts[-1])

    def read(self, rows):
        """Planes and fields of the given global rows (any order), in that order."""
        planes, fields, _ = self.read_with_ownership(rows)
        return planes, fields

    def read_with_ownership(self, rows):
        """Planes, fields and ownership (None when the records lack it) of the given global
        rows, in that order."""
        rows = np.asarray(rows)
        planes = np.empty((len(rows), 32, 361), np.uint8)
        fields = None
        ownership = np.empty((len(rows), POINTS), np.uint8) if self.has_ownership else None
        which = np.searchsorted(self.starts, rows, side="right") - 1
        for f_index in np.unique(which):
            pick = np.nonzero(which == f_index)[0]
            local = rows[pick] - self.starts[f_index]
            order = np.argsort(local)  # reading in file order keeps the disk access sequential
            f = self.files[f_index]
            planes[pick[order]] = f.planes(local[order])
            values = f.fields(local[order])
            if fields is None:
                fields = np.empty((len(rows), values.shape[1]), np.int32)
            fields[pick[order]] = values
            if ownership is not None:
                ownership[pick[order]] = f.ownership(local[order])
        return planes, fields, ownership


def fits_in_memory(paths, share=0.5):
    """Whether the files together take at most this share of the memory the system has free for
    new work (MemAvailable)."""
    total = sum(os.path.getsize(p) for p in paths)
    with open("/proc/meminfo") as f:
        available = next(int(line.split()[1]) * 1024 for line in f if line.startswith("MemAvailable:"))
    return total <= share * available
