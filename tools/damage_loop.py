#!/usr/bin/env python3
"""Damages real databases byte-wise and runs the built program on each copy.

    tools/damage_loop.py --program PROGRAM [--program PROGRAM ...] [--count N]
                         [--seed S] [--jobs J] [--timeout T] [--keep DIR] SEED.odb ...

Copy i is made from seed database i mod (number of seeds) by one to three
damages drawn with the generator seeded from S and i: flipped bits, a run of
zeroed bytes, a cut at some length, or a field of 1, 2, 4 or 8 bytes set to a
bounding value (0, 1, all ones, the largest signed value, a small length).
Every program named runs on every copy in a fresh directory with every
extraction switched on, stopped after T seconds (default 10). Counted: exit
statuses, signals, sanitizer reports and runs stopped for time. A run passes
when it ends with status 0, or with status 1, its standard error ending with
the database's reason (a line naming the damaged copy or its upgrade) and
"ODB Application exited with error(s)" and no
"paramsdone.txt" left. The script prints the counts and exits 1 when any run
did not pass; with --keep, the copies of those runs are kept in DIR.
"""

import argparse
import collections
import multiprocessing
import os
import random
import subprocess
import sys
import tempfile

CONFIG = ("damage loop\nODB EXTRACTIONS\nEXTRACT_MASS\nEXTRACT_HISTORY\nEXTRACT_MINMAX_HISTORY\n"
          "EXTRACT_FIELD\nEXTRACT_ALL\nEXTRACT_FIELD_SETS\nEXTRACT_FIELD_COMPONENTS\n"
          "ENGINEERING_MAX\nENGINEERING_MIN\nPERCENTAGE=10\nTENSOR_INVARIANTS\n")
REPORT = "ODB Application exited with error(s)"
# The reason names the database: the damaged copy or the upgrade made of it.
DATABASES = ("model.odb: ", "upgradedOdb.odb")
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")
BOUNDS = (0, 1, 0xFF, 0x7F, 0xFFFF, 0x7FFF, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFFFFFFFFFFF,
          0x7FFFFFFFFFFFFFFF, 8, 64, 4096)


def damage(data, rng):
    """One damage of `data` (a bytearray), in place; gives the new bytes."""
    # A cut mostly ends at the library's first check, so it comes less often.
    kind = rng.choices(("flip", "zero", "cut", "bound"), weights=(3, 2, 1, 3))[0]
    at = rng.randrange(len(data))
    if kind == "flip":
        for _ in range(rng.randint(1, 8)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    elif kind == "zero":
        end = min(len(data), at + rng.randint(1, 64))
        data[at:end] = bytes(end - at)
    elif kind == "cut":
        del data[at:]
    else:
        width = rng.choice((1, 2, 4, 8))
        value = rng.choice(BOUNDS) & ((1 << (8 * width)) - 1)
        data[at:at + width] = value.to_bytes(width, "little")[:len(data) - at]
    return data


def damaged_copy(seeds, seed, index):
    rng = random.Random(f"{seed}:{index}")
    data = bytearray(seeds[index % len(seeds)])
    for _ in range(rng.randint(1, 3)):
        if data:
            data = damage(data, rng)
    return bytes(data)


def verdict(run, directory):
    """What a run's end counts as; "passed" or the reason it did not."""
    err = run.stderr.decode("utf-8", "replace")
    if any(mark in err for mark in SANITIZER_MARKS):
        return "sanitizer report"
    if run.returncode < 0:
        return f"signal {-run.returncode}"
    if run.returncode == 0:
        return "passed"
    if run.returncode != 1:
        return f"status {run.returncode}"
    lines = err.rstrip("\n").split("\n")
    if len(lines) < 2 or lines[-1] != REPORT or not lines[-2].startswith(DATABASES):
        return "status 1 without the database's reason and the report"
    if os.path.exists(os.path.join(directory, "paramsdone.txt")):
        return "status 1 leaving paramsdone.txt"
    return "passed"


def run_one(task):
    programs, seeds, seed, index, timeout, keep = task
    data = damaged_copy(seeds, seed, index)
    outcomes = []
    for program in programs:
        with tempfile.TemporaryDirectory(prefix="quarnex-damage-") as directory:
            with open(os.path.join(directory, "model.odb"), "wb") as f:
                f.write(data)
            with open(os.path.join(directory, "config.txt"), "w") as f:
                f.write(CONFIG)
            try:
                run = subprocess.run([program, "-odb", "model.odb", "-config", "config.txt"],
                                     cwd=directory, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, timeout=timeout)
                status = "signal" if run.returncode < 0 else f"status {run.returncode}"
                result = verdict(run, directory)
            except subprocess.TimeoutExpired:
                status, result = "stopped for time", "hang"
        if result != "passed" and keep:
            name = f"copy-{seed}-{index}.odb"
            with open(os.path.join(keep, name), "wb") as f:
                f.write(data)
            result = f"{result} ({program}, kept as {name})"
        outcomes.append((program, status, result))
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--count", type=int, default=1000, help="damaged copies")
    parser.add_argument("--seed", type=int, default=1, help="seed of the damages")
    parser.add_argument("--jobs", type=int, default=2, help="runs at a time")
    parser.add_argument("--timeout", type=float, default=10, help="seconds per run")
    parser.add_argument("--keep", help="directory for the copies of runs that did not pass")
    parser.add_argument("--program", action="append", required=True,
                        help="a built quarnex; give it once for each build")
    parser.add_argument("seeds", nargs="+", help="undamaged seed databases")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.program]
    seed_paths = args.seeds
    seeds = [open(p, "rb").read() for p in seed_paths]
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    tasks = [(programs, seeds, args.seed, i, args.timeout, args.keep) for i in range(args.count)]
    statuses = {p: collections.Counter() for p in programs}
    failures = []
    with multiprocessing.Pool(args.jobs) as pool:
        for outcomes in pool.imap_unordered(run_one, tasks, chunksize=4):
            for program, status, result in outcomes:
                statuses[program][status] += 1
                if result != "passed":
                    failures.append(result)
    print(f"{args.count} damaged copies of {len(seeds)} databases, seed {args.seed}")
    for program in programs:
        counts = ", ".join(f"{k}: {v}" for k, v in sorted(statuses[program].items()))
        print(f"  {program}: {counts}")
    for reason, n in collections.Counter(failures).most_common():
        print(f"  NOT PASSED {n}x: {reason}")
    print("passed" if not failures else f"{len(failures)} runs did not pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
