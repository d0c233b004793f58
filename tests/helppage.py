#!/usr/bin/env python3
"""Checks the help page Tolvane.html against the real programs.

    helppage.py examples GROUP PAGE TOOL_DIR [RUNNER...]
    helppage.py names PAGE TOOL_DIR
    helppage.py shipped PAGE TOOL_DIR BUILD_DIR

examples: runs the worked examples of one group of the page, in a fresh
host folder, and compares what the programs write with what the page
shows. A group is every element of the page with the same data-example
attribute, taken in the order of the page:

  <pre data-input="NAME">     a file written into the tool folder
  <pre data-shipped="NAME">   a file that ships in the tool folder as shown
  <pre data-console>          commands (in <kbd>) run in the tool folder and
                              what they print; standard error in <span
                              class="err">, the prompt and the empty line
                              before it belong to the console
  <pre data-output="NAME">    a file as the last command left it; with
                              data-excerpt, whole lines out of it
  <table data-check="keycodes">  index, F-key code, numpad code: checked by
                              giving each index by id= to an entry
  <table data-check="index">  a numbering line and the index it sets

The page shows text the way an author sees it on Windows: plain line
breaks, backslashes in paths. Every file that the programs write has CR LF
line ends, so a file is expected to be the page's text with each line feed
turned into CR LF, byte for byte; an input file is written the same way.
Console output is compared with its CRs dropped, and where the programs
use the forward slash, every backslash that the page shows in a command
or in console output is taken as one.

names: runs the programs into every message they print and checks that
the page names each message, option and file name.

shipped: checks that the page is self-contained (no scripts, nothing
loaded from elsewhere) and that the staged tool folder and the install
hold it.
"""

import difflib
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

EXE = os.environ.get("EXE", "")
SLASH = "\\" if EXE == ".exe" else os.sep
PROGRAMS = ("Tolvane", "Brimmet")


class Block:
    def __init__(self, tag, attrs):
        self.tag = tag
        self.attrs = attrs
        self.runs = []  # (kind, text): kind is "text", "kbd" or "err"
        self.rows = []  # table rows, each a list of cell texts

    def text(self):
        return "".join(text for _, text in self.runs)


class PageParser(html.parser.HTMLParser):
    """Collects the example blocks and all the text of the page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.blocks = []
        self.words = []
        self.block = None
        self.inner = []  # tags open inside the current block
        self.fresh_pre = False
        self.cell = None
        self.in_style = False
        self.pres = []  # the attributes of every <pre>
        self.tags = []  # (tag, attributes) of every element
        self.style = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append((tag, attrs))
        if tag == "style":
            self.in_style = True
        if tag == "pre":
            self.pres.append(attrs)
        if self.block is None:
            if ("data-example" in attrs or "data-summary" in attrs) and \
                    tag in ("pre", "table"):
                self.block = Block(tag, attrs)
                self.inner = []
                self.fresh_pre = tag == "pre"
            return
        if tag in ("br", "wbr", "hr", "img"):
            return  # no end tag follows
        self.inner.append(tag if tag != "span" else "err"
                          if attrs.get("class") == "err" else "span")
        if tag == "tr":
            self.block.rows.append([])
        elif tag in ("td", "th"):
            self.cell = []

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False
        if self.block is None:
            return
        if not self.inner and tag == self.block.tag:
            self.blocks.append(self.block)
            self.block = None
            return
        if tag in ("td", "th") and self.cell is not None:
            self.block.rows[-1].append("".join(self.cell).strip())
            self.cell = None
        if self.inner:
            self.inner.pop()

    def handle_data(self, data):
        if self.in_style:
            self.style.append(data)
        else:
            self.words.append(data)
        if self.block is None:
            return
        if self.fresh_pre:
            # As in a browser, a line break right after <pre> is dropped.
            self.fresh_pre = False
            if data.startswith("\n"):
                data = data[1:]
        if self.cell is not None:
            self.cell.append(data)
        kind = "kbd" if "kbd" in self.inner else "err" if "err" in self.inner else "text"
        if self.block.runs and self.block.runs[-1][0] == kind and kind != "kbd":
            self.block.runs[-1] = (kind, self.block.runs[-1][1] + data)
        else:
            self.block.runs.append((kind, data))

    def page_text(self):
        return " ".join("".join(self.words).split())


def parse_page(path):
    parser = PageParser()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    parser.close()
    return parser


class Host:
    """A fresh host folder with a copy of the staged tool folder."""

    def __init__(self, tool_src, runner):
        self.work = tempfile.mkdtemp(prefix="helppage-")
        self.tool = os.path.join(self.work, "host", "Tolvane")
        os.makedirs(self.tool)
        os.makedirs(os.path.join(self.work, "host", "scripts"))
        for name in [p + EXE for p in PROGRAMS] + ["Tolvane.cs"]:
            shutil.copy2(os.path.join(tool_src, name), self.tool)
        self.runner = runner
        self.status = None

    def path(self, name):
        """A path relative to the tool folder, as the page writes it."""
        return os.path.join(self.tool, name.replace("\\", os.sep))

    def run(self, program, args):
        """Runs a program from the tool folder as an author types it there:
        its invocation path is its bare name."""
        exe = os.path.join(self.tool, program + EXE)
        if self.runner:
            argv, executable = self.runner + [exe] + args, None
        else:
            argv, executable = [program] + args, exe
        done = subprocess.run(argv, executable=executable, cwd=self.tool,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              preexec_fn=getattr(self, "preexec", None))
        self.status = done.returncode
        out = done.stdout.decode("utf-8", "replace").replace("\r", "")
        err = done.stderr.decode("utf-8", "replace").replace("\r", "")
        if self.runner:
            # The runner hands the program a full path; an author typing its
            # bare name in the tool folder sees the bare name.
            err = re.sub(r"\S*?%s%s" % (program, re.escape(EXE)), program, err)
        return out, err

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)


class Checker:
    def __init__(self):
        self.failures = 0

    def fail(self, what, expected=None, actual=None):
        self.failures += 1
        print("FAIL: " + what)
        if expected is not None:
            diff = difflib.unified_diff(
                expected.splitlines(True), actual.splitlines(True),
                "page", "programs")
            sys.stdout.writelines(line if line.endswith("\n") else line + "\n"
                                  for line in diff)
            if os.environ.get("HELPPAGE_SHOW"):
                print("---- what the programs wrote:\n" + actual + "----")

    def same(self, what, expected, actual):
        if expected != actual:
            self.fail(what, expected, actual)


def program_form(text):
    """A path as the programs take and print it."""
    return text.replace("\\", SLASH)


# The lines of console output that hold a path which the programs compose
# or quote; other lines (the verbose echo of Tolvane.cs, say) are printed
# as they stand and keep their backslashes.
PATH_LINE = re.compile(r"^(Created |Generates |Usage: |\S+: Can't )")


def program_lines(text):
    return "".join(program_form(line) if PATH_LINE.match(line) else line
                   for line in text.splitlines(True))


def console_commands(block):
    """Splits a console block into (command, stdout, stderr) triples."""
    commands = []
    for kind, text in block.runs:
        if kind == "kbd":
            if commands:
                close_output(commands[-1])
            commands.append([text, "", ""])
        elif commands:
            if not commands[-1][1] and not commands[-1][2] and text.startswith("\n"):
                text = text[1:]  # the line end after the command
            commands[-1][1 if kind == "text" else 2] += text
    return commands


def close_output(command):
    """Drops the next prompt and the empty line that the console shows
    before it from the output of the command before."""
    out = command[1]
    out = out[:out.rfind("\n") + 1]
    if not (out == "\n" or out.endswith("\n\n")):
        raise ValueError("no empty line before the prompt after " + command[0])
    command[1] = out[:-1]


def run_console(check, host, block, printed):
    for command, out, err in console_commands(block):
        words = command.split()
        if words == ["echo", "%ERRORLEVEL%"]:
            shown = {0: "0", 255: "-1", -1: "-1"}.get(host.status, str(host.status))
            check.same("exit status after the command before " + command, out, shown + "\n")
            continue
        if words[0] not in PROGRAMS:
            check.fail("the page runs an unknown command: " + command)
            continue
        got_out, got_err = host.run(words[0], [program_form(w) for w in words[1:]])
        printed.append(got_out)
        check.same("standard output of " + command, program_lines(out), got_out)
        check.same("standard error of " + command, program_lines(err), got_err)


def crlf(text):
    return text.replace("\n", "\r\n")


def read_output(check, host, name):
    try:
        with open(host.path(name), "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError as e:
        check.fail("%s was not written: %s" % (name, e))
        return None


def check_output(check, host, block):
    name = block.attrs["data-output"]
    actual = read_output(check, host, name)
    if actual is None:
        return
    expected = crlf(block.text())
    if "data-excerpt" in block.attrs:
        if not ("\r\n" + actual).count("\r\n" + expected):
            check.fail("%s does not hold the lines shown" % name,
                       expected.replace("\r", ""), actual.replace("\r", ""))
    else:
        if actual != expected:
            bare = "\r" in actual.replace("\r\n", "") or "\n" in actual.replace("\r\n", "")
            check.fail("%s differs from the page%s" %
                       (name, " (a line end is not CR LF)" if bare else ""),
                       expected.replace("\r\n", "\n"), actual.replace("\r\n", "\n"))


def check_table(check, host, block):
    """A table of key codes or of numbering lines: each row becomes a line
    that sets the index and an entry under it, and the key maps must list
    that entry under the codes that the row shows."""
    rows = [[cell.replace("\u2212", "-") for cell in r] for r in block.rows[1:]]
    kind = block.attrs["data-check"]
    # Each row: its line, then an entry whose T string names the row.
    if kind == "keycodes":
        lines = ["id=%s\n\"%s\" \"w\"\n" % (r[0], r[0]) for r in rows]
    else:
        lines = ["%s\n\"row %d\" \"w\"\n" % (r[0], i) for i, r in enumerate(rows)]
    with open(host.path("codes.txt"), "w", encoding="utf-8", newline="") as f:
        f.write(crlf("".join(lines)))
    host.run("Tolvane", ["codes.txt"])
    fkeys = read_output(check, host, "MapFKeys.txt")
    numpad = read_output(check, host, "MapNumpad.txt")
    if fkeys is None or numpad is None:
        return
    fkeys = fkeys.replace("\r", "").splitlines()[3:]
    numpad = numpad.replace("\r", "").splitlines()[3:]
    for i, (row, fk, num) in enumerate(zip(rows, fkeys, numpad)):
        if kind == "keycodes":
            check.same("the key codes of the row " + " | ".join(row),
                       "%s: %s\n%s: %s\n" % (row[1], row[0], row[2], row[0]),
                       "%s\n%s\n" % (fk, num))
        else:
            check.same("the index set by " + row[0], "%s: row %d" % (row[1], i), num)
    if len(fkeys) != len(rows):
        check.fail("the table has %d rows, the key map %d" % (len(rows), len(fkeys)))


def examples(group, page, tool_src, runner):
    check = Checker()
    page_blocks = parse_page(page).blocks
    blocks = [b for b in page_blocks if b.attrs.get("data-example") == group]
    summaries = [b for b in page_blocks if b.attrs.get("data-summary") == group]
    if not blocks:
        check.fail("the page has no example " + group)
    host = Host(tool_src, runner)
    printed = []  # the standard output of each command run
    try:
        for block in blocks:
            a = block.attrs
            if "data-input" in a:
                with open(host.path(a["data-input"]), "w", encoding="utf-8",
                          newline="") as f:
                    f.write(crlf(block.text()))
            elif "data-shipped" in a:
                with open(host.path(a["data-shipped"]), encoding="utf-8",
                          newline="") as f:
                    shipped = f.read().replace("\r", "")
                check.same(a["data-shipped"] + " as shipped", block.text(), shipped)
            elif "data-console" in a:
                run_console(check, host, block, printed)
            elif "data-output" in a:
                check_output(check, host, block)
            elif "data-check" in a:
                check_table(check, host, block)
            else:
                check.fail("a block of the example %s says nothing to do" % group)
    finally:
        host.remove()
    # A summary shown apart from its example must be what one of its runs
    # printed.
    for block in summaries:
        if program_lines(block.text()) not in printed:
            check.fail("no run of the example %s printed the summary shown" % group,
                       block.text(), "".join(printed))
    return check.failures


# The runs that make the programs print each of their messages and write
# each of their files: program, arguments and the steps that prepare the
# host, in order.
def definitions(host):
    with open(host.path("d.txt"), "w") as f:
        f.write('"a" "b"\n"garbled\n')


def script(host):
    with open(host.path("s.cs"), "w") as f:
        f.write('Say("x","a","b");\nSay("garbled);\n')


def empty_header(host):
    # The echo of the header is the header's own text, not a message.
    open(host.path("Tolvane.cs"), "w").close()


def no_header(host):
    os.remove(host.path("Tolvane.cs"))


def no_scripts_folder(host):
    os.rmdir(host.path("..\\scripts"))


def folder_for(name):
    """A step that puts a folder where the file `name` should be."""
    return lambda host: os.mkdir(host.path(name))


def disk_full(host):
    # A file size limit stands for a full disk: the writes fail part way.
    with open(host.path("d.txt"), "w") as f:
        f.write('"a" "b"\n' * 20000)

    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
    host.preexec = limit


READ_ERROR = "/proc/self/mem"  # opens, but reading its start fails
NAME_RUNS = [
    ("Tolvane", [], []),
    ("Brimmet", [], []),
    ("Brimmet", ["-?"], []),
    ("Tolvane", ["-v", "d.txt"], [definitions, empty_header]),
    ("Tolvane", ["-html", "d.txt"], [definitions]),
    ("Tolvane", ["missing.txt"], []),
    ("Tolvane", ["d.txt"], [definitions, no_header]),
    ("Tolvane", ["d.txt"], [definitions, no_scripts_folder]),
    ("Tolvane", ["d.txt"], [definitions, folder_for("..\\scripts\\quickchat.cs")]),
    ("Brimmet", ["s.cs"], [script]),
    ("Brimmet", ["missing.cs"], []),
    ("Brimmet", ["s.cs"], [script, folder_for("Brimmet.txt")]),
]
if os.name == "posix":
    import resource
    import signal
    NAME_RUNS += [("Tolvane", ["d.txt"], [disk_full])]
if os.path.exists(READ_ERROR):
    NAME_RUNS += [("Tolvane", [READ_ERROR], []), ("Brimmet", [READ_ERROR], [])]


def message_forms(line):
    """The fixed part of a printed line, in the form that the page shows:
    the page names the path, the count and the skipped line by their kind."""
    if PATH_LINE.match(line):
        line = line.replace("/", "\\")
    line = re.sub(r"^Skipped garble: .*", "Skipped garble:", line)
    line = re.sub(r"^(\w+: Can't \w+) .*\.$", r"\1", line)
    line = re.sub(r"^-?\d+ quickchats\.$", "quickchats.", line)
    line = re.sub(r'^"a" b$', "", line)  # the verbose echo of the entry in d.txt
    return [line.strip()] if line.strip() else []


def names(page, tool_src):
    check = Checker()
    parsed = parse_page(page)
    text = parsed.page_text()
    for attrs in parsed.pres:
        if not ({"data-example", "data-summary"} & set(attrs) or
                attrs.get("class") == "syntax"):
            check.fail("a <pre> is neither an example nor marked as syntax: %s" % attrs)
    wanted = {}  # what the page must name -> why

    # The hosts are made before any program starts: a copy being written
    # while another thread starts a program could be held open by it.
    hosts = []
    for program, args, steps in NAME_RUNS:
        host = Host(tool_src, [])
        for step in steps:
            step(host)
        hosts.append((host, set(os.listdir(host.tool))))

    def one_run(i):
        (program, args, _), (host, before) = NAME_RUNS[i], hosts[i]
        out, err = host.run(program, [program_form(a) for a in args])
        scripts = os.path.join(host.work, "host", "scripts")
        made = [os.path.join(host.tool, n) for n in os.listdir(host.tool) if n not in before]
        if os.path.isdir(scripts):
            made += [os.path.join(scripts, n) for n in os.listdir(scripts)]
        labels = []
        for path in made:
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    first = f.readline().decode("utf-8", "replace")
                m = re.match(r"// (Generated from) .* by (.*?)\r\n", first)
                if m:
                    labels += [m.group(1), m.group(2)]
        return program, args, out, err, [os.path.basename(p) for p in made], labels

    try:
        with ThreadPoolExecutor(max_workers=len(NAME_RUNS)) as pool:
            results = list(pool.map(one_run, range(len(NAME_RUNS))))
    finally:
        for host, _ in hosts:
            host.remove()
    for program, args, out, err, made, labels in results:
        why = "%s %s" % (program, " ".join(args))
        for line in (out + err).splitlines():
            for form in message_forms(line):
                wanted.setdefault(form, why)
            if ": Can't open " in line and "missing" not in line:
                # A composed path is the same for every author: named in full.
                wanted.setdefault(line.replace("/", "\\"), why)
        for name in sorted(made) + labels:
            wanted.setdefault(name, why)
    for name in [p for p in PROGRAMS] + ["Tolvane.cs", "Tolvane.html"]:
        wanted.setdefault(name, "the tool folder")
    for option in ("-v", "-html"):
        if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), text):
            check.fail("the page does not name the option " + option)
    for form, why in sorted(wanted.items()):
        if " ".join(form.split()) not in text:
            check.fail("the page does not name '%s' (printed or written by %s)" % (form, why))
    print("checked %d names" % (len(wanted) + 2))
    return check.failures


def self_contained(check, page):
    """No scripts and nothing loaded from elsewhere; every link leads to a
    place in the page."""
    parsed = parse_page(page)
    ids = {a["id"] for _, a in parsed.tags if "id" in a}
    for tag, attrs in parsed.tags:
        if tag in ("script", "link", "img", "iframe", "object", "embed", "base"):
            check.fail("the page has a <%s>" % tag)
        for name, value in attrs.items():
            if name.startswith("on") or name in ("src", "srcset", "action"):
                check.fail("the page has %s=%s on <%s>" % (name, value, tag))
        if "href" in attrs and not (attrs["href"].startswith("#") and
                                    attrs["href"][1:] in ids):
            check.fail("the link %s does not lead to a place in the page" % attrs["href"])
    style = "".join(parsed.style)
    if "url(" in style or "@import" in style:
        check.fail("the style of the page loads something")


def shipped(page, tool_src, build_dir):
    check = Checker()
    self_contained(check, page)
    with open(page, "rb") as f:
        source = f.read()
    staged = os.path.join(tool_src, "Tolvane.html")
    if not os.path.isfile(staged) or open(staged, "rb").read() != source:
        check.fail("the staged tool folder does not hold the page: " + staged)
    prefix = tempfile.mkdtemp(prefix="helppage-install-")
    try:
        done = subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix],
                              capture_output=True, text=True)
        if done.returncode != 0:
            check.fail("cmake --install failed: " + done.stderr)
        installed = os.path.join(prefix, "Tolvane", "Tolvane.html")
        if not os.path.isfile(installed) or open(installed, "rb").read() != source:
            check.fail("the install does not put the page into the tool folder")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    return check.failures


def main(argv):
    if len(argv) >= 5 and argv[1] == "examples":
        failures = examples(argv[2], argv[3], argv[4], argv[5:])
    elif len(argv) == 4 and argv[1] == "names":
        failures = names(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "shipped":
        failures = shipped(argv[2], argv[3], argv[4])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    print("%s: %s" % (" ".join(argv[1:3]), "passed" if not failures else
                      "%d failures" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
