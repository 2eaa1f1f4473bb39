#!/usr/bin/env python3
"""Times KOZ's unattended runs against other duplicate finders.

Generates a reproducible tree (about 20% copies, many repeated names, runs
of same-size files with different contents), then runs, each on the same
tree with a warm page cache:  a bare `find` walk, koz in NAME mode, koz in
ALIAS mode, and fdupes -r / jdupes -r / rdfind where installed.  Prints wall
time and peak memory of each, KOZ's ratios against the others, whether KOZ
and jdupes found the same duplicate sets, and what the screen costs (the
ALIAS run in a tmux terminal against the run without one).

--same-size N adds a run of N files of one size and different contents,
timed against reading them once; --scale N adds a tree of N small files in
both modes, with the peak memory per file.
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


def generate_same_size(root, files, size, seed):
    """files of one size, each with its own bytes, 100 to a directory."""
    rng = random.Random(seed)
    for i in range(files):
        directory = os.path.join(root, "s%d" % (i // 100))
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, "f%d.bin" % i), "wb") as out:
            out.write(rng.randbytes(size))


def generate_small(root, files):
    """files of a few bytes, 1000 to a directory, about one in ten a copy."""
    for i in range(files):
        directory = os.path.join(root, "d%d" % (i // 1000))
        if i % 1000 == 0:
            os.mkdir(directory)
        with open(os.path.join(directory, "f%d" % (i % 1000)), "w") as out:
            out.write("%d\n" % (i if i % 10 else i // 10))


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


# Times the command it is given, as measure() does from outside, to the
# microsecond (GNU time's %e gives hundredths).
TIMER = ("import subprocess, sys, time; start = time.monotonic(); "
         "subprocess.run(sys.argv[2:]); open(sys.argv[1], 'w').write('%f' % (time.monotonic() - start))")


def measure_in_tmux(argv, cwd):
    """Wall seconds of one run in an 80 x 25 tmux terminal, timed inside it."""
    report = os.path.join(cwd, "tmux-time.out")
    done = os.path.join(cwd, "tmux-done")
    for stale in (report, done):
        if os.path.exists(stale):
            os.remove(stale)
    timed = ["python3", "-c", TIMER, report, "/usr/bin/time", "-f", "%M", "-o", os.devnull] + argv
    command = " ".join("'%s'" % a.replace("'", "'\\''") for a in timed)
    socket = "koz-bench-%d" % os.getpid()
    subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                    "-c", cwd, "sh -c \"%s; touch '%s'\"" % (command.replace('"', '\\"'), done)], check=True)
    try:
        deadline = time.monotonic() + 600
        while not os.path.exists(done) and time.monotonic() < deadline:
            time.sleep(0.05)
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], stderr=subprocess.DEVNULL)
    with open(report) as figures:
        return float(figures.read().split()[-1])


def best_of(runs, argv, cwd, before_each):
    results = []
    for _ in range(runs):
        before_each()
        results.append(measure(argv, cwd))
    return min(r[0] for r in results), max(r[1] for r in results)


def koz_groups(list_file, tree):
    """The duplicate sets of a list file, as host paths, empty files left out."""
    groups = {}
    with open(list_file, "rb") as listing:
        for raw in listing.read().decode("latin-1").split("\r\n"):
            fields = raw.split()
            if len(fields) != 6 or not fields[1].startswith("C:\\") or not fields[5].isdigit():
                continue
            name, path, _, _, size, group = fields
            if int(size) == 0:
                continue
            # The path column may have cut the path: such groups cannot be compared.
            relative = (path[3:] + name).replace("\\", "/").lower() if len(path) < PATH_COLUMN else None
            groups.setdefault(int(group), set()).add(os.path.join(tree, relative) if relative else None)
    return {frozenset(g) for g in groups.values() if len(g) > 1 and None not in g}


# DOS keeps paths of up to 67 characters: deeper directories are not walked.
LONGEST_DOS_DIR = 67
# The list file's path column, which cuts longer paths.
PATH_COLUMN = 66


def walked(path, tree):
    directory = os.path.relpath(os.path.dirname(path), tree)
    return directory == "." or len("C:\\" + directory) <= LONGEST_DOS_DIR


def dos_dir_length(path, tree):
    directory = os.path.relpath(os.path.dirname(path), tree)
    return 3 if directory == "." else len("C:\\" + directory + "\\")


def jdupes_groups(tree):
    """jdupes's duplicate sets, cut to the files a DOS walk reaches, less
    those with a path the list's column cannot show whole."""
    out = subprocess.run(["jdupes", "-r", "-q", tree], capture_output=True, text=True, check=True).stdout
    groups = set()
    for block in out.strip().split("\n\n"):
        reached = frozenset(p for p in block.split("\n") if p and walked(p, tree))
        if len(reached) > 1 and all(dos_dir_length(p, tree) < PATH_COLUMN for p in reached):
            groups.add(reached)
    return groups


def run_tree(args, koz, peers, files, work):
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
    alias_list = os.path.join(work, "alias.lst")
    for name, argv in runs.items():
        figures[name] = best_of(args.runs, argv, work, remove_list)
        print("%-9d %-16s %10.3f %12d" % (files, name, figures[name][0], figures[name][1]), flush=True)
        if name == "koz ALIAS":
            shutil.copy(list_file, alias_list)
    for mine, against in (("koz NAME", "find"), ("koz ALIAS", "find")) + tuple(("koz ALIAS", p) for p in peers):
        wall = figures[mine][0] / figures[against][0]
        memory = figures[mine][1] / figures[against][1]
        print("%-9d %-16s time x%.2f, memory x%.2f of %s" % (files, mine, wall, memory, against))
    if "jdupes" in peers:
        same = koz_groups(alias_list, tree) == jdupes_groups(tree)
        print("%-9d koz ALIAS and jdupes found the same duplicate sets: %s" % (files, "yes" if same else "NO"))
    if shutil.which("tmux"):
        # Runs with and without a terminal take turns, so that a drift in
        # the machine's speed weighs on both alike; the cost is the median
        # of the pairs' ratios, which one disturbed run cannot move.
        quiet, shown = [], []
        for _ in range(max(args.runs, 9)):
            remove_list()
            quiet.append(measure(runs["koz ALIAS"], work)[0])
            remove_list()
            shown.append(measure_in_tmux(runs["koz ALIAS"], work))
        ratios = sorted(t / q for t, q in zip(shown, quiet))
        print("%-9d koz ALIAS in tmux %8.3f s, without a terminal %8.3f s (best of %d): the screen costs %+.1f%%"
              " of the run (median of the pairs)" %
              (files, min(shown), min(quiet), len(ratios), 100.0 * (ratios[len(ratios) // 2] - 1.0)))


def run_same_size(args, koz, work):
    tree = os.path.join(work, "same")
    os.mkdir(tree)
    generate_same_size(tree, args.same_size, 16384, args.seed)
    read_once = best_of(args.runs, ["sh", "-c", "find '%s' -type f -print0 | xargs -0 cat > /dev/null" % tree],
                        work, lambda: None)
    list_file = os.path.join(tree, "BENCH.LST")
    alias = best_of(args.runs, [koz, "--drive", "C=" + tree, "/m=alias", "/l=bench.lst"], work,
                    lambda: os.path.exists(list_file) and os.remove(list_file))
    print("%-9d one size, other bytes: reading them once %.3f s, koz ALIAS %.3f s (x%.2f)" %
          (args.same_size, read_once[0], alias[0], alias[0] / read_once[0]))


def run_scale(args, koz, work):
    tree = os.path.join(work, "scale")
    os.mkdir(tree)
    generate_small(tree, args.scale)
    subprocess.run(["find", tree, "-type", "f"], stdout=subprocess.DEVNULL)
    empty = os.path.join(work, "empty")
    os.mkdir(empty)
    list_file = os.path.join(tree, "BENCH.LST")
    for mode in ("name", "alias"):
        base = measure([koz, "--drive", "C=" + empty, "/m=" + mode, "/l=bench.lst"], work)
        if os.path.exists(list_file):
            os.remove(list_file)
        wall, peak = measure([koz, "--drive", "C=" + tree, "/m=" + mode, "/l=bench.lst"], work)
        per_file = (peak - base[1]) * 1024.0 / args.scale
        print("%-9d koz %-5s %10.3f s %10d KiB peak, %.0f bytes a file above an empty drive" %
              (args.scale, mode.upper(), wall, peak, per_file), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--koz", required=True, help="the koz binary")
    parser.add_argument("--files", type=int, nargs="+", default=[50000, 200000])
    parser.add_argument("--runs", type=int, default=3, help="runs of each tool; the best time counts")
    parser.add_argument("--seed", type=int, default=2026)
    parser.add_argument("--same-size", type=int, default=10000, help="files in the run of one size (0: none)")
    parser.add_argument("--scale", type=int, default=0, help="small files in the scale tree (0: none)")
    args = parser.parse_args()
    koz = os.path.abspath(args.koz)
    peers = [tool for tool in ("fdupes", "jdupes", "rdfind") if shutil.which(tool)]

    print("%-9s %-16s %10s %12s" % ("files", "run", "seconds", "peak KiB"))
    for files in args.files:
        work = tempfile.mkdtemp(prefix="koz-bench-")
        try:
            run_tree(args, koz, peers, files, work)
        finally:
            shutil.rmtree(work)
    for count, run in ((args.same_size, run_same_size), (args.scale, run_scale)):
        if count > 0:
            work = tempfile.mkdtemp(prefix="koz-bench-")
            try:
                run(args, koz, work)
            finally:
                shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
