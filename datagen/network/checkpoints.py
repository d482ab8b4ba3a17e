"""Training checkpoints: one file per network, replaced whole so that a stopped run never
leaves a broken one; the trainer resumes from it."""

import os
import pathlib

import torch


def checkpoint_path(folder, name):
    return pathlib.Path(folder) / f"{name}.pt"


def save(folder, name, state):
    path = checkpoint_path(folder, name)
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_suffix(".pt.tmp")
    torch.save(state, temporary)
    os.replace(temporary, path)


def load_latest(folder, name):
    if folder is None:
        return None
    path = checkpoint_path(folder, name)
    if not path.exists():
        return None
    return torch.load(path, map_location="cpu")
