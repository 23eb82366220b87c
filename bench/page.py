#!/usr/bin/env python3
"""The page of `kivhost draw -o OUT.html` on big trees, in headless Chromium.

    bench/page.py BUILD_DIR [--runs N] [--data DIR]

For random trees of 100,000 and 1,000,000 leaves (kiv-generate, the files of bench/run.sh):
the time of `kivhost draw -o .html`, the page's size against the NEXUS file's, the time from
opening the page in a browser already started to its first picture (the page's own clock, from
the start of the navigation, and the wall clock around it, which adds the driver's round trips), and on the 1M page the time from typing a leaf's name into the
search box to the page showing that one match. Medians of N runs (3), each in a new browser.
Targets: the first picture of the 100k page within 3 s, the search on the 1M page finds its
leaf, each page at most 2 x its NEXUS file. Exit status: 0 when every target is met, 1 when one
is missed, 2 on misuse, 77 when Selenium, Chromium or chromedriver is missing.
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
from PageTest import Keys, Page  # noqa: E402  (exits 77 without Selenium)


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


def search(page, name):
    """Seconds from typing `name` (and its Enter) to the page showing it as the one match."""
    page.keys("/")
    start = time.monotonic()
    page.keys(name)
    state = page.wait(lambda s: s["matches"] >= 1 and s["currentName"] == name, seconds=60)
    return time.monotonic() - start, state["matches"]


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
          "(page clock) | first picture s (wall) | search s |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, leaves in (("r100k", 100000), ("r1m", 1000000)):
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
        firsts, walls, searches = [], [], []
        target = leaf_name(nexus, leaves * 7 // 9)
        for _ in range(args.runs):
            page, first, wall = open_page(html)
            try:
                firsts.append(first)
                walls.append(wall)
                if leaves == 1000000:
                    seconds, matches = search(page, target)
                    searches.append(seconds)
            finally:
                page.close()
        row = [name + " (%d random)" % leaves, "%.1f" % (os.path.getsize(nexus) / 1e6),
               "%.1f" % (os.path.getsize(html) / 1e6), "%.2f" % ratio,
               "%.3f" % statistics.median(draws), "%.3f" % statistics.median(firsts),
               "%.3f" % statistics.median(walls),
               "%.3f" % statistics.median(searches) if searches else "-"]
        print("| " + " | ".join(row) + " |")
        if ratio > 2:
            missed.append("%s: the page is %.2f x its NEXUS file (at most 2)" % (name, ratio))
        if leaves == 100000 and statistics.median(walls) > 3:
            missed.append("%s: first picture after %.2f s (at most 3)" % (name, statistics.median(walls)))
    for line in missed:
        print("missed: " + line)
    if not missed:
        print("met: every target")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
