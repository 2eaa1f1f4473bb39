#!/usr/bin/env python3
"""Times KOZ's unattended runs against other duplicate finders.

Tree shapes (each reproducible from the seed, generated, timed, removed):
  flat   about 50 files a directory, directories anywhere; 20% copies, many
         repeated names, 30% of the files of one size (4 KiB) with other
         bytes, the rest random sizes to 20 KB
  deep   about 14 directories per 200 files, 8 levels; log-normal sizes to
         4 MiB, 20% copies; per 50,000 files 24 files of 1 MiB that differ
         only in 8 bytes in the middle
  large  12 files of 128 MiB, one size: 6 identical, 6 differing in their
         last bytes; and 4 files of 1 GiB: 2 identical, 2 differing in their
         last bytes (written out, no holes)

Every timing is the median of --rounds rounds, each round running every
tool of the shape once, in turns (forward, then backward), so that a drift
in the machine's speed weighs on all alike; a ratio is the median of the
rounds' ratios.  Warm cache, except the cold runs: as root, the page cache
is dropped (sync; echo 3 > /proc/sys/vm/drop_caches) before each run of
each tool, on the 50,000-file trees; where that is not permitted the cold
targets are named as not measured.  At the end every target of the speed
work is printed with its figure and whether it is met.

The shapes of the walk's floor, each timed against the bare walk
(find -type f -printf '%s %p\n') and the peers its targets name:
  wide   100,000 files of 4096 B in 1,000 sibling directories of one parent,
         10,000 of them copies of as many others
  usr    a copy of the machine's /usr/lib, /usr/share and /usr/include (a
         generated deep tree of 130,000 files where they hold fewer than
         100,000)
  tiny   --scale files (a million) of 1 to 64 B, 100 to a directory, 30%
         copies, on tmpfs (/dev/shm, or $KOZ_BENCH_TMPFS), with the peak
         memory per file
  links  10,000 files of 1 B to 16 KiB in 100 directories, each with 4 more
         names (hard links) in any of them; 1,000 are copies of others

--same-size N adds a run of N files of one size and different contents,
timed against reading them once; --reference-koz BINARY checks that its
list files are byte for byte those of koz (the creation line aside), and
on the shapes of the walk's floor times it too, its peak memory a target.
--tags N times Alt-T tagging N entries of a list and drawing the page again,
by each rule (bench/tag_bench.cpp, in-process on the tests' screen); 0 leaves
it out.  --few-descriptors N times a run of N identical small files in one
directory under `ulimit -n 8`, against no limit, and a quarter of them under
the limit, to show the time grows with the files, not their square.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MiB = 1024 * 1024


# ---- Trees -------------------------------------------------------------------

def generate_flat(root, files, seed):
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
            data = rng.randbytes(rng.randrange(1, 20000))
        contents.append(data)
        write_file(rng.choice(dirs), rng.choice(names), i, data)


def write_file(directory, name, i, data):
    path = os.path.join(directory, name)
    if os.path.exists(path):
        path = os.path.join(directory, "u%d.dat" % i)
    with open(path, "wb") as out:
        out.write(data)


DEEP_LEVELS = 8


def deep_directories(root, count, rng):
    """A random tree of directories at most DEEP_LEVELS deep."""
    dirs = [root]
    open_dirs = [(root, 0)]  # those that may have children
    for d in range(count):
        parent, depth = rng.choice(open_dirs)
        path = os.path.join(parent, "d%d" % d)
        os.mkdir(path)
        dirs.append(path)
        if depth + 1 < DEEP_LEVELS:
            open_dirs.append((path, depth + 1))
    return dirs


def generate_deep(root, files, seed):
    rng = random.Random(seed)
    dirs = deep_directories(root, max(DEEP_LEVELS, files * 14 // 200), rng)
    names = ["f%d.dat" % i for i in range(max(1, files // 3))]
    late = 24 * max(1, files // 50000)  # files of 1 MiB alike but for 8 bytes in the middle
    middle = rng.randbytes(MiB)
    made = []  # (size, content seed) of each file, for the copies
    for i in range(files):
        if i % (files // late) == 0 and i // (files // late) < late:
            data = bytearray(middle)
            data[MiB // 2:MiB // 2 + 8] = rng.randbytes(8)
            data = bytes(data)
        else:
            if rng.random() < 0.2 and made:
                size, content = rng.choice(made)  # a copy
            else:
                size, content = min(int(rng.lognormvariate(8.3, 1.8)), 4 * MiB), rng.getrandbits(64)
                made.append((size, content))
            data = random.Random(content).randbytes(size)
        write_file(rng.choice(dirs), rng.choice(names), i, data)


def generate_large(root, count, size, alike, seed):
    """count files of size bytes: `alike` identical, the others differing
    from them and from each other in their last 16 bytes."""
    rng = random.Random(seed)
    block = rng.randbytes(16 * MiB)
    for i in range(count):
        with open(os.path.join(root, "big%d.bin" % i), "wb") as out:
            for _ in range(size // len(block) - 1):
                out.write(block)
            out.write(block[:-16] + (block[-16:] if i < alike else rng.randbytes(16)))


def generate_same_size(root, files, size, seed):
    """files of one size, each with its own bytes, 100 to a directory."""
    rng = random.Random(seed)
    for i in range(files):
        directory = os.path.join(root, "s%d" % (i // 100))
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, "f%d.bin" % i), "wb") as out:
            out.write(rng.randbytes(size))


def write_bytes(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        os.write(fd, data)
    finally:
        os.close(fd)


def generate_wide(root, files, pairs, seed):
    """files of 4096 bytes, 100 to a directory in sibling directories of one
    parent; `pairs` of them copies of as many others, anywhere."""
    rng = random.Random(seed)
    parent = os.path.join(root, "wide")
    os.mkdir(parent)
    directories = max(1, files // 100)
    for d in range(directories):
        os.mkdir(os.path.join(parent, "d%04d" % d))
    chosen = rng.sample(range(files), 2 * pairs)
    original_of = dict(zip(chosen[:pairs], chosen[pairs:]))
    for i in range(files):
        content = random.Random(seed * 1000003 + original_of.get(i, i))
        write_bytes(os.path.join(parent, "d%04d" % (i % directories), "f%06d.bin" % i), content.randbytes(4096))


USR_PARTS = ("/usr/lib", "/usr/share", "/usr/include")


def copy_usr(root, seed):
    """A copy of the machine's /usr/lib, /usr/share and /usr/include, or,
    where they hold fewer than 100,000 files, a generated deep tree of
    130,000 (what it is is printed)."""
    present = [part for part in USR_PARTS if os.path.isdir(part)]
    files = sum(len(f) for part in present for _, _, f in os.walk(part))
    if files >= 100000:
        for part in present:
            subprocess.run(["cp", "-a", part, os.path.join(root, os.path.basename(part))], check=True)
        return "copy of %s (%d names)" % (", ".join(present), files)
    generate_deep(root, 130000, seed)
    return "generated deep tree of 130,000 files (/usr holds only %d)" % files


def generate_tiny(root, files, seed):
    """files of 1 to 64 bytes, 100 to a directory, 30% of them copies of
    another file; many directories of 100 under a hundred parents."""
    rng = random.Random(seed)
    copies = files * 3 // 10
    directories = max(1, files // 100)
    groups = max(1, int(directories ** 0.5))
    made = []
    for d in range(directories):
        parent = os.path.join(root, "p%03d" % (d % groups))
        if d < groups:
            os.mkdir(parent)
        os.mkdir(os.path.join(parent, "d%05d" % d))
    for i in range(files):
        if i < files - copies or not made:
            data = rng.randbytes(rng.randrange(1, 65))
            if len(made) < 200000:
                made.append(data)
        else:
            data = rng.choice(made)
        d = i % directories
        write_bytes(os.path.join(root, "p%03d" % (d % groups), "d%05d" % d, "f%d" % (i // directories)), data)


def generate_links(root, files, copies, links, seed):
    """files of 1 byte to 16 KiB in 100 directories, each with `links` more
    names in other directories (hard links); `copies` of them copies of
    another file."""
    rng = random.Random(seed)
    directories = 100
    for d in range(directories):
        os.mkdir(os.path.join(root, "d%03d" % d))
    made = []
    for i in range(files):
        if i >= files - copies and made:
            data = rng.choice(made)
        else:
            data = rng.randbytes(rng.randrange(1, 16385))
            made.append(data)
        first = os.path.join(root, "d%03d" % (i % directories), "f%05d" % i)
        write_bytes(first, data)
        for link in range(links):
            os.link(first, os.path.join(root, "d%03d" % rng.randrange(directories), "l%05d_%d" % (i, link)))


# ---- Measuring -----------------------------------------------------------------

class Run:
    def __init__(self, wall, cpu, peak):
        self.wall, self.cpu, self.peak = wall, cpu, peak


def drop_caches():
    """True when the page cache could be dropped (root, and permitted)."""
    try:
        subprocess.run(["sync"], check=True)
        with open("/proc/sys/vm/drop_caches", "w") as control:
            control.write("3\n")
        return True
    except OSError:
        return False


def measure(argv, cwd, ok=(0,)):
    """Wall seconds, CPU seconds (user + system) and peak resident
    kilobytes of one run.  GNU time runs the program: a child forked from
    this Python process would count Python's own memory in its peak."""
    report = os.path.join(cwd, "time.out")
    start = time.monotonic()
    status = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", report] + argv, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True).returncode
    wall = time.monotonic() - start
    if status not in ok:
        raise SystemExit("failed (%d): %s" % (status, " ".join(argv)))
    with open(report) as figures:
        user, system, peak = figures.read().split()[-3:]
    return Run(wall, float(user) + float(system), int(peak))


class Rounds:
    """Runs of several tools taken in turns; medians and median ratios."""

    def __init__(self, tools, cwd, rounds, before_each=lambda: None, ok=(0,)):
        self.runs = {name: [] for name in tools}
        order = list(tools.items())
        for r in range(rounds):
            for name, argv in (order if r % 2 == 0 else order[::-1]):
                before_each()
                self.runs[name].append(measure(argv, cwd, ok))

    def wall(self, name):
        return statistics.median(r.wall for r in self.runs[name])

    def cpu(self, name):
        return statistics.median(r.cpu for r in self.runs[name])

    def peak(self, name):
        return max(r.peak for r in self.runs[name])

    def median_peak(self, name):
        return statistics.median(r.peak for r in self.runs[name])

    def ratio(self, mine, against, what="wall"):
        return statistics.median(getattr(a, what) / max(getattr(b, what), 1e-6)
                                 for a, b in zip(self.runs[mine], self.runs[against]))

    def show(self, label):
        for name in self.runs:
            print("%-14s %-12s %9.3f s %8.2f s cpu %10d KiB" %
                  (label, name, self.wall(name), self.cpu(name), self.peak(name)), flush=True)


class Targets:
    def __init__(self):
        self.lines = []

    def check(self, what, value, limit, unit="x"):
        self.lines.append((what, "%.2f%s" % (value, unit), "<= %.2f%s" % (limit, unit),
                           "met" if value <= limit else "MISSED"))

    def flag(self, what, ok):
        self.lines.append((what, "yes" if ok else "no", "yes", "met" if ok else "MISSED"))

    def not_measured(self, what, why):
        self.lines.append((what, "-", "", "not measured: " + why))

    def show(self):
        print("\nTargets")
        for what, value, limit, verdict in self.lines:
            print("  %-58s %9s %9s  %s" % (what, value, limit, verdict))


# ---- What the list files say ------------------------------------------------------

# DOS keeps paths of up to 67 characters: deeper directories are not walked.
LONGEST_DOS_DIR = 67
# The list file's path column, which cuts longer paths.
PATH_COLUMN = 66


def as_files(paths):
    """The files a set of names is, by device and inode: a peer may list
    another name of a hard-linked file, or two names of one file."""
    files = set()
    for path in paths:
        st = os.stat(path)
        files.add((st.st_dev, st.st_ino))
    return frozenset(files)


def koz_groups(list_file, tree):
    """The duplicate sets of a list file, as files, empty files left out."""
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
    sets = (as_files(g) for g in groups.values() if len(g) > 1 and None not in g)
    return {files for files in sets if len(files) > 1}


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
            files = as_files(reached)
            if len(files) > 1:
                groups.add(files)
    return groups


def host_list_groups(host_list):
    """The duplicate sets of a host list (--host-list0), as files, empty
    files left out."""
    groups = {}
    with open(host_list, "rb") as records:
        for record in records.read().split(b"\0"):
            if record:
                group, size, path = record.split(b"\t", 2)
                if int(size) > 0:
                    groups.setdefault(int(group), set()).add(os.fsdecode(path))
    return [as_files(g) for g in groups.values()]


SHALLOW = 4  # levels below the root: 3 + 13 x 4 characters, within the DOS path whatever the aliases


def same_sets_shallow(koz_sets, tree):
    """Where the names are not DOS names, which deep directories koz walked
    is not known here: each of koz's sets must be within one of jdupes's,
    and the sets of files at most SHALLOW levels down must be the same."""
    out = subprocess.run(["jdupes", "-r", "-q", tree], capture_output=True, text=True, check=True).stdout
    jdupes_sets, shallow = [], set()
    for block in out.strip().split("\n\n"):
        paths = [p for p in block.split("\n") if p]
        jdupes_sets.append(as_files(paths))
        shallow.update(as_files(p for p in paths if os.path.relpath(p, tree).count("/") <= SHALLOW))

    def cut(sets):
        return {frozenset(s & shallow) for s in sets if len(s & shallow) > 1}

    within = all(any(k <= j for j in jdupes_sets) for k in koz_sets)
    return within and cut(koz_sets) == cut(jdupes_sets)


def list_body(list_file):
    """The list file less its creation line (the first line with a date);
    None where no list was written (no duplicates)."""
    if not os.path.exists(list_file):
        return None
    with open(list_file, "rb") as listing:
        lines = listing.read().split(b"\r\n")
    return [line for line in lines if b" created on " not in line]


# ---- Shapes ---------------------------------------------------------------------

class Shape:
    def __init__(self, args, koz, peers, targets, work):
        self.args, self.koz, self.peers, self.targets, self.work = args, koz, peers, targets, work
        self.tree = os.path.join(work, "tree")
        # koz runs in the work folder, outside its drive: the list goes there.
        self.list_file = os.path.join(work, "BENCH.LST")
        # 5: a run that left directories unsearched (deeper than DOS paths go).
        self.ok = (0,)
        self.long_names = False  # names DOS shows by aliases: the list's paths are not the host's

    def koz_run(self, mode, binary=None):
        return [binary or self.koz, "--drive", "C=" + self.tree, "/m=" + mode, "/l=bench.lst"]

    def remove_list(self):  # an existing list would ask to append or write over
        if os.path.exists(self.list_file):
            os.remove(self.list_file)

    def peer_run(self, tool):
        if tool == "rdfind":
            return [tool, "-dryrun", "true", "-outputname", os.path.join(self.work, "rdfind.txt"), self.tree]
        if tool == "rmlint":  # duplicates only, listed as fdupes lists them
            return [tool, "-T", "df", "-o", "fdupes:" + os.path.join(self.work, "rmlint.txt"), self.tree]
        return [tool, "-r", self.tree]

    def same_sets(self, label):
        """koz's ALIAS list against jdupes's sets, and the reference's lists."""
        self.remove_list()
        host_list = os.path.join(self.work, "host.list0")
        run = self.koz_run("alias")
        measure(run[:1] + ["--host-list0", host_list] + run[1:], self.work, self.ok)
        alias_list = os.path.join(self.work, "alias.lst")
        shutil.copy(self.list_file, alias_list)
        if "jdupes" in self.peers and self.long_names:
            self.targets.flag("%s: same duplicate sets as jdupes, to 4 levels" % label,
                              same_sets_shallow(host_list_groups(host_list), self.tree))
        elif "jdupes" in self.peers:
            self.targets.flag("%s: same duplicate sets as jdupes" % label,
                              koz_groups(alias_list, self.tree) == jdupes_groups(self.tree))
        else:
            self.targets.not_measured("%s: same duplicate sets as jdupes" % label, "no jdupes")
        if not self.args.reference_koz:
            self.targets.not_measured("%s: list files as the reference koz's" % label, "no --reference-koz")
            return
        same = True
        for mode in ("name", "alias"):
            self.remove_list()
            measure(self.koz_run(mode), self.work, self.ok)
            mine = list_body(self.list_file)
            self.remove_list()
            measure(self.koz_run(mode, self.args.reference_koz), self.work, self.ok)
            same = same and mine == list_body(self.list_file)
        self.targets.flag("%s: list files as the reference koz's, both modes" % label, same)


def run_tree(shape, label, files):
    tools = {
        "find": ["find", shape.tree, "-type", "f", "-printf", "%s %p\n"],
        "koz NAME": shape.koz_run("name"),
        "koz ALIAS": shape.koz_run("alias"),
    }
    if "jdupes" in shape.peers:
        tools["jdupes"] = shape.peer_run("jdupes")
    subprocess.run(["find", shape.tree, "-type", "f"], stdout=subprocess.DEVNULL)  # warm the cache
    rounds = Rounds(tools, shape.work, shape.args.rounds, shape.remove_list)
    rounds.show(label)
    others = [p for p in shape.peers if p != "jdupes"]
    if others:
        Rounds({p: shape.peer_run(p) for p in others}, shape.work, shape.args.peer_runs).show(label)
    t = shape.targets
    print("%-14s koz NAME %.2f x find; koz ALIAS %.2f x find" %
          (label, rounds.ratio("koz NAME", "find"), rounds.ratio("koz ALIAS", "find")))
    if "jdupes" in tools:
        t.check("%s: ALIAS wall / jdupes -r" % label, rounds.ratio("koz ALIAS", "jdupes"), 0.5)
        for mode in ("ALIAS", "NAME"):
            t.check("%s: %s peak memory / jdupes" % (label, mode), rounds.peak("koz " + mode) /
                    rounds.peak("jdupes"), 1.0)
        if label.startswith("deep") and files >= 200000:
            t.check("%s: ALIAS CPU seconds / jdupes" % label, rounds.ratio("koz ALIAS", "jdupes", "cpu"), 1.0)
        print("%-14s koz ALIAS CPU %.2f x jdupes" % (label, rounds.ratio("koz ALIAS", "jdupes", "cpu")))
    if label.startswith("deep") and files >= 200000:
        t.check("%s: NAME wall / find walk" % label, rounds.ratio("koz NAME", "find"), 1.1)
    shape.same_sets(label)
    if files <= 50000:
        run_cold(shape, label)
    if label.startswith("flat") and shutil.which("tmux") and shape.args.screen:
        run_screen(shape, label)


def run_cold(shape, label):
    what = "%s cold cache: ALIAS wall / jdupes -r" % label
    if "jdupes" not in shape.peers:
        shape.targets.not_measured(what, "no jdupes")
        return
    if not shape.args.cold:
        shape.targets.not_measured(what, "left out (--no-cold)")
        return
    if not drop_caches():
        shape.targets.not_measured(what, "the page cache cannot be dropped here (needs root)")
        return

    def before():
        shape.remove_list()
        drop_caches()

    rounds = Rounds({"koz ALIAS": shape.koz_run("alias"), "jdupes": shape.peer_run("jdupes")}, shape.work,
                    shape.args.rounds, before)
    rounds.show(label + " cold")
    shape.targets.check(what, rounds.ratio("koz ALIAS", "jdupes"), 0.5)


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


def run_screen(shape, label):
    """The ALIAS run in a terminal against the run without one, in turns."""
    quiet, shown = [], []
    for _ in range(max(shape.args.rounds, 9)):
        shape.remove_list()
        quiet.append(measure(shape.koz_run("alias"), shape.work).wall)
        shape.remove_list()
        shown.append(measure_in_tmux(shape.koz_run("alias"), shape.work))
    ratios = sorted(t / q for t, q in zip(shown, quiet))
    print("%-14s koz ALIAS in tmux %.3f s, without a terminal %.3f s (medians of %d): the screen costs %+.1f%%"
          " of the run (median of the pairs)" % (label, statistics.median(shown), statistics.median(quiet),
                                                  len(ratios), 100.0 * (ratios[len(ratios) // 2] - 1.0)))


def run_large(shape, label):
    files = sorted(os.path.join(shape.tree, f) for f in os.listdir(shape.tree))
    tools = {"cat": ["sh", "-c", "cat \"$@\" > /dev/null", "cat"] + files, "koz ALIAS": shape.koz_run("alias")}
    if "jdupes" in shape.peers:
        tools["jdupes"] = shape.peer_run("jdupes")
    measure(tools["cat"], shape.work)  # warm the cache
    rounds = Rounds(tools, shape.work, shape.args.rounds, shape.remove_list)
    rounds.show(label)
    shape.targets.check("%s: ALIAS wall / one cat of the files" % label, rounds.ratio("koz ALIAS", "cat"), 1.3)
    if "jdupes" in tools:
        shape.targets.check("%s: ALIAS wall / jdupes -r" % label, rounds.ratio("koz ALIAS", "jdupes"), 0.35)
    shape.same_sets(label)


def run_same_size(work, args, koz):
    tree = os.path.join(work, "same")
    os.mkdir(tree)
    generate_same_size(tree, args.same_size, 16384, args.seed)
    list_file = os.path.join(work, "BENCH.LST")
    rounds = Rounds({"read once": ["sh", "-c", "find '%s' -type f -print0 | xargs -0 cat > /dev/null" % tree],
                     "koz ALIAS": [koz, "--drive", "C=" + tree, "/m=alias", "/l=bench.lst"]}, work, args.rounds,
                    lambda: os.path.exists(list_file) and os.remove(list_file))
    print("%-14s one size, other bytes: reading them once %.3f s, koz ALIAS %.3f s (x%.2f)" %
          ("same %d" % args.same_size, rounds.wall("read once"), rounds.wall("koz ALIAS"),
           rounds.ratio("koz ALIAS", "read once")))


def run_tagging(args, targets):
    out = subprocess.run([args.tag_bench, "--tags", str(args.tags), "--rounds", str(4 * args.rounds + 1)],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines()[:-1]:
        print("%-14s %s" % ("tag %d" % args.tags, line), flush=True)
    slowest = float(out.splitlines()[-1].split()[-2])
    targets.check("Alt-T: %d entries tagged and the page drawn, slowest rule" % args.tags, slowest * 1e3, 100,
                  " ms")


def generate_identical(root, files):
    for i in range(files):
        with open(os.path.join(root, "f%d.txt" % i), "w") as out:
            out.write("the same contents\n")


def run_few_descriptors(work, args, koz, targets):
    out = os.path.join(work, "out")
    os.mkdir(out)
    list_file = os.path.join(out, "BENCH.LST")
    limited = ["sh", "-c", 'ulimit -n 8 && exec "$0" "$@"']
    walls = {}
    for files in (args.few_descriptors // 4, args.few_descriptors):
        tree = os.path.join(work, "same%d" % files)
        os.mkdir(tree)
        generate_identical(tree, files)
        run = [koz, "--drive", "C=" + tree, "--drive", "Z=" + out, "/m=alias", "/l=Z:bench.lst"]
        rounds = Rounds({"no limit": run, "ulimit -n 8": limited + run}, work, args.rounds,
                        lambda: os.path.exists(list_file) and os.remove(list_file))
        with open(list_file, "rb") as listed:
            grouped = sum(1 for line in listed if line.rstrip().endswith(b" 1"))
        walls[files] = rounds.wall("ulimit -n 8")
        print("%-14s identical: no limit %.3f s, ulimit -n 8 %.3f s (x%.2f), %d of them in one group" %
              ("fds %d" % files, rounds.wall("no limit"), walls[files], rounds.ratio("ulimit -n 8", "no limit"),
               grouped), flush=True)
        shutil.rmtree(tree)
    files = args.few_descriptors
    targets.check("%d identical files: ulimit -n 8 / no limit" % files, rounds.ratio("ulimit -n 8", "no limit"), 3.0)
    targets.check("ulimit -n 8: %d files / a quarter of them" % files, walls[files] / max(walls[files // 4], 1e-6),
                  4.0 * 1.5)
    targets.flag("ulimit -n 8: all %d files in one group" % files, grouped == files)


# The shapes of the walk's floor: each times the bare walk, both modes, the
# reference koz when given, and the peers its targets name, in rounds; the
# other installed peers run once.  (label, timed peers, targets): a target
# is (what, mine, against, measure, limit).
FLOOR_SHAPES = {
    "wide": ("wide 100000", ["jdupes"],
             [("NAME wall / find walk", "koz NAME", "find", "wall", 1.1),
              ("ALIAS CPU seconds / jdupes", "koz ALIAS", "jdupes", "cpu", 1.0)]),
    "usr": ("usr copy", ["jdupes -z"],
            [("NAME wall / find walk", "koz NAME", "find", "wall", 1.1),
             ("ALIAS peak memory / jdupes -z", "koz ALIAS", "jdupes -z", "peak", 1.0)]),
    "tiny": ("tiny %d", ["rdfind"],
             [("NAME wall / find walk", "koz NAME", "find", "wall", 1.1),
              ("ALIAS wall / rdfind", "koz ALIAS", "rdfind", "wall", 0.5)]),
    "links": ("links 10000", ["rdfind", "jdupes"],
              [("ALIAS CPU seconds / rdfind", "koz ALIAS", "rdfind", "cpu", 1.0)]),
}


# The same binary's median peaks differ by up to about 1.5% from one set of
# rounds to the next (the threads' heaps): "at most the reference's" allows that.
PEAK_NOISE = 1.02


def floor_peer_run(shape, peer):
    if peer == "jdupes -z":
        return ["jdupes", "-r", "-z", shape.tree]
    return shape.peer_run(peer)


def make_floor_tree(kind, shape, args):
    """The tree of one shape, and what it is."""
    if kind == "wide":
        generate_wide(shape.tree, 100000, 10000, args.seed)
        return "100,000 files of 4096 B in 1,000 sibling directories, 10,000 copies"
    if kind == "usr":
        shape.ok = (0, 5)  # its deepest directories are deeper than DOS paths go
        shape.long_names = True
        return copy_usr(shape.tree, args.seed)
    if kind == "tiny":
        generate_tiny(shape.tree, args.scale, args.seed)
        return "%d files of 1-64 B in %d directories, 30%% copies, on %s" % (
            args.scale, max(1, args.scale // 100), shape.work)
    generate_links(shape.tree, 10000, 1000, 4, args.seed)
    return "10,000 files of 1 B-16 KiB in 100 directories, 4 more hard links each, 1,000 copies"


def run_floor(shape, kind):
    label, timed_peers, targets = FLOOR_SHAPES[kind]
    if "%d" in label:
        label = label % shape.args.scale
    print("%-14s %s" % (label, make_floor_tree(kind, shape, shape.args)), flush=True)
    tools = {"find": ["find", shape.tree, "-type", "f", "-printf", "%s %p\n"],
             "koz NAME": shape.koz_run("name"), "koz ALIAS": shape.koz_run("alias")}
    reference = shape.args.reference_koz
    if reference:
        tools["ref NAME"] = shape.koz_run("name", reference)
        tools["ref ALIAS"] = shape.koz_run("alias", reference)
    present = [p for p in timed_peers if p.split()[0] in shape.peers]
    for peer in present:
        tools[peer] = floor_peer_run(shape, peer)
    subprocess.run(["find", shape.tree, "-type", "f"], stdout=subprocess.DEVNULL)  # warm the cache
    rounds = Rounds(tools, shape.work, shape.args.rounds, shape.remove_list, shape.ok)
    rounds.show(label)
    others = [p for p in ("rmlint", "fdupes", "jdupes", "rdfind") if p in shape.peers and p not in present and
              not (p == "fdupes" and kind == "tiny")]  # fdupes takes minutes on a million files
    if others:
        Rounds({p: floor_peer_run(shape, p) for p in others}, shape.work, shape.args.peer_runs).show(label)
    for mode in ("NAME", "ALIAS"):
        print("%-14s koz %-5s wall %.2f x find, CPU %.2f x find's%s" % (
            label, mode, rounds.ratio("koz " + mode, "find"), rounds.ratio("koz " + mode, "find", "cpu"),
            ", wall %.2f x the reference's" % rounds.ratio("koz " + mode, "ref " + mode) if reference else ""))
    t = shape.targets
    for what, mine, against, measure_, limit in targets:
        what = "%s: %s" % (label, what)
        if against not in tools:
            t.not_measured(what, "no %s" % against.split()[0])
        elif measure_ == "peak":
            t.check(what, rounds.peak(mine) / rounds.peak(against), limit)
        else:
            t.check(what, rounds.ratio(mine, against, measure_), limit)
    for mode in ("NAME", "ALIAS"):
        if reference:
            # Medians: a run's peak moves by a few per cent with the threads' timing.
            t.check("%s: %s peak memory / the reference koz's" % (label, mode),
                    rounds.median_peak("koz " + mode) / rounds.median_peak("ref " + mode), PEAK_NOISE)
    if kind == "tiny":
        show_per_file(shape, label)
    shape.same_sets(label)


def show_per_file(shape, label):
    """The peak above an empty drive's, by file."""
    empty = os.path.join(shape.work, "empty")
    os.mkdir(empty)
    for mode in ("name", "alias"):
        shape.remove_list()
        base = measure([shape.koz, "--drive", "C=" + empty, "/m=" + mode, "/l=bench.lst"], shape.work)
        shape.remove_list()
        run = measure(shape.koz_run(mode), shape.work)
        print("%-14s koz %-5s %d KiB peak, %.0f bytes a file above an empty drive" %
              (label, mode.upper(), run.peak, (run.peak - base.peak) * 1024.0 / shape.args.scale), flush=True)


def in_scratch(run, *arguments, where=None):
    work = tempfile.mkdtemp(prefix="koz-bench-", dir=where or os.environ.get("KOZ_BENCH_DIR"))
    try:
        run(work, *arguments)
    finally:
        shutil.rmtree(work)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--koz", required=True, help="the koz binary")
    parser.add_argument("--files", type=int, nargs="+", default=[50000, 200000])
    shapes = ["flat", "deep", "large"] + list(FLOOR_SHAPES)
    parser.add_argument("--shapes", nargs="+", default=shapes, choices=shapes)
    parser.add_argument("--rounds", type=int, default=5, help="rounds of runs taken in turns; medians count")
    parser.add_argument("--peer-runs", type=int, default=1, help="runs of fdupes and rdfind")
    parser.add_argument("--seed", type=int, default=2026)
    parser.add_argument("--same-size", type=int, default=10000, help="files in the run of one size (0: none)")
    parser.add_argument("--scale", type=int, default=1000000, help="files in the tiny tree")
    parser.add_argument("--tags", type=int, default=50000, help="entries Alt-T tags (0: none)")
    parser.add_argument("--tag-bench", help="the tag_bench binary (bench/tag_bench.cpp)")
    parser.add_argument("--few-descriptors", type=int, default=0,
                        help="identical files read under ulimit -n 8 (0: none)")
    parser.add_argument("--no-screen", dest="screen", action="store_false", help="leave out the tmux runs")
    parser.add_argument("--no-cold", dest="cold", action="store_false",
                        help="leave out the cold runs (they drop the page cache of the whole machine)")
    parser.add_argument("--reference-koz", help="a koz whose list files must be those of --koz")
    args = parser.parse_args()
    koz = os.path.abspath(args.koz)
    peers = [tool for tool in ("fdupes", "jdupes", "rdfind", "rmlint") if shutil.which(tool)]
    targets = Targets()

    def tree_shape(work, kind, files):
        shape = Shape(args, koz, peers, targets, work)
        os.mkdir(shape.tree)
        (generate_flat if kind == "flat" else generate_deep)(shape.tree, files, args.seed)
        run_tree(shape, "%s %d" % (kind, files), files)

    def large_shape(work, count, size, alike, label):
        shape = Shape(args, koz, peers, targets, work)
        os.mkdir(shape.tree)
        generate_large(shape.tree, count, size, alike, args.seed)
        run_large(shape, label)

    print("%-14s %-12s %11s %14s %14s" % ("shape", "run", "wall", "cpu", "peak"))
    for kind in ("flat", "deep"):
        for files in args.files if kind in args.shapes else []:
            in_scratch(tree_shape, kind, files)
    if "large" in args.shapes:
        in_scratch(large_shape, 12, 128 * MiB, 6, "large 12x128M")
        in_scratch(large_shape, 4, 1024 * MiB, 2, "large 4x1G")
    if args.same_size > 0:
        in_scratch(run_same_size, args, koz)
    if args.tags > 0 and args.tag_bench:
        run_tagging(args, targets)
    elif args.tags > 0:
        targets.not_measured("Alt-T: %d entries tagged and the page drawn" % args.tags, "no --tag-bench")
    if args.few_descriptors > 0:
        in_scratch(run_few_descriptors, args, koz, targets)

    def floor_shape(work, kind):
        shape = Shape(args, koz, peers, targets, work)
        os.mkdir(shape.tree)
        run_floor(shape, kind)

    for kind in FLOOR_SHAPES:
        if kind in args.shapes:
            # The tiny tree is on tmpfs (/dev/shm, or KOZ_BENCH_TMPFS).
            tmpfs = os.environ.get("KOZ_BENCH_TMPFS", "/dev/shm") if kind == "tiny" else None
            in_scratch(floor_shape, kind, where=tmpfs)
    targets.show()
    return 0


if __name__ == "__main__":
    sys.exit(main())
