#!/usr/bin/env python3
"""Times KOZ's unattended runs against other duplicate finders.

Generates a reproducible tree (about 20% copies, many repeated names, runs
of same-size files with different contents), then runs, each on the same
tree with a warm page cache:  a bare `find` walk, koz in NAME mode, koz in
ALIAS mode, and fdupes -r / jdupes -r / rdfind where installed.  Prints wall
time and peak memory of each, and KOZ's ratios against the others.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def generate(root, files, seed):
    rng = random.Random(seed)
    dirs = [root]
    for d in range(max(1, files // 50)):
        parent = rng.choice(dirs)
        path = os.path.join(parent, "d%d" % d)
        os.mkdir(path)
        dirs.append(path)
    names = ["f%d.dat" % i for i in range(max(1, files // 3))]  # many repeated names
    contents = []
    for i in range(files):
        kind = rng.random()
        if kind < 0.2 and contents:
            data = rng.choice(contents)  # a copy
        elif kind < 0.5:
            data = bytearray(b"r" * 4096)  # one size, different bytes
            data[rng.randrange(4096)] = rng.randrange(256)
            data = bytes(data)
        else:
            data = os.urandom(rng.randrange(1, 20000))
        contents.append(data)
        directory = rng.choice(dirs)
        name = rng.choice(names)
        path = os.path.join(directory, name)
        if os.path.exists(path):
            path = os.path.join(directory, "u%d.dat" % i)
        with open(path, "wb") as out:
            out.write(data)


def measure(argv, cwd):
    """Wall seconds and peak resident kilobytes of one run.

    GNU time runs the program: a child forked from this Python process would
    count Python's own memory in its peak."""
    report = os.path.join(cwd, "time.out")
    start = time.monotonic()
    status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True).returncode
    wall = time.monotonic() - start
    if status != 0:
        raise SystemExit("failed: %s" % " ".join(argv))
    with open(report) as figures:
        peak = int(figures.read().split()[-1])
    return wall, peak


def best_of(runs, argv, cwd, before_each):
    results = []
    for _ in range(runs):
        before_each()
        results.append(measure(argv, cwd))
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--koz", required=True, help="the koz binary")
    parser.add_argument("--files", type=int, nargs="+", default=[10000, 100000])
    parser.add_argument("--runs", type=int, default=3, help="runs of each tool; the best time counts")
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()
    koz = os.path.abspath(args.koz)
    peers = [tool for tool in ("fdupes", "jdupes", "rdfind") if shutil.which(tool)]

    print("%-9s %-16s %10s %12s" % ("files", "run", "seconds", "peak KiB"))
    for files in args.files:
        work = tempfile.mkdtemp(prefix="koz-bench-")
        tree = os.path.join(work, "tree")
        os.mkdir(tree)
        generate(tree, files, args.seed)
        subprocess.run(["find", tree, "-type", "f"], stdout=subprocess.DEVNULL)  # warm the cache
        runs = {
            "find": ["find", tree, "-type", "f", "-printf", "%s %p\n"],
            "koz NAME": [koz, "--drive", "C=" + tree, "/l=bench.lst"],
            "koz ALIAS": [koz, "--drive", "C=" + tree, "/m=alias", "/l=bench.lst"],
        }
        for tool in peers:
            runs[tool] = [tool, "-r", tree] if tool != "rdfind" else [tool, "-dryrun", "true", "-outputname",
                                                                      os.path.join(work, "rdfind.txt"), tree]
        list_file = os.path.join(tree, "BENCH.LST")

        def remove_list():  # an existing list would ask to append or write over
            if os.path.exists(list_file):
                os.remove(list_file)

        figures = {}
        for name, argv in runs.items():
            figures[name] = best_of(args.runs, argv, work, remove_list)
            print("%-9d %-16s %10.3f %12d" % (files, name, figures[name][0], figures[name][1]))
        for mine, against in (("koz NAME", "find"), ("koz ALIAS", "find")) + tuple(("koz ALIAS", p) for p in peers):
            wall = figures[mine][0] / figures[against][0]
            memory = figures[mine][1] / figures[against][1]
            print("%-9d %-16s time x%.2f, memory x%.2f of %s" % (files, mine, wall, memory, against))
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
