#!/usr/bin/env python3
"""Cuts the power at every instant of a real run, in three models of what
a disk keeps, and checks what the next real run makes of each state.

    powerloss.py TOOL_DIR [--jobs N] [--models ordered,volumes,weak]

For each of Tolvane, Tolvane -html and Brimmet: a host folder holds the
earlier outputs, private (0600) and another user's (nobody), as root runs
over an author's files. One run on new definitions is recorded under
strace, every call that changes the tool and scripts folders resolved to
its file. From that record every state that a power cut can leave is
built, in three models:

  ordered   one volume whose names persist in program order (ext4
            data=ordered, NTFS): the names are any prefix of the run's
            name operations that holds all before the last fsync;
  volumes   the same with the scripts folder on a volume of its own: each
            folder keeps its own order, and an fsync orders its own
            volume alone;
  weak      the least that POSIX promises: a folder's names are durable
            only up to its own fsync, each folder independently; after
            that any prefix of its operations, with up to two of them
            dropped.

In every model a file's data is safe from its fsync; data written after
it may be cut at any 4 KiB boundary. Each distinct state is laid out in a
fresh host folder and settled by the next real run of the same program
(on a definition file that is not there, so that it puts right what it
finds and writes nothing of its own). Checked: at the cut, every output's
name leads to a whole file, earlier or new; after the next run, the set
is whole (all earlier or all new, byte for byte), nothing lies beside it,
and owner and permissions are kept. Prints the table of states, settled
and failed per program and model, and fails on any failed state. Needs
root and strace.
"""
import argparse
import collections
import concurrent.futures
import grp
import itertools
import os
import pwd
import re
import shutil
import sys
import tempfile

from runs import FOLDERS, NO_PAUSE, OWNER, copy_host, read, run, unpaused

BLOCK = 4096
TOOL_FILES = ("Tolvane", "Brimmet", "Tolvane.cs")
MISSING = "missing"  # the definition file of the settling run


class Program:
    def __init__(self, name, exe, options, outputs, ext):
        self.name, self.exe, self.options = name, exe, options
        self.outputs, self.ext = outputs, ext

    def args(self, host, stem):
        return [os.path.join(host, "Tolvane", self.exe)] + self.options + [
            stem + self.ext]


PROGRAMS = [
    Program("Tolvane", "Tolvane", [], [
        "scripts/quickchat.cs", "Tolvane/MapFKeys.txt",
        "Tolvane/MapNumpad.txt"], ".txt"),
    Program("Tolvane -html", "Tolvane", ["-html"], [
        "scripts/quickchat.cs", "Tolvane/MapFKeys.html",
        "Tolvane/MapNumpad.html"], ".txt"),
    Program("Brimmet", "Brimmet", [], ["Tolvane/Brimmet.txt"], ".cs"),
]


def definitions(stem, n):
    """A few KiB of entries, so that every output spans several blocks."""
    lines = ["// %s quickchats" % stem]
    for i in range(n):
        lines.append('"%s %d" "Said by the %s set, line %d."' % (stem, i, stem, i))
    return "\n".join(lines) + "\n"


def script(stem, n):
    return "".join('Say("Team",1,"%s %d","Said by the %s script, line %d.");\n'
                   % (stem, i, stem, i) for i in range(n))


def make_template(work, tool_dir, program):
    """A host folder with the program's earlier outputs, an author's own."""
    host = os.path.join(work, "template-" + program.name.replace(" ", ""))
    for sub in FOLDERS + ("in",):
        os.makedirs(os.path.join(host, sub))
    for name in TOOL_FILES:
        shutil.copy2(os.path.join(tool_dir, name), os.path.join(host, "Tolvane"))
    for stem, n in (("old", 150), ("new", 300)):
        with open(os.path.join(host, "in", stem + ".txt"), "w") as f:
            f.write(definitions(stem, n))
        with open(os.path.join(host, "in", stem + ".cs"), "w") as f:
            f.write(script(stem, n))
    result = run(program.args(host, "old"), os.path.join(host, "in"))
    if result.returncode != 0:
        sys.exit("powerloss: the earlier run failed: %s" % result.stderr)
    for output in program.outputs:
        path = os.path.join(host, output)
        shutil.chown(path, *OWNER)
        os.chmod(path, 0o600)
    return host


# What strace records of a run: every call on a file or a descriptor, the
# paths and descriptors resolved; the closing pause skipped.
RECORD = ["strace", "-f", "-qq", "-y", "-yy", "-s", "0", "-e",
          "trace=%file,%desc,fsync,fdatasync,clock_nanosleep,nanosleep"
          ] + NO_PAUSE
# The calls of a commit, where the first run of two is killed.
COMMIT_CALLS = ("renameat2", "rename", "link", "unlink", "fsync")


def recorded(host, program, stem, trace, injected=()):
    """A run of `program` on `stem` in `host`, recorded in `trace`, with
    strace's further injections: its result, and its record's lines."""
    result = run(RECORD + list(injected) + ["-o", trace] +
                 program.args(host, stem), os.path.join(host, "in"))
    return result, open(trace).read().splitlines()


def outcome(work, template, program):
    """The new outputs of a normal run, and its record under strace."""
    host = copy_host(template, os.path.join(work, "trace"))
    result, lines = recorded(host, program, "new",
                             os.path.join(work, "trace.txt"))
    if result.returncode != 0:
        sys.exit("powerloss: the recorded run failed: %s" % result.stderr)
    new = {o: read(os.path.join(host, o)) for o in program.outputs}
    shutil.rmtree(host)
    return new, lines, host


def counted(lines, names, after=0):
    """(name, k) for every call of `names` in the record from line `after`
    on, k counting each name's calls from the start."""
    seen = collections.Counter()
    points = []
    for i, line in enumerate(lines):
        m = re.match(r"(?:\d+ +)?([a-z0-9_]+)\(", line)
        if not m or m.group(1) not in names:
            continue
        seen[m.group(1)] += 1
        if i >= after:
            points.append((m.group(1), seen[m.group(1)]))
    return points


def two_runs(work, template, program, old, label, injected, points):
    """For each kill point, the first run (with `injected`) killed there
    and the run after it, which only settles, recorded together as one
    record: the records of all points."""
    def one(point):
        name, k = point
        host = copy_host(template, os.path.join(work, "two-%s-%d" % point))
        trace = host + ".txt"
        first, lines = recorded(host, program, "new", trace, list(injected) + [
            "-e", "inject=%s:signal=KILL:when=%d" % (name, k)])
        if first.returncode not in (-9, 137):
            shutil.rmtree(host)
            return None
        _, more = recorded(host, program, MISSING, trace)
        record = Record(host, program, old)
        record.parse(lines, os.path.join(host, "in"))
        record.parse(more, os.path.join(host, "in"), spare=True)
        shutil.rmtree(host)
        os.remove(trace)
        return record
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        return [r for r in pool.map(one, points) if r is not None]


# --- The record: the run's operations on the two folders -------------------

CALL = re.compile(r"^(?:\d+ +)?([a-z0-9_]+)\((.*)\) += (-?\d+)(?:<(.*)>)?")
PATH_ARG = re.compile(r'"((?:[^"\\]|\\.)*)"')
DIRFD = re.compile(r"(?:AT_FDCWD|\d+)<([^>]*)>")
FD = re.compile(r"^(\d+)<([^>]*)>")


class Inode:
    def __init__(self, content, size, mode, owner):
        self.content = content  # ("old", output) or ("new", output)
        self.size, self.mode, self.owner = size, mode, owner


class Record:
    """The run's operations in order: name operations on a folder, data
    written to a file, attributes set, and the fsyncs."""

    def __init__(self, host, program, old):
        self.host = host
        self.events = []  # (kind, folder, details...)
        self.inodes = []
        self.names = {f: {} for f in FOLDERS}  # in program order, now
        for output in program.outputs:
            folder, name = output.split("/")
            self.names[folder][name] = self.inode(
                ("old", output), len(old[output]), 0o600, OWNER)
        self.fds = {}
        self.outputs = program.outputs

    def inode(self, content, size, mode, owner):
        self.inodes.append(Inode(content, size, mode, owner))
        return len(self.inodes) - 1

    def place(self, path):
        """(folder, name) of a path in the host's two folders, else None."""
        rel = os.path.relpath(os.path.normpath(path), self.host)
        parts = rel.split(os.sep)
        if len(parts) == 2 and parts[0] in FOLDERS:
            return parts[0], parts[1]
        if len(parts) == 1 and parts[0] in FOLDERS:
            return parts[0], None
        return None

    def output_of(self, folder, name):
        for output in self.outputs:
            if name.startswith(output.split("/")[1] + ".") and output.startswith(folder):
                return output
        sys.exit("powerloss: the run made a file of no output: %s/%s" % (folder, name))

    def name_op(self, kind, folder, a, b=None, ino=None):
        """Records a name operation with the file (or, for an exchange, the
        two files) that it acts on, and applies it in program order."""
        names = self.names[folder]
        if kind == "create":
            names[a] = ino
        elif kind == "rename":
            ino = names.pop(a)
            names[b] = ino
        elif kind == "exchange":
            ino = (names[a], names[b])
            names[a], names[b] = names[b], names[a]
        elif kind == "link":
            ino = names[b] = names[a]
        elif kind == "unlink":
            ino = names.pop(a)
        self.events.append(("name", folder, (folder, kind, a, b, ino)))

    def parse(self, lines, cwd, spare=False):
        """Takes in the calls of one run. A run's file is new content of
        an output where it is of the recorded run, and spare where it is of
        a run after it that only settles (and so removes it again)."""
        self.spare, self.fds = spare, {}
        for line in lines:
            m = CALL.match(line)
            if not m or int(m.group(3)) < 0:
                continue
            call, args, ret, ret_path = m.groups()
            self.call(call, args, int(ret), ret_path, cwd)

    def paths(self, args, cwd):
        """The path arguments, each resolved against its folder."""
        found, at = [], cwd
        for piece in re.split(r", (?=(?:[^\"]*\"[^\"]*\")*[^\"]*$)", args):
            d = DIRFD.fullmatch(piece)
            if d:
                at = d.group(1)
                continue
            p = PATH_ARG.fullmatch(piece)
            if p:
                found.append(self.place(os.path.join(at, p.group(1))))
                at = cwd
        return found

    def call(self, call, args, ret, ret_path, cwd):
        fd = FD.match(args)
        if call in ("openat", "open", "creat") and ret_path:
            where = self.place(ret_path)
            if where is None or where[1] is None:
                return
            folder, name = where
            if name not in self.names[folder]:
                if "O_CREAT" not in args and call != "creat":
                    return
                mode = int(re.search(r", (0\d+)$", args).group(1), 8)
                self.name_op("create", folder, name, ino=self.inode(
                    ("spare" if self.spare else "new",
                     self.output_of(folder, name)), 0, mode & 0o7777,
                    ("root", "root")))
            ino = self.names[folder][name]
            self.fds[ret] = [ino, 0]
            if "O_TRUNC" in args:
                self.events.append(("size", ino, 0))
        elif call in ("write", "pwrite64", "writev", "pwritev") and fd:
            target = self.fds.get(int(fd.group(1)))
            if target:
                if call.startswith("pwrite"):
                    end = int(args.rsplit(", ", 1)[1]) + ret
                else:
                    target[1] += ret
                    end = target[1]
                self.events.append(("size", target[0], max(end, self.size_now(target[0]))))
        elif call == "ftruncate" and fd:
            target = self.fds.get(int(fd.group(1)))
            if target:
                self.events.append(("size", target[0], int(args.rsplit(", ", 1)[1])))
        elif call in ("fchmod", "fchown") and fd:
            target = self.fds.get(int(fd.group(1)))
            if target:
                rest = args.split(", ")[1:]
                if call == "fchmod":
                    self.events.append(("mode", target[0], int(rest[0], 8)))
                else:
                    owner = (pwd.getpwuid(int(rest[0])).pw_name,
                             grp.getgrgid(int(rest[1])).gr_name)
                    self.events.append(("owner", target[0], owner))
        elif call in ("fsync", "fdatasync") and fd:
            where = self.place(fd.group(2))
            if where and where[1] is None:
                self.events.append(("dirsync", where[0]))
            elif int(fd.group(1)) in self.fds:
                self.events.append(("sync", self.fds[int(fd.group(1))][0], where[0]))
        elif (call in ("dup", "dup2", "dup3") or "F_DUPFD" in args) and fd:
            if int(fd.group(1)) in self.fds:
                self.fds[ret] = self.fds[int(fd.group(1))]
        elif call == "close" and fd:
            self.fds.pop(int(fd.group(1)), None)
        elif call in ("rename", "renameat", "renameat2", "link", "linkat"):
            (src, dst) = self.paths(args, cwd)[:2]
            if src is None or dst is None:
                return
            if src[0] != dst[0]:
                sys.exit("powerloss: a rename across folders: %s" % args)
            kind = "exchange" if "RENAME_EXCHANGE" in args else (
                "link" if call.startswith("link") else "rename")
            self.name_op(kind, src[0], src[1], dst[1])
        elif call in ("unlink", "unlinkat") and "AT_REMOVEDIR" not in args:
            (where,) = self.paths(args, cwd)[:1]
            if where and where[1] in self.names[where[0]]:
                self.name_op("unlink", where[0], where[1])

    def size_now(self, ino):
        for event in reversed(self.events):
            if event[0] == "size" and event[1] == ino:
                return event[2]
        return self.inodes[ino].size if self.inodes[ino].content[0] == "old" else 0


# --- The crash states --------------------------------------------------------

def timeline(record, program_new, complete=True):
    """For every instant t (after t events): each folder's name operations
    so far, where each folder's and each volume's last fsync lies, and the
    inodes' sizes, durable sizes and attributes."""
    inodes = [[i.size, i.size if i.content[0] == "old" else 0, i.mode, i.owner]
              for i in record.inodes]
    ops = {f: [] for f in FOLDERS}
    seq = []  # name ops of the one volume, in order
    dir_synced = {f: 0 for f in FOLDERS}  # ops of the folder before its fsync
    vol_synced = {f: 0 for f in FOLDERS}  # ... before any fsync on its volume
    one_synced = 0
    instants = []

    def snapshot():
        instants.append((
            {f: list(ops[f]) for f in FOLDERS}, list(seq), dict(dir_synced),
            dict(vol_synced), one_synced, [list(i) for i in inodes]))

    snapshot()
    for event in record.events:
        kind = event[0]
        if kind == "name":
            ops[event[1]].append(event[2])
            seq.append(event[2])
        elif kind == "size":
            inodes[event[1]][0] = event[2]
        elif kind == "mode":
            inodes[event[1]][2] = event[2]
        elif kind == "owner":
            inodes[event[1]][3] = event[2]
        elif kind == "sync":
            inodes[event[1]][1] = inodes[event[1]][0]
            vol_synced[event[2]] = len(ops[event[2]])
            one_synced = len(seq)
        elif kind == "dirsync":
            dir_synced[event[1]] = vol_synced[event[1]] = len(ops[event[1]])
            one_synced = len(seq)
        snapshot()
    for ino, inode in zip(record.inodes, inodes):
        if (ino.content[0] == "new" and complete and
                inode[0] != len(program_new[ino.content[1]])):
            sys.exit("powerloss: the record wrote %d bytes of %s, not %d" % (
                inode[0], ino.content[1], len(program_new[ino.content[1]])))
    return instants


def name_sets(model, instant):
    ops, seq, dir_synced, vol_synced, one_synced, _ = instant
    if model == "ordered":
        for j in range(one_synced, len(seq) + 1):
            yield seq[:j]
    elif model == "volumes":
        choices = [[ops[f][:j] for j in range(vol_synced[f], len(ops[f]) + 1)]
                   for f in FOLDERS]
        for parts in itertools.product(*choices):
            yield [op for part in parts for op in part]
    else:
        choices = []
        for f in FOLDERS:
            kept = ops[f][:dir_synced[f]]
            rest = ops[f][dir_synced[f]:]
            mine = []
            for p in range(len(rest) + 1):
                for n in range(3):
                    for dropped in itertools.combinations(range(p), n):
                        mine.append(kept + [op for i, op in enumerate(rest[:p])
                                            if i not in dropped])
            choices.append(mine)
        for parts in itertools.product(*choices):
            yield [op for part in parts for op in part]


def cuts(size, durable):
    """The sizes that an inode's data may have after the cut."""
    found = {size, durable}
    found.update(range((durable // BLOCK + 1) * BLOCK, size, BLOCK))
    return sorted(found)


def initial_names(record):
    names = {f: {} for f in FOLDERS}
    for i, inode in enumerate(record.inodes):
        if inode.content[0] == "old":
            folder, name = inode.content[1].split("/")
            names[folder][name] = i
    return names


def rename_by_inode(names, op):
    """Applies one name operation to the files it acted on in the run, so
    that where an earlier one was dropped a file can keep two names, or
    lose its only one."""
    folder, kind, a, b, ino = op
    here = names[folder]
    if kind == "create":
        here[a] = ino
    elif kind == "exchange":
        here[a], here[b] = ino[1], ino[0]
    elif kind == "link":
        here[b] = ino
    else:
        if here.get(a) == ino:
            del here[a]
        if kind == "rename":
            here[b] = ino


def states(record, instants, model):
    """Every distinct state that the model allows: a sorted tuple of
    (folder, name, inode, content, size, mode, owner)."""
    found = set()
    for instant in instants:
        inodes = instant[5]
        for ops in name_sets(model, instant):
            names = {f: dict(initial_names(record)[f]) for f in FOLDERS}
            for op in ops:
                rename_by_inode(names, op)
            named = sorted({i for f in FOLDERS for i in names[f].values()})
            options = [cuts(inodes[i][0], inodes[i][1]) for i in named]
            for sizes in itertools.product(*options):
                size_of = dict(zip(named, sizes))
                found.add(tuple(sorted(
                    (f, name, i, record.inodes[i].content, size_of[i],
                     inodes[i][2], inodes[i][3])
                    for f in FOLDERS for name, i in names[f].items())))
    return sorted(found)


# --- Laying a state out, and the next run -----------------------------------

def data(entry, old, new):
    content, size = entry[3], entry[4]
    if content[0] == "spare":
        return b"-" * size
    return old[content[1]] if content[0] == "old" else new[content[1]][:size]


def at_the_cut(state, program, old, new):
    """Outputs whose name leads to no whole file while the power is off."""
    here = {f + "/" + name: data(e, old, new) for e in state
            for f, name in [e[:2]]}
    return [o for o in program.outputs if here.get(o) not in (old[o], new[o])]


def lay_out(state, where, template, old, new):
    for sub in FOLDERS + ("in",):
        os.makedirs(os.path.join(where, sub))
    for name in TOOL_FILES:
        os.link(os.path.join(template, "Tolvane", name),
                os.path.join(where, "Tolvane", name))
    first = {}
    for entry in state:
        path = os.path.join(where, entry[0], entry[1])
        if entry[2] in first:
            os.link(first[entry[2]], path)
            continue
        first[entry[2]] = path
        with open(path, "wb") as f:
            f.write(data(entry, old, new))
        shutil.chown(path, *entry[6])
        os.chmod(path, entry[5])


def settle(state, where, template, program, old, new):
    """Lays the state out, lets the next run settle it: the problems."""
    lay_out(state, where, template, old, new)
    try:
        # The closing pause is skipped by strace's injection, so that a
        # thousand settling runs take seconds.
        result = run(unpaused(program.args(where, MISSING)),
                     os.path.join(where, "in"))
        return check(where, program, old, new, result)
    finally:
        shutil.rmtree(where, ignore_errors=True)


def check(host, program, old, new, result):
    problems = []
    err = result.stderr.decode(errors="replace").splitlines()
    said = [l for l in err if not l.endswith(": Can't open %s%s." % (
        MISSING, program.ext))]
    if result.returncode != 255 or said:
        problems.append("the next run ended with %d and said %s" % (
            result.returncode, " | ".join(said) or "nothing else"))
    for folder in FOLDERS:
        expected = {o.split("/")[1] for o in program.outputs
                    if o.startswith(folder + "/")}
        if folder == "Tolvane":
            expected.update(TOOL_FILES)
        beside = sorted(set(os.listdir(os.path.join(host, folder))) - expected)
        if beside:
            problems.append("left beside the set: " + " ".join(beside))
    kinds = set()
    for output in program.outputs:
        path = os.path.join(host, output)
        here = read(path)
        if here is None:
            problems.append(output + " missing")
            continue
        if here not in (old[output], new[output]):
            problems.append(output + " not whole")
        kinds.add("new" if here == new[output] else "old")
        st = os.stat(path)
        owner = (pwd.getpwuid(st.st_uid).pw_name, grp.getgrgid(st.st_gid).gr_name)
        if owner != OWNER or st.st_mode & 0o777 != 0o600:
            problems.append("%s is %s:%s %o" % (output, owner[0], owner[1],
                                                st.st_mode & 0o777))
    if len(kinds) > 1:
        problems.append("a mixed set")
    return problems


def describe(state, old, new):
    shown = []
    for entry in state:
        content, size = entry[3], entry[4]
        if content[0] == "old":
            what = "earlier"
        elif content[0] == "spare":
            what = "the settling run's"
        elif size == len(new[content[1]]):
            what = "new"
        else:
            what = "new cut at %d" % size
        shown.append("%s/%s (%s)" % (entry[0], entry[1], what))
    return ", ".join(shown)


def records(work, template, program, old, lines):
    """The records whose crash states are settled, by what they show: the
    program's run alone; two runs in a row, the first killed at each call
    of its commit and the second settling it; and for a set, the same
    with a commit that fails at its third rename and is killed in its
    undo."""
    found = []
    record = Record(os.path.join(work, "trace"), program, old)
    record.parse(lines, os.path.join(work, "trace", "in"))
    found.append(("one run", [record], True))
    found.append(("killed, then settled", two_runs(
        work, template, program, old, "killed", [],
        counted(lines, COMMIT_CALLS)), False))
    if len(program.outputs) > 1:
        failing = ["-e", "inject=rename:error=EIO:when=3"]
        host = copy_host(template, os.path.join(work, "failing"))
        _, failed = recorded(host, program, "new", host + ".txt", failing)
        shutil.rmtree(host)
        at = next(i for i, l in enumerate(failed)
                  if re.match(r"(?:\d+ +)?rename\(.*= -1 EIO", l))
        undo = [p for p in counted(failed, COMMIT_CALLS, at + 1)
                if p[0] != "rename"]
        found.append(("undo killed, then settled", two_runs(
            work, template, program, old, "undo", failing, undo), False))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool_dir")
    parser.add_argument("--jobs", type=int, default=2 * (os.cpu_count() or 1))
    parser.add_argument("--models", default="ordered,volumes,weak")
    parser.add_argument("--show", type=int, default=3,
                        help="failed states shown for each row")
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("FAIL [power-loss]: this case needs root")
        return 1
    os.umask(0o022)
    work = os.path.realpath(tempfile.mkdtemp())
    os.chmod(work, 0o755)
    failures = 0
    try:
        print("%-42s %-8s %7s %8s %7s %10s" % (
            "program, record", "model", "states", "settled", "failed",
            "no target"))
        for program in PROGRAMS:
            template = make_template(work, os.path.abspath(args.tool_dir), program)
            old = {o: read(os.path.join(template, o)) for o in program.outputs}
            new, lines, _ = outcome(work, template, program)
            for label, recs, complete in records(work, template, program, old,
                                                 lines):
                row = "%s, %s" % (program.name, label)
                if not recs:
                    print("FAIL [power-loss]: %s: no kill was reached" % row)
                    failures += 1
                    continue
                timelines = [(r, timeline(r, new, complete)) for r in recs]
                for model in args.models.split(","):
                    failures += settle_model(work, args, program, row, model,
                                             timelines, template, old, new)
            shutil.rmtree(template)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def settle_model(work, args, program, row, model, timelines, template, old,
                 new):
    """Every distinct state of the records in one model, each settled by
    the next real run; prints the row, returns the failures."""
    found = set()
    for record, instants in timelines:
        found.update(states(record, instants, model))
    found = sorted(found)
    missing = [s for s in found if at_the_cut(s, program, old, new)]
    where = os.path.join(work, "state-%s-%s-" % (
        program.name.replace(" ", ""), model))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(
            lambda p: settle(p[1], where + str(p[0]), template, program, old,
                             new),
            enumerate(found)))
    failed = [(s, r) for s, r in zip(found, results) if r]
    for state in missing[:args.show]:
        print("FAIL [power-loss]: %s, %s: no whole %s at the cut: %s" % (
            row, model, " ".join(at_the_cut(state, program, old, new)),
            describe(state, old, new)))
    for state, problems in failed[:args.show]:
        print("FAIL [power-loss]: %s, %s: %s; after the next run: %s" % (
            row, model, describe(state, old, new), "; ".join(problems)))
    print("%-42s %-8s %7d %8d %7d %10d" % (
        row, model, len(found), len(found) - len(failed), len(failed),
        len(missing)), flush=True)
    return len(failed) + len(missing)


if __name__ == "__main__":
    sys.exit(main())
