#!/usr/bin/env python3
"""The page of `kivhost draw -o OUT.html` on big trees, in headless Chromium.

    bench/page.py BUILD_DIR [--runs N] [--data DIR]

For random trees of 100,000 and 1,000,000 leaves (kiv-generate, the files of bench/run.sh):
the time of `kivhost draw -o .html`, the page's size against the NEXUS file's, the time from
opening the page in a browser already started to its first picture (the page's own clock, from
the start of the navigation, and the wall clock around it, which adds the driver's round trips),
and on each page, by the page's clock, a search (a leaf's name put into the search box, to the
frame that shows it) and a zoom step (one wheel notch, to its frame), each the median of ten.
Medians of N runs (3), each in a new browser. Targets: the first picture of the 100k page within
0.5 s and of the 1M page within 1.5 s (page clock), a search on the 1M page within 50 ms and a zoom
step within 40 ms, each page at most 1.5 x its NEXUS file. Exit status: 0 when every target is
met, 1 when one is missed, 2 on misuse, 77 when Selenium, Chromium or chromedriver is missing.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "Tools", "TreeDrawing"))
from PageTest import By, Page  # noqa: E402  (exits 77 without Selenium)


def leaf_name(path, label):
    """The name of TRANSLATE label `label` in a file of the plug-in's form."""
    pattern = re.compile(r"^\s*%d\s+'?([^',;]+)'?[,;]?\s*$" % label)
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            found = pattern.match(line)
            if found:
                return found.group(1)
    raise SystemExit("page.py: no label %d in %s" % (label, path))


def open_page(path):
    """A browser on the page, with the page's clock and the wall clock from the navigation to its
    first picture; the browser is started before."""
    page = Page()
    wall = page.open(path)
    return page, page.state()["firstPicture"] / 1000, wall


# Runs `action` in the page and answers the milliseconds from its start to the end of the frame
# that it asks for, as the page's clock counts them.
TIMED = """
const done = arguments[arguments.length - 1];
const start = performance.now();
(%s)();
requestAnimationFrame(() => done(performance.now() - start));
"""


def search(page, name):
    """Milliseconds from putting `name` into the search box to the frame that shows it, and the
    state after it."""
    page.driver.execute_script("const box = document.getElementById('search'); box.value = '';"
                               "box.dispatchEvent(new Event('input'));")
    page.settled()
    ms = page.driver.execute_async_script(TIMED % (
        "() => { const box = document.getElementById('search'); box.value = %r;"
        " box.dispatchEvent(new Event('input')); }" % name))
    return ms, page.settled()


def zoom_step(page, inwards):
    """Milliseconds of one wheel notch about the middle of the canvas, to its frame."""
    return page.driver.execute_async_script(TIMED % (
        "() => { const c = document.getElementById('tree'); const r = c.getBoundingClientRect();"
        " c.dispatchEvent(new WheelEvent('wheel', { deltaY: %d, clientX: r.left + r.width / 2,"
        " clientY: r.top + r.height / 2, cancelable: true })); }" % (-100 if inwards else 100)))


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--data")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    data = args.data or os.path.join(build, "bench-data")
    os.makedirs(data, exist_ok=True)
    kivhost = os.path.join(build, "bin", "kivhost")
    generate = os.path.join(build, "bin", "kiv-generate")
    for tool in (kivhost, generate):
        if not os.access(tool, os.X_OK):
            print("page.py: %s is missing" % tool, file=sys.stderr)
            return 2

    missed = []
    print("| file | NEXUS MB | page MB | page / NEXUS | draw -o .html s | first picture s "
          "(page clock) | first picture s (wall) | search ms | zoom step ms |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, leaves, first_target in (("r100k", 100000, 0.5), ("r1m", 1000000, 1.5)):
        nexus = os.path.join(data, name + ".nex")
        if not os.path.exists(nexus):
            subprocess.run([generate, str(leaves), "--shape", "random", "--seed", "1",
                            "--output", nexus], check=True)
        html = os.path.join(data, name + ".html")
        draws = []
        for _ in range(args.runs):
            start = time.monotonic()
            subprocess.run([kivhost, "draw", nexus, "-o", html], check=True)
            draws.append(time.monotonic() - start)
        ratio = os.path.getsize(html) / os.path.getsize(nexus)
        firsts, walls, searches, zooms = [], [], [], []
        targets = [leaf_name(nexus, leaves * k // 11) for k in range(1, 11)]
        for _ in range(args.runs):
            page, first, wall = open_page(html)
            try:
                firsts.append(first)
                walls.append(wall)
                for target in targets:
                    ms, state = search(page, target)
                    if state["currentName"] != target:
                        missed.append("%s: the search for %s shows %r" % (name, target,
                                                                          state["currentName"]))
                    searches.append(ms)
                page.driver.find_element(By.ID, "fit").click()
                page.settled()
                for k in range(10):
                    zooms.append(zoom_step(page, k < 5))
            finally:
                page.close()
        first, search_ms, zoom_ms = (statistics.median(firsts), statistics.median(searches),
                                     statistics.median(zooms))
        row = [name + " (%d random)" % leaves, "%.1f" % (os.path.getsize(nexus) / 1e6),
               "%.1f" % (os.path.getsize(html) / 1e6), "%.2f" % ratio,
               "%.3f" % statistics.median(draws), "%.3f" % first,
               "%.3f" % statistics.median(walls), "%.1f" % search_ms, "%.1f" % zoom_ms]
        print("| " + " | ".join(row) + " |", flush=True)
        if ratio > 1.5:
            missed.append("%s: the page is %.2f x its NEXUS file (at most 1.5)" % (name, ratio))
        if first > first_target:
            missed.append("%s: first picture after %.2f s (at most %.1f)" % (name, first, first_target))
        if leaves == 1000000 and search_ms > 50:
            missed.append("%s: a search takes %.1f ms (at most 50)" % (name, search_ms))
        if leaves == 1000000 and zoom_ms > 40:
            missed.append("%s: a zoom step takes %.1f ms (at most 40)" % (name, zoom_ms))
    for line in missed:
        print("missed: " + line)
    if not missed:
        print("met: every target")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
