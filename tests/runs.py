"""Runs of the real programs for the tests that kill them at a system call
or cut the power under them (killpoints.py, powerloss.py): host folders,
the runs themselves under strace, and what they leave."""
import os
import re
import shutil
import subprocess

# A run's own files beside an output: TARGET.TOKEN.tmp, .new or .old.
LEFTOVER = re.compile(r"\.[0-9a-f]{12}\.(tmp|new|old)$")
LEFTOVER_IN_CALL = re.compile(r"\.[0-9a-f]{12}\.(tmp|new|old)\"")
FOLDERS = ("Tolvane", "scripts")
# The owner of the earlier outputs: an author's files, which root runs over.
OWNER = ("nobody", "nogroup")

# The leak checker of a sanitizer build cannot work under a tracer.
os.environ["ASAN_OPTIONS"] = ":".join(
    filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))

# strace's injection that skips the programs' closing pause, so that the
# thousands of runs of a table take seconds, not hours.
NO_PAUSE = ["-e", "inject=clock_nanosleep,nanosleep:retval=0"]


def unpaused(args):
    """A run without its closing pause."""
    return ["strace", "-f", "-qq", "--seccomp-bpf", "-o", "/dev/null", "-e",
            "trace=clock_nanosleep,nanosleep"] + NO_PAUSE + args


def killed_at(name, k, args, trace="/dev/null", extra=()):
    """A run killed by SIGKILL on entering its k-th call `name`, recorded
    in `trace` (with strace's further options `extra`)."""
    return (["strace", "-f", "-qq", "-o", trace] + list(extra) +
            ["-e", "inject=%s:signal=KILL:when=%d" % (name, k)] + args)


def run(args, cwd):
    return subprocess.run(args, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          cwd=cwd)


def was_killed(result):
    return result.returncode in (-9, 137)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def copy_host(source, where):
    """A copy of a host folder, every file's owner and permissions kept."""
    subprocess.run(["cp", "-a", source, where], check=True)
    return where


def leftovers(host):
    """The runs' own files in the host's two folders, as FOLDER/NAME."""
    found = []
    for folder in FOLDERS:
        for name in os.listdir(os.path.join(host, folder)):
            if LEFTOVER.search(name):
                found.append(os.path.join(folder, name))
    return sorted(found)


def calls(trace_path):
    """The names of the calls in a trace, in order, each with whether it
    acts on a run's own file."""
    found = []
    for line in open(trace_path):
        m = re.match(r"(?:\d+ +)?([a-z_0-9]+)\(", line)
        if m:
            found.append((m.group(1), LEFTOVER_IN_CALL.search(line) is not None))
    return found
