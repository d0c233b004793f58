#!/usr/bin/env python3
"""Kills the real programs at every system call of a run, and checks what
the next run makes of what each killed run left.

    killpoints.py TOOL_DIR [--jobs N]

For each of Tolvane, Tolvane -html and Brimmet, in three host folders:
one that holds the earlier outputs of every form, private (0600) and
owned by another user (nobody), as an author's are when root runs the
programs; one that holds no outputs yet; and, for Tolvane, one that holds
only the other form's (quickchat.cs and the other two maps). A run is
traced once to count its system calls by name; then, for every call of
every name, a fresh copy of the host folder sees a run killed by SIGKILL
on entering that call (strace's fault injection), followed by one normal
run (Tolvane in the other map form). After the kill nothing may be lost
and no output missing: every output's name leads to a whole file, earlier
or new, every output's earlier or new content is somewhere, and where the
outputs in place come from two runs, every one replaced still has its
earlier content beside it. After the next run the set must be whole and
clean: no temporary or set-aside file anywhere, every output as that run
wrote it or whole from one earlier run, owner and permissions kept.

Then the run that puts right a Tolvane commit killed in the middle (one
folder of each shape that kills in the commit left, the marking of the set
included) is itself killed at each of its calls, with the same checks
after it and after the run that follows: two kills in a row.

Prints the table of kill points by what they left, and fails on any kill
point that lost, mixed, left an output missing or left something behind.
Needs root and strace.
"""
import argparse
import collections
import concurrent.futures
import glob
import grp
import os
import pwd
import shutil
import sys
import tempfile
import threading

from runs import (LEFTOVER, NO_PAUSE, OWNER, calls, copy_host, killed_at, leftovers,
                  read, run, unpaused, was_killed)

HEADER = "// header\n"
INPUTS = {
    "old": ('// Old\n"old" "OLD"\n', 'Say("a",1,"old","OLD");\n'),
    "new": ('// New\n"new" "NEW"\n"two" "TWO"\n', 'Say("a",1,"new","NEW");\n'),
    "next": ('// Next\n"next" "NEXT"\n', 'Say("a",1,"next","NEXT");\n'),
}


class Program:
    """A run of one program in one form, and the files it writes."""

    def __init__(self, name, options, outputs, next_options, next_outputs):
        self.name, self.options, self.outputs = name, options, outputs
        self.next_options, self.next_outputs = next_options, next_outputs

    def args(self, host, input_name, options):
        program = "Brimmet" if self.name == "Brimmet" else "Tolvane"
        ext = ".cs" if program == "Brimmet" else ".txt"
        # Run in the input folder on a bare name, so that what the outputs
        # say they were made from is the same in every host folder.
        return [os.path.join(host, "Tolvane", program)] + options + [
            input_name + ext]


TXT = ["scripts/quickchat.cs", "Tolvane/MapFKeys.txt", "Tolvane/MapNumpad.txt"]
HTML = ["scripts/quickchat.cs", "Tolvane/MapFKeys.html", "Tolvane/MapNumpad.html"]
PROGRAMS = [
    Program("Tolvane", [], TXT, ["-html"], HTML),
    Program("Tolvane -html", ["-html"], HTML, [], TXT),
    Program("Brimmet", [], ["Tolvane/Brimmet.txt"], [], ["Tolvane/Brimmet.txt"]),
]
EVERY_OUTPUT = sorted(set(TXT + HTML + ["Tolvane/Brimmet.txt"]))


def host_folders(program):
    """The host folders that a program's runs are killed in: what earlier
    runs left there, as the programs whose outputs it holds."""
    folders = [("every target", PROGRAMS), ("no target", [])]
    if len(program.outputs) > 1:
        other = [p for p in PROGRAMS if p.options == program.next_options]
        folders.insert(1, ("the other form's", other))
    return folders


def make_template(work, tool_dir, label, earlier):
    """A host folder with the earlier outputs of the programs `earlier`,
    an author's own."""
    host = os.path.join(work, "template-" + label.replace(" ", "-").replace("'", ""))
    for sub in ("Tolvane", "scripts", "in"):
        os.makedirs(os.path.join(host, sub))
    for name in ("Tolvane", "Brimmet"):
        shutil.copy2(os.path.join(tool_dir, name), os.path.join(host, "Tolvane"))
    with open(os.path.join(host, "Tolvane", "Tolvane.cs"), "w") as f:
        f.write(HEADER)
    for stem, (defs, script) in INPUTS.items():
        with open(os.path.join(host, "in", stem + ".txt"), "w") as f:
            f.write(defs)
        with open(os.path.join(host, "in", stem + ".cs"), "w") as f:
            f.write(script)
    for program in earlier:
        result = run(unpaused(program.args(host, "old", program.options)),
                     os.path.join(host, "in"))
        if result.returncode != 0:
            sys.exit("killpoints: the earlier run failed: %s" % result.stderr)
    for output in EVERY_OUTPUT:
        path = os.path.join(host, output)
        if os.path.exists(path):
            shutil.chown(path, *OWNER)
            os.chmod(path, 0o600)
    return host


def in_input(host):
    return os.path.join(host, "in")


def contents(work, template, program, stem, options, outputs):
    """What each output holds after a normal run on input `stem`."""
    host = copy_host(template, os.path.join(work, "expect-%d" % os.getpid()))
    try:
        result = run(unpaused(program.args(host, stem, options)), in_input(host))
        if result.returncode != 0:
            sys.exit("killpoints: a normal run failed: %s" % result.stderr)
        return {o: read(os.path.join(host, o)) for o in outputs}
    finally:
        shutil.rmtree(host)


def count_calls(work, source, args_of, from_leftovers=False):
    """The calls of a run by name: how many of each, and how many of each
    come before its first call on a leftover, where from_leftovers asks
    for that (a kill before it leaves the folder as it was laid)."""
    host = copy_host(source, os.path.join(work, "trace"))
    trace = os.path.join(work, "trace.txt")
    run(["strace", "-f", "-qq", "-o", trace] + NO_PAUSE + args_of(host),
        in_input(host))
    counts = collections.Counter()
    before = collections.Counter()
    met = not from_leftovers
    for name, on_leftover in calls(trace):
        met = met or on_leftover
        counts[name] += 1
        if not met:
            before[name] += 1
    shutil.rmtree(host)
    return counts, before


def after_kill(host, program, old, new):
    """What the killed run left: (state, problems). An output's name
    always leads to a whole file, earlier or new (or to none where there
    was none before); where the set in place is mixed, every output that
    holds its new content still has its earlier content beside it, so
    that the set can go either way."""
    left = leftovers(host)
    problems = []
    in_place = []
    missing = False
    undoable = True
    # Outputs whose new content lies ready beside them, for the next run.
    ready = set()
    for output in program.outputs:
        if any(l.startswith(output + ".") and l.endswith(".new") and
               read(os.path.join(host, l)) == new[output] for l in left):
            ready.add(output)
    for output in program.outputs:
        here = read(os.path.join(host, output))
        kept = [read(os.path.join(host, l)) for l in left
                if l.startswith(output + ".")]
        if here is None and old[output] is not None:
            missing = True
            problems.append("%s missing right after the kill" % output)
        elif here not in (old[output], new[output]):
            problems.append("%s holds neither its earlier nor its new content"
                            % output)
        else:
            in_place.append(here == new[output])
            undoable = undoable and (here == old[output] or old[output] is None
                                     or old[output] in kept)
        if old[output] not in [here] + kept and new[output] not in [here] + kept:
            problems.append("%s lost" % output)
    # Killed in its commit, a run leaves some targets new and the others'
    # new content ready beside them: the next run completes the set; and
    # every target replaced keeps its earlier content beside it, so that
    # the set could still go back.
    mixed = len(set(in_place)) > 1
    in_commit = mixed and all(
        output in ready or read(os.path.join(host, output)) == new[output]
        for output in program.outputs)
    if mixed and not in_commit:
        problems.append("a mixed set in place")
    elif mixed and not undoable:
        problems.append("a mixed set in place, the earlier content of an "
                        "output replaced gone")
    if missing:
        state = "target missing"
    elif in_commit:
        state = "in its commit"
    elif left:
        state = "leftovers"
    else:
        state = "new set" if in_place and in_place[0] else "earlier set"
    return state, problems


def after_next_run(host, program, old, new, expected):
    problems = []
    left = leftovers(host)
    if left:
        problems.append("left behind: " + " ".join(left))
    for output, content in expected.items():
        if read(os.path.join(host, output)) != content:
            problems.append("%s is not what the next run wrote" % output)
    # The outputs of the killed run's form that the next run did not write
    # are whole, and from one run: all earlier (or none, where there were
    # none), or all new.
    rest = [o for o in program.outputs if o not in expected]
    rest_from = set()
    for output in rest:
        here = read(os.path.join(host, output))
        if here == new[output]:
            rest_from.add("new")
        elif here == old[output]:
            rest_from.add("old")
        else:
            problems.append("%s is missing or not whole" % output)
    if len(rest_from) > 1:
        problems.append("a mixed set: " + " ".join(rest))
    for output in EVERY_OUTPUT:
        path = os.path.join(host, output)
        if old[output] is None or not os.path.exists(path):
            continue
        st = os.stat(path)
        owner = (pwd.getpwuid(st.st_uid).pw_name, grp.getgrgid(st.st_gid).gr_name)
        if owner != OWNER or st.st_mode & 0o777 != 0o600:
            problems.append("%s is now %s:%s %o" % (output, owner[0], owner[1],
                                                   st.st_mode & 0o777))
    return problems


def in_commit(host):
    """Whether a killed run left what only its commit makes: a file marked
    complete, or an earlier target set aside."""
    return any(not l.endswith(".tmp") for l in leftovers(host))


def distinct(hosts, program, old):
    """One host folder of each shape: what each output holds, and what
    kinds of leftover lie beside it."""
    shapes = {}
    for host in hosts:
        shape = []
        for output in program.outputs:
            here = read(os.path.join(host, output))
            shape.append((here is None, here == old[output], tuple(sorted(
                LEFTOVER.search(l).group(1) for l in leftovers(host)
                if l.startswith(output + ".")))))
        shapes.setdefault(tuple(shape), host)
    return sorted(shapes.values())


def kill_point(work, source, program, args_of, name, k, old, new, expected,
               lay=None):
    """A run killed on entering call `name` number k, and the next run:
    (state, problems after the kill, after the next run). Where the kill
    left the commit in the middle, its folder is kept as `lay`."""
    host = copy_host(source, os.path.join(work, "%s-%s-%d-%d" % (
        program.name.replace(" ", ""), name, k, threading.get_ident())))
    try:
        killed = run(killed_at(name, k, args_of(host), extra=["-e", "trace=" + name]),
                     in_input(host))
        if not was_killed(killed):
            return ("not reached", [], [])
        state, problems = after_kill(host, program, old, new)
        if lay and in_commit(host):
            copy_host(host, lay)
        result = run(unpaused(program.args(host, "next",
                                           program.next_options)), in_input(host))
        later = [] if result.returncode == 0 else [
            "the next run failed: " + result.stderr.decode(errors="replace")]
        later += after_next_run(host, program, old, new, expected)
        return (state, problems, later)
    finally:
        shutil.rmtree(host, ignore_errors=True)


def table(work, jobs, label, sources, program, args_of, old, new, expected,
          lay=None, from_leftovers=False):
    """Kills the run of args_of at every call, on a copy of each source
    folder in turn (from its first call on a leftover, where
    from_leftovers asks for that); prints the row of the table. Returns
    the failures."""
    results = []
    for source in sources:
        counts, before = count_calls(work, source, args_of, from_leftovers)
        points = [(n, k) for n, c in sorted(counts.items())
                  for k in range(before[n] + 1, c + 1)]
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results += list(pool.map(
                lambda p: (p, kill_point(
                    work, source, program, args_of, p[0], p[1], old, new,
                    expected, lay and "%s-%s-%d" % (lay, p[0], p[1]))),
                points))
    states = collections.Counter()
    clean = failures = 0
    seen = collections.OrderedDict()  # each problem, with where it was met
    for (name, k), (state, problems, later) in results:
        states[state] += 1
        if state == "not reached":
            continue
        clean += not later
        for problem in problems + later:
            failures += 1
            seen.setdefault(problem, []).append("%s #%d" % (name, k))
    for problem, where in seen.items():
        print("FAIL [kill-points]: %s killed at %s%s: %s" % (
            label, where[0], " and %d more" % (len(where) - 1)
            if len(where) > 1 else "", problem))
    reached = len(results) - states["not reached"]
    shown = ", ".join("%d %s" % (n, s) for s, n in sorted(states.items())
                      if s != "not reached")
    print("%-44s %6d  %-52s %d clean, %d not" % (
        label, reached, shown, clean, reached - clean), flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool_dir")
    parser.add_argument("--jobs", type=int, default=4 * (os.cpu_count() or 1))
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("FAIL [kill-points]: this case needs root")
        return 1
    work = tempfile.mkdtemp()
    os.chmod(work, 0o755)
    failures = 0
    templates = {}
    try:
        print("%-44s %6s  %-52s %s" % ("program, host folder", "points",
                                       "after the kill", "after the next run"))
        for program in PROGRAMS:
            for label, earlier in host_folders(program):
                # The folder with every target serves every program.
                key = label if earlier is PROGRAMS else label + program.name
                if key not in templates:
                    templates[key] = make_template(
                        work, os.path.abspath(args.tool_dir), key, earlier)
                template = templates[key]
                failures += kill_table(work, args.jobs, program, label,
                                       template)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def kill_table(work, jobs, program, label, template):
    """The rows of one program in one host folder: its run killed at each
    call, and for a set of outputs, the run that settles a kill in the
    commit killed at each of its own."""
    old = {o: read(os.path.join(template, o)) for o in EVERY_OUTPUT}
    new = contents(work, template, program, "new", program.options,
                   program.outputs)
    expected = contents(work, template, program, "next",
                        program.next_options, program.next_outputs)
    row = "%s, %s" % (program.name, label)
    lay = None
    if len(program.outputs) > 1:
        lay = os.path.join(work, "laid-%s-%s" % (
            program.name.replace(" ", ""), label.replace(" ", "-").replace("'", "")))
    failures = table(
        work, jobs, row, [template], program,
        lambda host: program.args(host, "new", program.options),
        old, new, expected, lay)
    if not lay:
        return failures
    # The run that puts right a commit killed in the middle, killed in
    # turn at each of its calls; it settles the leftovers and then finds no
    # definition file, so that what it leaves is the settling alone.
    laid = distinct(sorted(glob.glob(lay + "-*")), program, old)
    if not laid:
        print("FAIL [kill-points]: %s: no kill left its commit in the middle"
              % row)
        return failures + 1
    return failures + table(
        work, jobs, row + ", settling", laid, program,
        lambda host: program.args(host, "missing", program.options),
        old, new, expected, from_leftovers=True)


if __name__ == "__main__":
    sys.exit(main())
