#!/usr/bin/env python3
"""Opens the pages in a real browser, headless Chromium, and checks what a
reader gets there.

    browser.py maps TOOL_DIR SHOTS_DIR
    browser.py helppage PAGE SHOTS_DIR

maps: runs the real Tolvane -html on a definition file full of markup and
checks both key maps as the browser shows them: every heading and T string
in the visible text as written, no element but the page's own, no script
run, and the entries laid out in five columns that do not run into each
other.

helppage: loads the help page at 1280 px, and at 390 px as a phone shows
it, and checks that it is laid out at that width, that nothing is wider
than the window, that no word in code breaks across lines, and that every
link in the page leads to an element (to the heading that it names, where
it names one).

Each page is saved as a screenshot in SHOTS_DIR. The browser is the
chromium on PATH, or the one that CHROMIUM names; without it the test
fails. It is driven over the DevTools protocol on the pipe that
--remote-debugging-pipe opens: JSON messages, each ended by a NUL byte,
read by the browser from file descriptor 3 and written to 4.
"""

import base64
import itertools
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

EXE = os.environ.get("EXE", "")
TIMEOUT = 30  # seconds for any one reply or page load


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, executable, profile, log):
        commands_r, self.commands = os.pipe()
        self.replies, replies_w = os.pipe()
        args = [executable, "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--hide-scrollbars", "--user-data-dir=" + profile,
                "--remote-debugging-pipe", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # it will not start as root without
        # The shell puts the two pipes on descriptors 3 and 4.
        script = 'exec "$@" 3<&%d 4>&%d' % (commands_r, replies_w)
        self.process = subprocess.Popen(
            ["sh", "-c", script, "sh"] + args, stdin=subprocess.DEVNULL,
            stdout=log, stderr=log, pass_fds=(commands_r, replies_w))
        os.close(commands_r)
        os.close(replies_w)
        self.received = b""
        self.messages = []
        self.last_id = 0

    def send(self, method, params=None, session=None):
        """Sends a command and returns its result."""
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        wanted = self.last_id
        reply = self.wait(lambda m: m.get("id") == wanted, method)
        if "error" in reply:
            raise BrowserError("%s: %s" % (method, reply["error"]))
        return reply["result"]

    def wait(self, match, what):
        """The first message, reply or event, that `match` accepts."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            for message in self.messages:
                if match(message):
                    self.messages.remove(message)
                    return message
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.replies], [], [], left)[0]:
                raise BrowserError("no answer from the browser to " + what)
            data = os.read(self.replies, 1 << 20)
            if not data:
                raise BrowserError("the browser ended while waiting for " + what)
            *whole, self.received = (self.received + data).split(b"\0")
            self.messages += [json.loads(m) for m in whole]

    def close(self):
        try:
            os.write(self.commands, json.dumps(
                {"id": 0, "method": "Browser.close"}).encode() + b"\0")
            self.process.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        os.close(self.commands)
        os.close(self.replies)


class Tab:
    """One page of the browser, in a window of the size given."""

    def __init__(self, browser, width, height, phone):
        self.browser = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"})
        self.session = browser.send("Target.attachToTarget", {
            "targetId": target["targetId"], "flatten": True})["sessionId"]
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1,
            "mobile": phone})

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def load(self, path):
        url = "file://" + os.path.abspath(path)
        self.send("Page.navigate", {"url": url})
        # The blank page that the tab opened with may report its own load
        # late: the page is loaded once the document is the one asked for.
        loaded = "document.readyState === 'complete' && location.href === %s"
        while True:
            self.browser.wait(lambda m: m.get("method") == "Page.loadEventFired"
                              and m.get("sessionId") == self.session, "loading " + url)
            if self.evaluate(loaded % json.dumps(url)):
                return

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {
            "expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise BrowserError("the measuring script failed: %s" %
                               result["exceptionDetails"])
        return result["result"].get("value")

    def screenshot(self, path):
        size = self.send("Page.getLayoutMetrics")["cssContentSize"]
        shot = self.send("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"],
                     "height": size["height"], "scale": 1}})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        print("screenshot: " + path)


class Checker:
    def __init__(self):
        self.failures = 0

    def check(self, ok, what):
        if not ok:
            self.failures += 1
            print("FAIL: " + what)
        return ok


def find_browser():
    named = os.environ.get("CHROMIUM")
    found = shutil.which(named) if named else shutil.which("chromium")
    if not found:
        raise BrowserError("no browser: chromium is not on PATH%s" %
                           (" and CHROMIUM=%s is not a program" % named if named else
                            " (install Debian's chromium, or set CHROMIUM)"))
    return found


def with_browser(work, run):
    """Starts the browser with a fresh profile and hands it to `run`."""
    with open(os.path.join(work, "browser.log"), "wb") as log:
        browser = Browser(find_browser(), os.path.join(work, "profile"), log)
        try:
            return run(browser)
        except BrowserError:
            log.flush()
            with open(log.name, "rb") as f:
                sys.stdout.write(f.read().decode("utf-8", "replace")[-3000:])
            raise
        finally:
            browser.close()


# What the measuring scripts have in common: the rectangles of the lines of
# a text node, and of an element.
RECTS = """
const rects = (node) => {
  const range = document.createRange();
  range.selectNodeContents(node);
  return [...range.getClientRects()].filter(r => r.width > 0 && r.height > 0)
      .map(r => ({left: r.left, right: r.right, top: r.top, bottom: r.bottom}));
};
"""

# ---------------------------------------------------------------- key maps

# T strings that would be markup if written as they are (the scripts come
# before the comment that would hide them), and the longest kinds of text:
# a T string of 300 characters whose second half is one word, and letters
# beyond ASCII (in UTF-8, as editors write them).
AWKWARD = [
    "<script>window.scriptRan = true</script>",
    "<img src=nowhere onerror='window.scriptRan = true'>",
    "<grin> Nice try",
    "AFK <brb>",
    "Fish & chips &amp; &lt;b&gt;",
    "<!-- everything after this",
    "</FONT></MULTICOL>",
    "<table><tr><td>boxed",
    "<b>bold</b> <i>and</i> <u>more",
    "Gr\u00fc\u00dfe, caf\u00e9 cr\u00e8me \u263a \u2014 \u00e7a va?",
    ("A long message that goes on " * 6)[:150] + "W" * 150,
]
HEADINGS = ["// Taunts <fun>", "// Food & drink", "// <!-- hidden? -->",
            "// Orders </MULTICOL>", "// Caf\u00e9 <script>"]
ENTRIES = 150


def definitions():
    """The definition file's lines as text, and the lines of the F-key map
    and the numpad map that a reader must see: its headings, and under its
    numbers every T string."""
    lines, fkeys, numpad = [], [], []
    for n in range(ENTRIES):
        if n % 15 == 0:
            heading = HEADINGS[n // 15 % len(HEADINGS)] + " %d" % (n // 15)
            lines.append(heading)
            fkeys.append(heading)
            numpad.append(heading)
        k, place = divmod(n - 3, 13)
        t = AWKWARD[k] if place == 0 and 0 <= k < len(AWKWARD) else \
            "Quickchat number %d" % n
        lines.append('"%s" "w %d"' % (t, n))
        fkeys.append("%s: %s" % (fkey_code(n), t))
        numpad.append("%d: %s" % (n, t))
    return lines, fkeys, numpad


def fkey_code(index):
    digits = ""
    while True:
        digits = str(index % 9 + 1) + digits
        index //= 9
        if index == 0:
            return digits


def make_maps(tool_src, work):
    """Runs the real Tolvane -html in a fresh host folder; the folder with
    the maps and the lines each must show."""
    tool = os.path.join(work, "host", "Tolvane")
    os.makedirs(tool)
    os.makedirs(os.path.join(work, "host", "scripts"))
    for name in ["Tolvane" + EXE, "Tolvane.cs"]:
        shutil.copy2(os.path.join(tool_src, name), tool)
    lines, fkeys, numpad = definitions()
    with open(os.path.join(tool, "defs.txt"), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("utf-8"))
    done = subprocess.run(["Tolvane", "-html", "defs.txt"], cwd=tool,
                          executable=os.path.join(tool, "Tolvane" + EXE),
                          stdin=subprocess.DEVNULL, capture_output=True)
    if done.returncode != 0 or done.stderr:
        raise BrowserError("Tolvane -html failed with status %d: %s" % (
            done.returncode, done.stderr.decode("utf-8", "replace")))
    return tool, {"MapFKeys": fkeys, "MapNumpad": numpad}


MEASURE_MAP = RECTS + """
(() => {
  const font = document.querySelector("multicol > font");
  const lines = [];
  if (font)
    for (const node of font.childNodes)
      if (node.nodeType === Node.TEXT_NODE && node.data.trim())
        lines.push({text: node.data, rects: rects(node)});
  return {
    text: document.body.innerText,
    charset: document.characterSet,
    tags: [...new Set([...document.querySelectorAll("*")].map(e => e.tagName))],
    scriptRan: window.scriptRan !== undefined,
    width: window.innerWidth,
    scrollWidth: document.documentElement.scrollWidth,
    lines: lines,
  };
})()
"""

PAGE_TAGS = {"HTML", "HEAD", "BODY", "MULTICOL", "FONT", "BR"}


def words(text):
    return " ".join(text.split())


def shown(line, charset):
    """A line of the definition file as a browser that reads the page's
    bytes in `charset` shows it."""
    try:
        return words(line.encode("utf-8").decode(charset))
    except (LookupError, UnicodeDecodeError) as e:
        raise BrowserError("the page was read as %s: %s" % (charset, e))


def overlapping(lines):
    """Pairs of lines, as (index, index), whose rectangles overlap."""
    boxes = [(i, r) for i, line in enumerate(lines) for r in line["rects"]]
    pairs = set()
    for a, (i, r) in enumerate(boxes):
        for j, s in boxes[a + 1:]:
            if i != j and r["left"] < s["right"] - 0.5 and s["left"] < r["right"] - 0.5 \
                    and r["top"] < s["bottom"] - 0.5 and s["top"] < r["bottom"] - 0.5:
                pairs.add((i, j))
    return sorted(pairs)


EXPLANATIONS = {"MapFKeys": '// "321:" means Shift-F3 Shift-F2 Ctrl-F1',
                "MapNumpad": '// "321:" means Numpad3 Numpad2 Numpad1 NumpadEnter'}


def check_map_text(check, name, got, expected):
    """What the reader of the map `name` is shown, as the measuring script
    found it, against the lines that its body must show."""
    check.check(PAGE_TAGS.issuperset(got["tags"]),
                "%s: elements that the page does not write: %s" %
                (name, sorted(set(got["tags"]) - PAGE_TAGS)))
    check.check(not got["scriptRan"], "%s: a script from a T string ran" % name)
    want = ["// Generated from defs.txt by Tolvane v3", EXPLANATIONS[name]] + \
        [shown(line, got["charset"]) for line in expected]
    visible = [words(line) for line in got["text"].split("\n") if line.strip()]
    if not check.check(visible == want, "%s: the visible text is not the lines "
                       "of the definition file" % name):
        for i, (w, v) in enumerate(itertools.zip_longest(want, visible)):
            if w != v:
                print("  line %d: expected %r\n           shown  %r" % (i, w, v))
                break


def check_map_layout(check, name, got, expected):
    """The body's lines in five columns, none running into another."""
    lines = got["lines"]
    check.check(len(lines) == len(expected), "%s: %d lines in the columns, "
                "expected %d" % (name, len(lines), len(expected)))
    lefts = sorted({round(line["rects"][0]["left"]) for line in lines if line["rects"]})
    check.check(len(lefts) == 5, "%s: the lines start at %d left edges, not in "
                "five columns: %s" % (name, len(lefts), lefts))
    pairs = overlapping(lines)
    check.check(not pairs, "%s: lines run into each other: %s" % (
        name, "; ".join("%r and %r" % (lines[i]["text"][:40], lines[j]["text"][:40])
                        for i, j in pairs[:3])))
    check.check(got["scrollWidth"] <= got["width"], "%s: the page is %d px wide "
                "in a window of %d" % (name, got["scrollWidth"], got["width"]))


def maps(tool_src, shots):
    check = Checker()
    work = tempfile.mkdtemp(prefix="browser-maps-")
    try:
        tool, expected = make_maps(tool_src, work)

        def run(browser):
            for name, lines in expected.items():
                tab = Tab(browser, 1280, 800, phone=False)
                tab.load(os.path.join(tool, name + ".html"))
                tab.screenshot(os.path.join(shots, name + ".png"))
                got = tab.evaluate(MEASURE_MAP)
                print("%s: read as %s, %d lines in the columns" %
                      (name, got["charset"], len(got["lines"])))
                check_map_text(check, name, got, lines)
                check_map_layout(check, name, got, lines)
        with_browser(work, run)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return check.failures


# --------------------------------------------------------------- help page

MEASURE_PAGE = RECTS + """
(() => {
  const title = (e) => e.textContent.replace(/\\s+/g, " ").trim()
      .replace(/^\\d+\\. /, "").toLowerCase();
  const headings = [...document.querySelectorAll("h1, h2, h3, h4")];
  const links = [...document.querySelectorAll("a[href^='#']")].map(a => {
    const target = document.getElementById(decodeURIComponent(a.hash.slice(1)));
    const named = headings.find(h => title(h) === title(a));
    return {href: a.getAttribute("href"), text: a.textContent,
            found: target !== null,
            named: named ? (named.id || title(named)) : null,
            lands: target === named || (named && target && target.contains(named))};
  });
  // Elements inside a box that scrolls on its own may be wider than the
  // window: the box is not.
  const scrolls = (e) => {
    for (let p = e.parentElement; p; p = p.parentElement)
      if (p !== document.body && p !== document.documentElement &&
          getComputedStyle(p).overflowX !== "visible") return true;
    return false;
  };
  const wide = [...document.body.querySelectorAll("*")].filter(e => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && (r.left < -0.5 || r.right > window.innerWidth + 0.5) &&
           !scrolls(e);
  }).map(e => e.tagName + ": " + e.textContent.trim().slice(0, 50));
  const broken = [...document.querySelectorAll("code")].filter(e =>
      !/\\s/.test(e.textContent) && !scrolls(e) &&
      new Set(rects(e).map(r => Math.round(r.top))).size > 1)
      .map(e => e.textContent);
  // What the first column of a table names (a file, an option, a message)
  // is read as one phrase: on one line.
  const cramped = [...document.querySelectorAll("td:first-child code")].filter(e =>
      new Set(rects(e).map(r => Math.round(r.top))).size > 1)
      .map(e => e.textContent.replace(/\\s+/g, " "));
  return {width: window.innerWidth, scrollWidth: document.documentElement.scrollWidth,
          links: links, wide: wide, broken: broken, cramped: cramped};
})()
"""


# Where a line breaks differs from width to width: the phones' widths are
# all tried.
PHONES = list(range(390, 421, 2))


def check_page(check, width, got):
    check.check(got["width"] == width, "at %d px the page is laid out %d px wide "
                "(no viewport setting for phones?)" % (width, got["width"]))
    check.check(got["scrollWidth"] <= got["width"], "at %d px the page is %d px "
                "wide" % (width, got["scrollWidth"]))
    check.check(not got["wide"], "at %d px wider than the window: %s" %
                (width, "; ".join(got["wide"][:5])))
    check.check(not got["broken"], "at %d px code broken across lines: %s" %
                (width, ", ".join(got["broken"][:5])))
    check.check(not got["cramped"], "at %d px first columns too narrow for: %s" %
                (width, ", ".join(got["cramped"][:5])))
    check.check(got["links"], "the page has no in-page links")
    for link in got["links"]:
        check.check(link["found"], "the link %s (%s) leads to no element" %
                    (link["href"], link["text"]))
        if link["named"]:
            check.check(link["lands"], "the link %s (%s) does not lead to the "
                        "heading it names, %s" % (link["href"], link["text"],
                                                  link["named"]))


def helppage(page, shots):
    check = Checker()
    work = tempfile.mkdtemp(prefix="browser-helppage-")
    try:
        def run(browser):
            for width in [1280] + PHONES:
                phone = width in PHONES
                tab = Tab(browser, width, 844 if phone else 800, phone)
                tab.load(page)
                if width in (1280, PHONES[0]):
                    tab.screenshot(os.path.join(shots, "Tolvane-%d.png" % width))
                check_page(check, width, tab.evaluate(MEASURE_PAGE))
            print("help page checked at 1280 px and at %d to %d px as a phone" %
                  (PHONES[0], PHONES[-1]))
        with_browser(work, run)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return check.failures


def main(argv):
    if len(argv) != 4 or argv[1] not in ("maps", "helppage"):
        print(__doc__, file=sys.stderr)
        return 2
    os.makedirs(argv[3], exist_ok=True)
    try:
        failures = (maps if argv[1] == "maps" else helppage)(argv[2], argv[3])
    except BrowserError as e:
        print("FAIL: %s" % e)
        return 1
    print("%s: %s" % (argv[1], "passed" if not failures else "%d failures" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
