"""Measures how well the engine's own win-rate estimates (mc_winrate, vn_winrate) predict the
results of held-out games, by band of moves played, with the figures the value network's
training curve reports (train.py): squared error of the win chance and the share of positions
where it names the winner.

Positions are drawn at random (seeded) from 19x19 games without handicap whose result names a
winner, at most one per game and band, and sent to one engine process over GTP: loadsgf, then
each requested command. The rows go to a CSV; --summarise prints the figures of an existing one.

    taskset -c 7 /usr/bin/python3 datagen/network/playout_baseline.py --games held-out.sgf \\
        --positions-per-band 200 --commands mc_winrate,vn_winrate --seed 1 --out baseline.csv
    /usr/bin/python3 datagen/network/playout_baseline.py --summarise baseline.csv
"""

import argparse
import csv
import os
import pathlib
import random
import shlex
import subprocess
import sys
import tempfile
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_ENGINE = f"{REPO / 'build/cpu/vantok'} --gtp --noponder --threads 1 --quiet"

# Moves played before the position, [first, last), as train.py bands its value figures.
FROM_MOVE = 30
BANDS = [(30, 80), (80, 150), (150, None)]
FIXED_COLUMNS = ["game", "t", "band", "to_move", "label"]


def band_name(band):
    first, last = band
    return f"{first}-{last - 1}" if last is not None else f"{first}-"


def band_of(t):
    for band in BANDS:
        if t >= band[0] and (band[1] is None or t < band[1]):
            return band
    return None


# --- Reading the games -------------------------------------------------------------------

def parse_main_line(text):
    """The property lists of the main line's nodes (root first) as {name: [values]}. The main
    line follows the first variation at every branch, as the engine's loadsgf does, so it is
    every node before the first ")"."""
    nodes = []
    node = None
    name = ""
    after_value = False
    i, n = 0, len(text)
    while i < n:
        ch = text[i]
        if ch == "[":
            end = i + 1
            value = []
            while end < n and text[end] != "]":
                if text[end] == "\\" and end + 1 < n:
                    end += 1
                value.append(text[end])
                end += 1
            if node is not None and name:
                node.setdefault(name, []).append("".join(value))
            after_value = True
            i = end + 1
            continue
        if ch == ")":
            break
        if ch == ";":
            node = {}
            nodes.append(node)
            name, after_value = "", False
        elif "A" <= ch <= "Z":
            name = ch if after_value else name + ch
            after_value = False
        i += 1
    return nodes


def read_game(line):
    """What the sampling needs of one game text, or None when it is not a game to measure:
    {'winner': 'B'|'W', 'komi': str or None, 'moves': [(colour, point)], 'positions': [t]}.
    positions are the t (moves played) with the next move and the two after it on the record,
    none of them a pass, every move before them alternating from Black: the positions of
    nettune's held-out records."""
    nodes = parse_main_line(line)
    if not nodes:
        return None
    root = nodes[0]
    if root.get("GM", ["1"])[0].strip() != "1" or root.get("SZ", ["19"])[0].strip() != "19":
        return None
    if any(key in root for key in ("HA", "AB", "AW", "PL", "B", "W")):
        return None
    result = root.get("RE", [""])[0].strip().upper()
    if result.startswith("B+"):
        winner = "B"
    elif result.startswith("W+"):
        winner = "W"
    else:
        return None
    moves = []
    for node in nodes[1:]:
        colour = "B" if len(moves) % 2 == 0 else "W"
        # A node that is not exactly one move of the side to move would shift loadsgf's count.
        if set(node) & {"B", "W", "AB", "AW", "AE"} != {colour} or len(node[colour]) != 1:
            break
        point = node[colour][0].strip().lower()
        moves.append((colour, "tt" if point == "" else point))
    positions = [t for t in range(len(moves) - 2)
                 if all(moves[t + k][1] != "tt" for k in range(3))]
    komi = root.get("KM", [None])[0]
    return {"winner": winner, "komi": komi, "moves": moves, "positions": positions}


def side_and_label(game, t):
    """The side to move after t moves, and 1 when it won the game, else 0. Without handicap
    Black moves first, and the moves before t alternate (read_game)."""
    to_move = "B" if t % 2 == 0 else "W"
    return to_move, int(game["winner"] == to_move)


def draw_candidates(games, seed):
    """For every band, its (game, t) pairs in a seeded random order, one pair per game: each
    position of the band equally likely, as train.py's held-out positions are."""
    rng = random.Random(seed)
    order = {}
    for band in BANDS:
        pool = [(g, t) for g, game in sorted(games.items())
                for t in game["positions"] if band_of(t) == band]
        rng.shuffle(pool)
        seen = set()
        order[band] = []
        for g, t in pool:
            if g not in seen:
                seen.add(g)
                order[band].append((g, t))
    return order


# --- The engine ----------------------------------------------------------------------------

class Engine:
    def __init__(self, command):
        self.process = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.next_id = 1

    def ask(self, command):
        """(success, answer text) of one GTP command."""
        number = self.next_id
        self.next_id += 1
        self.process.stdin.write(f"{number} {command}\n")
        self.process.stdin.flush()
        lines = []
        while True:
            line = self.process.stdout.readline()
            if line == "":
                raise RuntimeError(f"engine ended while answering: {command}")
            line = line.rstrip("\r\n")
            if line == "" and lines:
                break
            if line != "" or lines:
                lines.append(line)
        head = lines[0]
        status, _, rest = head.partition(" ")
        if status not in (f"={number}", f"?{number}"):
            raise RuntimeError(f"unexpected answer to {command!r}: {head!r}")
        return status[0] == "=", "\n".join([rest] + lines[1:]).strip()

    def close(self):
        try:
            self.ask("quit")
        except (RuntimeError, BrokenPipeError):
            pass
        self.process.wait(timeout=30)


def record_moves(record):
    """The moves of a printsgf answer, [(colour, point)], its KM value and whether it sets up
    stones or a side to move."""
    nodes = parse_main_line(record)
    moves = []
    for node in nodes[1:]:
        for colour in ("B", "W"):
            for point in node.get(colour, []):
                moves.append((colour, point.strip().lower() or "tt"))
    komi = nodes[0].get("KM", [None])[0] if nodes else None
    setup = bool(nodes) and any(key in nodes[0] for key in ("AB", "AW", "PL"))
    return moves, komi, setup


def same_number(a, b):
    try:
        return float(a) == float(b)
    except (TypeError, ValueError):
        # The engine reads an unreadable komi as its own default; nothing to compare.
        return True


def measure(engine, path, line, game, t, commands):
    """The estimates of one position as {command: float}, or an error text."""
    with open(path, "w") as sgf:
        sgf.write(line)
    # loadsgf N plays the moves before move number N, so N = t + 1 leaves t moves played.
    ok, answer = engine.ask(f"loadsgf {path} {t + 1}")
    if not ok:
        return f"loadsgf: {answer}"
    ok, record = engine.ask("printsgf")
    if not ok:
        return f"printsgf: {record}"
    played, komi, setup = record_moves(record)
    if setup or played != game["moves"][:t]:
        return f"engine's position differs from the record's first {t} moves ({len(played)} played)"
    if not same_number(komi, game["komi"]):
        return f"engine's komi {komi}, record's {game['komi']}"
    estimates = {}
    for command in commands:
        ok, answer = engine.ask(command)
        if not ok:
            return f"{command}: {answer}"
        # Both answers are the win chance of the side to move (Playout::mc_owner turns the
        # playouts' black wins round for White; the value network sees the board as the side
        # to move does), which is what the label is about.
        estimates[command] = float(answer)
    return estimates


# --- Figures -------------------------------------------------------------------------------

def figures(rows, column):
    """(positions, mean squared error, share naming the winner) of rows' column; an estimate of
    exactly one half names the winner half."""
    count, squared, named = 0, 0.0, 0.0
    for row in rows:
        estimate, label = float(row[column]), int(row["label"])
        count += 1
        squared += (estimate - label) ** 2
        if estimate == 0.5:
            named += 0.5
        elif (estimate > 0.5) == (label == 1):
            named += 1.0
    if count == 0:
        return 0, float("nan"), float("nan")
    return count, squared / count, named / count


def summarise(rows, columns, out=sys.stdout):
    groups = [(band_name(band), [r for r in rows if band_of(int(r["t"])) == band]) for band in BANDS]
    groups.append((f"all {FROM_MOVE}-", [r for r in rows if int(r["t"]) >= FROM_MOVE]))
    for column in columns:
        print(f"{column}:", file=out)
        print(f"  {'band':<8} {'positions':>9} {'sq. error':>10} {'winner named':>13}", file=out)
        for name, group in groups:
            count, mse, named = figures(group, column)
            print(f"  {name:<8} {count:>9} {mse:>10.4f} {100 * named:>12.1f}%", file=out)


def read_csv(path):
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        rows = list(reader)
        columns = [c for c in reader.fieldnames if c not in FIXED_COLUMNS]
    return rows, columns


# --- Main ----------------------------------------------------------------------------------

def run(args):
    commands = [c.strip() for c in args.commands.split(",") if c.strip()]
    with open(args.games) as f:
        lines = [line.strip() for line in f]
    games = {}
    for g, line in enumerate(lines):
        if line:
            game = read_game(line)
            if game is not None:
                games[g] = game
    order = draw_candidates(games, args.seed)
    print(f"{len(games)} of {len(lines)} games usable", file=sys.stderr)

    engine = Engine(args.engine)
    workdir = tempfile.mkdtemp(prefix="playout_baseline_")
    path = os.path.join(workdir, "position.sgf")
    rows, failures = [], 0
    start = time.time()
    try:
        with open(args.out, "w", newline="") as out:
            writer = csv.DictWriter(out, fieldnames=FIXED_COLUMNS + commands)
            writer.writeheader()
            for band in BANDS:
                taken = 0
                for g, t in order[band]:
                    if taken == args.positions_per_band:
                        break
                    game = games[g]
                    result = measure(engine, path, lines[g], game, t, commands)
                    if isinstance(result, str):
                        failures += 1
                        print(f"game {g} t {t}: {result}; skipped", file=sys.stderr)
                        continue
                    to_move, label = side_and_label(game, t)
                    row = {"game": g, "t": t, "band": band_name(band), "to_move": to_move,
                           "label": label}
                    row.update({c: f"{result[c]:.6f}" for c in commands})
                    writer.writerow(row)
                    out.flush()
                    rows.append(row)
                    taken += 1
                    if len(rows) % 50 == 0:
                        print(f"{len(rows)} positions, {time.time() - start:.0f} s", file=sys.stderr)
                if taken < args.positions_per_band:
                    print(f"band {band_name(band)}: only {taken} positions", file=sys.stderr)
    finally:
        engine.close()
        if os.path.exists(path):
            os.remove(path)
        os.rmdir(workdir)
    print(f"{len(rows)} positions in {time.time() - start:.0f} s, {failures} skipped for engine errors",
          file=sys.stderr)
    summarise(rows, commands)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--games", help="SGF games, one a line")
    parser.add_argument("--engine", default=DEFAULT_ENGINE, help="engine command [%(default)s]")
    parser.add_argument("--positions-per-band", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", help="CSV file to write")
    parser.add_argument("--commands", default="mc_winrate,vn_winrate",
                        help="estimates to ask for, comma-separated [%(default)s]")
    parser.add_argument("--summarise", metavar="CSV", help="print the figures of an existing CSV")
    args = parser.parse_args()
    if args.summarise:
        rows, columns = read_csv(args.summarise)
        summarise(rows, columns)
        return
    if not args.games or not args.out:
        parser.error("--games and --out are needed unless --summarise is given")
    run(args)


if __name__ == "__main__":
    main()
