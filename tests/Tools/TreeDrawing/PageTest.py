#!/usr/bin/env python3
"""The page of `kivhost draw -o OUT.html` in a real browser: headless Chromium driven through
chromedriver, with real pointer, wheel and key input.

    PageTest.py CASE KIVHOST EXAMPLES OUT_FOLDER

Each test_CASE below is one ctest entry. Exits 0 when the case passes, 1 when it fails and 77
(skipped) when Selenium, Chromium or chromedriver is not installed, or a corpus file is absent
(KIV_CORPUS_DIR). Chromium and chromedriver are found on PATH, or named by KIV_CHROMIUM and
KIV_CHROMEDRIVER.
"""
import io
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("python3-selenium is not installed: the page is not checked in a browser")
    sys.exit(77)


def find_program(setting, names):
    """The program named by the environment variable `setting`, or the first of `names` on PATH."""
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


class Page:
    """One headless Chromium on one page, and the page's read-only state (window.kivPage)."""

    def __init__(self, path=None, size=(1200, 800), downloads=None):
        chromium = find_program("KIV_CHROMIUM", ["chromium", "chromium-browser", "google-chrome"])
        driver = find_program("KIV_CHROMEDRIVER", ["chromedriver"])
        if not chromium or not driver:
            print("chromium or chromedriver is not installed: the page is not checked in a browser")
            sys.exit(77)
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        self.profile = tempfile.mkdtemp(prefix="kiv-page-profile.")
        for argument in ["--headless=new", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--disable-quic", "--disable-dev-shm-usage",
                         "--user-data-dir=" + self.profile,
                         "--window-size=%d,%d" % size]:
            options.add_argument(argument)
        # Chromium refuses to start as root with its sandbox; nobody else needs it turned off.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service(driver), options=options)
        # The page's viewport is `size` itself, whatever the window takes around it.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": size[0], "height": size[1], "deviceScaleFactor": 1,
                                     "mobile": False})
        if downloads:
            self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                        {"behavior": "allow", "downloadPath": downloads})
        if path:
            self.open(path)

    def open(self, path):
        """Opens the page at `path`; the seconds until its first picture."""
        start = time.monotonic()
        self.driver.get("file://" + os.path.abspath(path))
        self.wait(lambda s: s["frames"] > 0, seconds=60)
        seconds = time.monotonic() - start
        self.canvas = self.driver.find_element(By.ID, "tree")
        return seconds

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def state(self):
        return self.driver.execute_script("return window.kivPage ? window.kivPage.state() : null")

    def wait(self, condition, seconds=10):
        """The state once `condition(state)` holds, after the frame that made it so."""
        deadline = time.time() + seconds
        while True:
            self.driver.execute_async_script(
                "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")
            state = self.state()
            if state is not None and condition(state):
                return state
            if time.time() > deadline:
                raise AssertionError("the page never reached the state expected: %r" % (state,))
            time.sleep(0.02)

    def settled(self):
        return self.wait(lambda s: True)

    def at(self, x, y):
        """Actions with the pointer at (x, y) of the canvas, in CSS pixels from its top left."""
        rect = self.canvas.rect
        return ActionChains(self.driver).move_to_element_with_offset(
            self.canvas, int(round(x - rect["width"] / 2)), int(round(y - rect["height"] / 2)))

    def click(self, x, y):
        self.at(x, y).click().perform()
        return self.settled()

    def wheel(self, x, y, delta):
        rect = self.canvas.rect
        origin = ScrollOrigin.from_element(self.canvas, int(x - rect["width"] / 2),
                                           int(y - rect["height"] / 2))
        ActionChains(self.driver).scroll_from_origin(origin, 0, delta).perform()
        return self.settled()

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()
        return self.settled()

    def shifted(self, key):
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(key).key_up(Keys.SHIFT).perform()
        return self.settled()

    def pinch(self, x, y, start, end, steps=5):
        """Two fingers about (x, y), `start` pixels apart and moved apart to `end`, as a
        touch screen sends them (the DevTools protocol's touch events)."""
        rect = self.canvas.rect
        cx, cy = rect["x"] + x, rect["y"] + y
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 2})

        def touch(kind, half):
            points = [] if half is None else [{"x": cx, "y": cy - half, "id": 0},
                                              {"x": cx, "y": cy + half, "id": 1}]
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})

        touch("touchStart", start / 2)
        for k in range(1, steps + 1):
            touch("touchMove", (start + (end - start) * k / steps) / 2)
        touch("touchEnd", None)
        return self.settled()

    def dark_pixels(self):
        """How many pixels of a screenshot are darker than mid grey (python3-pil)."""
        from PIL import Image
        image = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("L")
        return sum(count for value, count in enumerate(image.histogram()) if value < 128)


class Case:
    def __init__(self, kivhost, examples, folder):
        self.kivhost, self.examples, self.folder = kivhost, examples, folder

    def draw(self, source, name=None):
        """The page that kivhost draws of `source`, in the case's folder."""
        out = os.path.join(self.folder, (name or os.path.basename(source)) + ".html")
        subprocess.run([self.kivhost, "draw", source, "-o", out], check=True)
        return out

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path


def nexus(names, newick):
    """A file in the form that the plug-in reads: leaves 1..n named `names`."""
    lines = ["#NEXUS", "BEGIN TREES;", "\tTRANSLATE"]
    lines += ["\t\t%d %s%s" % (i + 1, name, "," if i + 1 < len(names) else "")
              for i, name in enumerate(names)]
    lines += ["\t\t;", "TREE tree = " + newick, "END;", ""]
    return "\n".join(lines)


def random_tree(leaves, seed):
    """Newick text of a random binary tree over the labels 1..leaves, with branch lengths."""
    rng = random.Random(seed)
    order = list(range(1, leaves + 1))
    parts = []
    stack = [("range", 0, leaves)]
    while stack:
        item = stack.pop()
        if item[0] == "text":
            parts.append(item[1])
            continue
        _, begin, end = item
        if end - begin == 1:
            parts.append("%d:%.4f" % (order[begin], rng.uniform(0.01, 1)))
            continue
        middle = rng.randint(begin + 1, end - 1)
        parts.append("(")
        stack += [("text", "):%.4f" % rng.uniform(0.01, 1)), ("range", middle, end),
                  ("text", ","), ("range", begin, middle)]
    return "".join(parts)[:-7] + ";"


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def test_opens(case):
    """The sample opens offline as draw lays it out: every leaf, a title, a tree on the screen."""
    page = Page(case.draw(os.path.join(case.examples, "mammals.nex")))
    try:
        state = page.state()
        expect(state["title"] == "mammals.nex — 40 leaves", state["title"])
        heading = page.driver.find_element(By.ID, "title").text
        expect(heading == "mammals.nex — 40 leaves", heading)
        expect(state["leaves"] == 40 and state["drawnLeaves"] == 40 and state["drawnWedges"] == 0,
               state)
        expect(state["labels"] >= 40, "only %d labels drawn" % state["labels"])
        # The root on the left, the leaves to its right, one line each from top to bottom.
        points = sorted(state["leafPoints"], key=lambda p: p["y"])
        shown = subprocess.run([case.kivhost, "show", os.path.join(case.examples, "mammals.nex")],
                               check=True, capture_output=True, text=True).stdout
        in_order = [line.split("─ ")[1].split(" :")[0] for line in shown.splitlines() if "─ " in line]
        expect([p["name"] for p in points] == in_order, "leaves out of the tree's order")
        expect(min(p["x"] for p in points) > state["openNodes"][0]["x"], "a leaf left of the root")
        expect(page.dark_pixels() > 3000, "the screenshot shows no tree")
        policy = page.driver.execute_script(
            "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        expect("default-src 'none'" in policy, policy)
        fetched = page.driver.execute_script("return performance.getEntriesByType('resource').length")
        expect(fetched == 0, "the page fetched %d resources" % fetched)
    finally:
        page.close()


def test_search(case):
    """The search box: case-insensitive, counts, moves to each match, steps and clears by key."""
    page = Page(case.draw(os.path.join(case.examples, "mammals.nex")))
    try:
        page.keys("/")
        box = page.driver.switch_to.active_element
        expect(box.get_attribute("id") == "search", "/ does not focus the search box")
        page.keys("US")
        state = page.settled()
        names = subprocess.run([case.kivhost, "dump", os.path.join(case.examples, "mammals.nex")],
                               check=True, capture_output=True, text=True).stdout.splitlines()[1:]
        expected = [line.split("\t")[1] for line in names if "us" in line.split("\t")[1].lower()]
        expect(state["matches"] == len(expected), (state["matches"], expected))
        count = page.driver.find_element(By.ID, "count").text
        expect(count == "1 of %d matches" % len(expected), count)
        first = state["currentName"]
        expect(first in expected and state["zoom"] >= 1, state)
        state = page.keys(Keys.ENTER)
        expect(state["current"] == 1 and state["currentName"] != first, state)
        state = page.shifted(Keys.ENTER)
        expect(state["current"] == 0 and state["currentName"] == first, state)
        state = page.shifted(Keys.ENTER)
        expect(state["current"] == len(expected) - 1, "Shift+Enter does not wrap to the last match")
        state = page.keys(Keys.ESCAPE)
        expect(state["matches"] == 0 and box.get_attribute("value") == "", state)
        page.keys("/", "zzz")
        expect(page.driver.find_element(By.ID, "count").text == "no match", "no 'no match'")
    finally:
        page.close()


def random_support_tree(leaves, seed):
    """Newick text of a random binary tree over 1..leaves with lengths and, on every inner node,
    a support value at full precision, as MrBayes writes them."""
    rng = random.Random(seed)
    text = random_tree(leaves, seed)
    out = []
    for i, c in enumerate(text):
        out.append(c)
        if c == ")" and i + 1 < len(text) and text[i + 1] == ":":
            out.append(repr(rng.uniform(0.5, 1)))
    return "".join(out)


def texts_apart(state, what):
    """No two drawn texts overlap and none leaves the canvas."""
    boxes = state["texts"]
    for b in boxes:
        expect(b["x"] >= -0.01 and b["y"] >= -0.01 and b["x"] + b["width"] <= state["width"] + 0.01
               and b["y"] + b["height"] <= state["height"] + 0.01, "%s: %r leaves the canvas" % (what, b))
    ordered = sorted(boxes, key=lambda b: b["y"])
    for i, a in enumerate(ordered):
        for b in ordered[i + 1:]:
            if b["y"] >= a["y"] + a["height"]:
                break
            apart = (a["x"] + a["width"] <= b["x"] + 0.01 or b["x"] + b["width"] <= a["x"] + 0.01
                     or a["y"] + a["height"] <= b["y"] + 0.01)
            expect(apart, "%s: %r overlaps %r" % (what, a, b))


def on_screen(state):
    """The drawn nodes, leaves and wedges that lie on the canvas."""
    points = [(p["x"], p["y"]) for p in state["openNodes"] + state["leafPoints"]]
    points += [(w["x"] + w["width"] / 2, w["y"] + w["height"] / 2) for w in state["wedges"]]
    return [p for p in points if 0 <= p[0] <= state["width"] and 0 <= p[1] <= state["height"]]


def middle(box):
    return box["x"] + box["width"] / 2, box["y"] + box["height"] / 2


def test_fold(case):
    """A click on an inner node folds it to one wedge with its fill and leaf count, fitted again;
    a second click on the same pixel unfolds it."""
    page = Page(case.draw(os.path.join(case.examples, "mammals.nex")))
    try:
        state = page.state()
        inner = [p for p in state["openNodes"] if 4 <= p["leaves"] <= 10][0]
        state = page.click(inner["x"], inner["y"])
        expect(state["folded"] == 1 and state["drawnWedges"] == 1, state)
        expect(state["drawnLeaves"] == 40 - inner["leaves"] and state["rows"] == 41 - inner["leaves"],
               state)
        wedge = state["wedges"][0]
        expect(wedge["folded"] and wedge["leaves"] == inner["leaves"], wedge)
        expect(state["fitted"] and abs(state["sy"] * state["rows"] - (state["height"] - 54)) < 1,
               "the tree is not fitted again: %r" % state["transform"])
        summary = [t for t in state["texts"] if t["kind"] == "summary"]
        expect(len(summary) == 1 and summary[0]["text"].startswith("%d leaves: " % inner["leaves"]),
               summary)
        state = page.click(*middle(wedge))
        expect(state["folded"] == 0 and state["drawnLeaves"] == 40 and state["drawnWedges"] == 0,
               state)
    finally:
        page.close()


def test_fold_large(case):
    """A clade of a third of 4,000 leaves, folded, is a wedge of a readable row with its fill
    and label, the tree fitted again; the same pixel unfolds it."""
    leaves = 4000
    names = ["Species_%04d" % i for i in range(1, leaves + 1)]
    page = Page(case.draw(case.write("big.nex", nexus(names, random_tree(leaves, 11)))),
                size=(1400, 900))
    try:
        state = page.state()
        node = max((p for p in state["openNodes"] if p["leaves"] < leaves * 0.6
                    and 0 < p["y"] < state["height"]), key=lambda p: p["leaves"])
        state = page.click(node["x"], node["y"])
        folded = [w for w in state["wedges"] if w["folded"]]
        expect(len(folded) == 1 and folded[0]["leaves"] == node["leaves"], folded)
        expect(folded[0]["height"] >= 6, "a folded wedge %r px tall" % folded[0]["height"])
        label = [t for t in state["texts"] if t["kind"] == "summary" and t["node"] == folded[0]["node"]]
        expect(label and label[0]["text"].startswith("%d leaves: " % node["leaves"]), label)
        expect(state["fitted"], "not fitted again")
        # Its fill, as a screenshot shows it.
        from PIL import Image
        image = Image.open(io.BytesIO(page.driver.get_screenshot_as_png())).convert("RGB")
        canvas = page.canvas.rect
        w = folded[0]
        x, y = canvas["x"] + w["x"] + w["width"] * 0.75, canvas["y"] + w["y"] + w["height"] / 2
        expect(image.getpixel((int(x), int(y))) == (0xa9, 0xc4, 0xeb),
               "the folded wedge has no fill: %r" % (image.getpixel((int(x), int(y))),))
        texts_apart(state, "after the fold")
        state = page.click(*middle(folded[0]))
        expect(state["folded"] == 0, "a click on the folded wedge does not unfold it")
        # Zoomed in, so that a fold keeps the node where it is: the same pixel unfolds it.
        state = page.wheel(state["width"] / 2, state["height"] / 2, -300)
        node = max((p for p in state["openNodes"] if 100 < p["y"] < state["height"] - 100
                    and 0 < p["x"] < state["width"] and p["leaves"] < 200), key=lambda p: p["leaves"])
        state = page.click(node["x"], node["y"])
        expect(state["folded"] == 1 and not state["fitted"], state["folded"])
        state = page.click(node["x"], node["y"])
        expect(state["folded"] == 0, "the second click on the same pixel does not unfold")
    finally:
        page.close()


def test_all_names(case):
    """A tree of 123 leaves at 1400 x 900 shows all 123 names, and its inner labels, rounded,
    only where they overlap nothing; no text overlaps another or leaves the canvas, at the
    first view, after a fold and after zooms."""
    leaves = 123
    names = ["Uro_ornatus_%03d_sample" % i for i in range(1, leaves + 1)]
    names[7] = "A_name_much_longer_than_any_other_in_this_tree_" + "x" * 150
    page = Page(case.draw(case.write("consensus.nex", nexus(names, random_support_tree(leaves, 2)))),
                size=(1400, 900))
    try:
        state = page.state()
        expect(state["drawnWedges"] == 0, "%d wedges in a tree that fits" % state["drawnWedges"])
        shown = [t for t in state["texts"] if t["kind"] == "leaf"]
        expect(len(shown) == leaves, "%d of %d names shown" % (len(shown), leaves))
        cut = [t for t in shown if not t["whole"]]
        expect(len(cut) == 1 and cut[0]["text"].endswith("…"), cut)
        inner = [t for t in state["texts"] if t["kind"] == "inner"]
        expect(all(len(t["text"].replace("0.", "")) <= 4 for t in inner), inner[:3])
        texts_apart(state, "the first view")
        # The cut name whole in the hover.
        leaf = [p for p in state["leafPoints"] if p["name"] == names[7]][0]
        page.at(leaf["x"] + 20, leaf["y"]).perform()
        tip = page.settled()["tip"]
        expect(tip and tip.splitlines()[0] == names[7], tip)
        node = [p for p in state["openNodes"] if 5 <= p["leaves"] <= 20][0]
        state = page.click(node["x"], node["y"])
        texts_apart(state, "after a fold")
        for notch in range(3):
            state = page.wheel(700, 400, -300)
            texts_apart(state, "after %d zooms" % (notch + 1))
            inner = [t for t in state["texts"] if t["kind"] == "inner"]
        expect(inner, "no inner label drawn once zoomed in")
        # The hover gives the label exact.
        target = [p for p in state["openNodes"] if 0 < p["y"] < state["height"] and p["node"] > 0
                  and 0 < p["x"] < state["width"]][0]
        page.at(target["x"], target["y"]).perform()
        tip = page.settled()["tip"]
        expect(tip and re.search(r"label: 0\.\d{10,}", tip), tip)
    finally:
        page.close()


def test_never_lost(case):
    """Ten wheel notches anywhere, in or out, and drags far off keep drawn nodes on the screen;
    zooming in stops where one line is as tall as the screen."""
    ten = ["Homo_sapiens", "Pan", "Gorilla", "Pongo", "Hylobates", "Macaca", "Papio", "Cebus",
           "Aotus", "Tarsius"]
    small = case.write("ten.nex", nexus(ten, random_tree(10, 4)))
    large = case.write("many.nex", nexus(["t%05d" % i for i in range(1, 5001)], random_tree(5000, 9)))
    for path in (small, large):
        page = Page(case.draw(path))
        try:
            state = page.state()
            width, height = state["width"], state["height"]
            for x, y in [(5, 5), (width - 5, height - 5), (width * 0.9, height / 2), (width / 3, 40)]:
                page.driver.find_element(By.ID, "fit").click()
                for notch in range(10):
                    state = page.wheel(x, y, -400)
                    expect(on_screen(state), "%s: nothing on the screen after %d notches at %r"
                           % (os.path.basename(path), notch + 1, (x, y)))
                    texts_apart(state, "zoomed in")
                expect(state["sy"] <= height, "a line %r px tall" % state["sy"])
                for notch in range(10):
                    state = page.wheel(x, y, 400)
                expect(on_screen(state) and abs(state["zoom"] - 1) < 1e-9, state["zoom"])
            page.wheel(width / 2, height / 2, -800)
            # Dragged five times across the screen each way, which is more than the tree.
            for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
                for _ in range(5):
                    page.at(width / 2 - dx * (width / 2 - 20), height / 2 - dy * (height / 2 - 20)) \
                        .click_and_hold().move_by_offset(5 * dx, 5 * dy) \
                        .move_by_offset(int(dx * (width - 50)), int(dy * (height - 50))).release().perform()
                state = page.settled()
                expect(on_screen(state), "dragged off by %r" % ((dx, dy),))
        finally:
            page.close()


def test_search_keeps_view(case):
    """A search whose match the screen already shows keeps the view; one off the screen moves."""
    ten = ["Homo_sapiens", "Pan", "Gorilla", "Pongo", "Hylobates", "Macaca", "Papio", "Cebus",
           "Aotus", "Tarsius"]
    page = Page(case.draw(case.write("ten.nex", nexus(ten, random_tree(10, 4)))))
    try:
        before = page.state()["transform"]
        page.keys("/", "homo")
        state = page.settled()
        expect(state["currentName"] == "Homo_sapiens" and state["transform"] == before,
               (before, state["transform"]))
    finally:
        page.close()


def test_save_picture(case):
    """Save SVG writes the view as SVG that parses and holds the drawn names as text; Save PNG
    a PNG."""
    import xml.etree.ElementTree as ElementTree
    downloads = os.path.join(case.folder, "downloads")
    os.makedirs(downloads)
    page = Page(case.draw(os.path.join(case.examples, "mammals.nex")), downloads=downloads)
    try:
        state = page.wheel(400, 200, -300)
        page.driver.find_element(By.ID, "save-svg").click()
        page.driver.find_element(By.ID, "save-png").click()
        deadline = time.time() + 10
        while time.time() < deadline and len([f for f in os.listdir(downloads)
                                              if not f.endswith(".crdownload")]) < 2:
            time.sleep(0.1)
        files = sorted(os.listdir(downloads))
        expect(files == ["mammals.nex.png", "mammals.nex.svg"], files)
        svg = ElementTree.parse(os.path.join(downloads, "mammals.nex.svg")).getroot()
        written = [e.text for e in svg.iter("{http://www.w3.org/2000/svg}text")]
        drawn = [t["text"] for t in state["texts"]]
        expect(sorted(written) == sorted(drawn), (written[:5], drawn[:5]))
        with open(os.path.join(downloads, "mammals.nex.png"), "rb") as f:
            expect(f.read(8) == b"\x89PNG\r\n\x1a\n", "not a PNG")
    finally:
        page.close()


def test_reshape(case):
    """Ladderize both ways, rotate a node, reroot on a branch and at the midpoint, and reset:
    the leaves come in the expected order, and the search and panel follow."""
    source = case.write("shape.nex", nexus(["A", "B", "C", "D", "E"],
                                           "((1:1,(2:1,3:1):1):1,(4:1,5:6):1);"))
    page = Page(case.draw(source))
    try:
        button = lambda name: page.driver.find_element(By.ID, name).click()
        expect(page.state()["leafOrder"] == ["A", "B", "C", "D", "E"], page.state()["leafOrder"])
        button("ladder-down")
        expect(page.settled()["leafOrder"] == ["D", "E", "A", "B", "C"], page.state()["leafOrder"])
        button("ladder-up")
        expect(page.settled()["leafOrder"] == ["B", "C", "A", "D", "E"], page.state()["leafOrder"])
        button("reset")
        state = page.settled()
        expect(state["leafOrder"] == ["A", "B", "C", "D", "E"], state["leafOrder"])
        # The node (B,C): clicked it folds and fills the panel; the panel rotates and unfolds it.
        node = [p for p in state["openNodes"] if p["leaves"] == 2 and p["y"] < state["height"] / 2][0]
        page.click(node["x"], node["y"])
        button("copy-names")
        expect(page.settled()["copied"] == "B\nC\n", page.state()["copied"])
        button("panel-rotate")
        button("panel-fold")
        state = page.settled()
        expect(state["leafOrder"] == ["A", "C", "B", "D", "E"] and state["folded"] == 0, state["leafOrder"])
        # Reroot on E's branch: E alone beside the rest.
        leaf = [p for p in state["leafPoints"] if p["name"] == "E"][0]
        page.click(leaf["x"] + 6, leaf["y"])
        expect(page.state()["panel"].startswith("E\n"), page.state()["panel"])
        # A click on nothing lets the panel follow the pointer; a click on E holds it again.
        expect(page.click(state["width"] - 5, 5)["panel"].startswith("Point at"), "the panel kept E")
        other = [p for p in state["leafPoints"] if p["name"] == "D"][0]
        page.at(other["x"] + 6, other["y"]).perform()
        expect(page.settled()["panel"].startswith("D\n"), page.state()["panel"])
        page.click(leaf["x"] + 6, leaf["y"])
        button("panel-reroot")
        state = page.settled()
        expect(state["leafOrder"] == ["E", "D", "A", "C", "B"], state["leafOrder"])
        # The midpoint of the longest path, E to B or C (6 + 1 + 1 + 1 + 1 = 10): on E's branch.
        button("reset")
        button("midpoint")
        state = page.settled()
        expect(state["leafOrder"][0] == "E" and state["nodes"] == 9, state["leafOrder"])
        page.keys("/", "c")
        state = page.settled()
        expect(state["matches"] == 1 and state["currentName"] == "C", state)
    finally:
        page.close()


def test_zoom_pan(case):
    """Dense subtrees are wedges that open as the wheel zooms in about the pointer; drag pans."""
    leaves = 5000
    names = ["Taxon_%05d" % i for i in range(1, leaves + 1)]
    page = Page(case.draw(case.write("wide.nex", nexus(names, random_tree(leaves, 3)))))
    try:
        state = page.state()
        expect(state["drawnWedges"] > 0 and state["drawnLeaves"] < 200, state)
        drawn = state["drawnWedges"] + state["drawnLeaves"] + state["drawnNodes"]
        expect(drawn < 600, "%d items drawn for a screen of some 60 lines" % drawn)
        x, y = 400, 300
        row = (y - state["ty"]) / state["sy"]
        for _ in range(4):
            state = page.wheel(x, y, -600)
        expect(state["zoom"] > 50, state["zoom"])
        expect(abs((y - state["ty"]) / state["sy"] - row) < 0.5, "the zoom moved the point under it")
        expect(state["drawnLeaves"] > 10 and state["labels"] > 10, state)
        labelled = [p for p in state["leafPoints"] if p["labelled"]]
        expect(all(p["name"].startswith("Taxon_") for p in labelled), labelled[:3])
        before = state
        page.at(600, 400).click_and_hold().move_by_offset(0, 80).release().perform()
        state = page.settled()
        expect(abs(state["tx"] - before["tx"]) < 1 and abs(state["ty"] - before["ty"] - 80) < 1,
               (before["tx"], before["ty"], state["tx"], state["ty"]))
        expect(state["folded"] == 0, "a drag folded a node")
        page.driver.find_element(By.ID, "fit").click()
        state = page.settled()
        expect(abs(state["zoom"] - 1) < 1e-9, state["zoom"])
        # Fingers 40 pixels apart moved to 120: three times as large, about their middle.
        row = (300 - state["ty"]) / state["sy"]
        state = page.pinch(400, 300, 40, 120)
        expect(abs(state["zoom"] - 3) < 0.01, "a pinch zoomed by %r" % state["zoom"])
        expect(abs((300 - state["ty"]) / state["sy"] - row) < 0.5, "the pinch moved its middle")
    finally:
        page.close()


def test_deep(case):
    """Zoomed into the middle of a caterpillar 20,000 deep, only what reaches the screen is drawn."""
    leaves = 20000
    newick = "".join("(%d:1," % i for i in range(1, leaves)) + "%d:1" % leaves + ")" * (leaves - 1)
    names = ["Deep_%05d" % i for i in range(1, leaves + 1)]
    page = Page(case.draw(case.write("deep.nex", nexus(names, newick + ";"))))
    try:
        state = page.state()
        for _ in range(3):
            state = page.wheel(400, 300, -900)
        expect(state["zoom"] > 100 and state["drawnLeaves"] > 10, (state["zoom"], state["drawnLeaves"]))
        drawn = state["drawnNodes"] + state["drawnLeaves"] + state["drawnWedges"]
        expect(drawn < 300, "%d items drawn for a screen of some 60 lines" % drawn)
    finally:
        page.close()


def test_hover(case):
    """Hovering a leaf or a node shows its name, branch length, distance and inner label."""
    page = Page(case.draw(os.path.join(case.examples, "felids.nex")))
    try:
        state = page.state()
        leaf = [p for p in state["leafPoints"] if p["name"] == "Felis_catus"][0]
        page.at(leaf["x"] + 10, leaf["y"]).perform()
        tip = page.settled()["tip"]
        expect(tip is not None and tip.splitlines()[0] == "Felis_catus", tip)
        expect("branch length: 0.047" in tip and "from the root: 0.053" in tip, tip)
        # The node (7,8) of support 98, 0.011 from its parent, which is 0.006 from the root.
        node = max((p for p in state["openNodes"] if p["leaves"] == 2), key=lambda p: p["y"])
        page.at(node["x"], node["y"]).perform()
        tip = page.settled()["tip"]
        expect(tip is not None and "label: 98" in tip and "branch length: 1.1e-2" in tip, tip)
        expect("2 leaves: Acinonyx_jubatus … Puma_concolor" in tip and "from the root: 0.017" in tip,
               tip)
    finally:
        page.close()


def test_hostile_names(case):
    """Names are text: markup, quotes, ampersands, controls and direction controls run nothing."""
    hostile = ["<script>alert(1)</script>", '"quoted"&amp;', "<img src=x onerror=alert(2)>",
               "\u202eevil\u202c", "tab\there"]
    # Quoted, as tree programs write such names; kivhost's reader reads them for draw.
    table = ",\n".join("\t%d '%s'" % (i + 1, name) for i, name in enumerate(hostile))
    source = case.write("a<b>&c.nex", "#NEXUS\nbegin trees;\ntranslate\n%s;\n"
                        "tree t = ((1:1,2:1):1,(3:1,(4:1,5:1):1):1);\nend;\n" % table)
    page = Page(case.draw(source, "hostile"))
    try:
        state = page.state()
        try:
            text = page.driver.switch_to.alert.text
            raise AssertionError("an alert ran: " + text)
        except NoAlertPresentException:
            pass
        expect(state["title"] == "a<b>&c.nex — 5 leaves", state["title"])
        counts = page.driver.execute_script(
            "return [document.scripts.length, document.images.length,"
            " document.querySelectorAll('b').length]")
        expect(counts == [8, 0, 0], "elements made from names: %r" % counts)
        shown = sorted(p["name"] for p in state["leafPoints"])
        # Controls, and the direction controls that would turn "evil" around, as U+FFFD.
        for name in hostile[:3] + ["tab\ufffdhere", "\ufffdevil\ufffd"]:
            expect(name in shown, "%r not shown as text among %r" % (name, shown))
        page.keys("/", "<SCRIPT>")
        state = page.settled()
        expect(state["matches"] == 1 and state["currentName"] == hostile[0], state)
        # In the panel and in the saved picture, a name stays text.
        leaf = [p for p in state["leafPoints"] if p["name"] == hostile[2]][0]
        state = page.click(leaf["x"] + 6, leaf["y"])
        expect(state["panel"].startswith(hostile[2] + "\n"), state["panel"])
        counts = page.driver.execute_script(
            "const p = document.getElementById('panel');"
            " return [p.querySelectorAll('img, script, b').length, document.images.length]")
        expect(counts == [0, 0], "elements made from names in the panel: %r" % counts)
        import xml.etree.ElementTree as ElementTree
        svg = ElementTree.fromstring(page.driver.execute_script("return window.kivPage.svg()")
                                     .split("\n", 1)[1])
        written = [e.text for e in svg.iter("{http://www.w3.org/2000/svg}text")]
        expect(hostile[0] in written and hostile[2] in written, written)
        expect(not list(svg.iter("{http://www.w3.org/2000/svg}script")), "a script in the SVG")
    finally:
        page.close()


def test_corpus(case):
    """A file that FigTree wrote, which the plug-in cannot read: drawn with its names as written."""
    source = os.path.join(os.environ.get("KIV_CORPUS_DIR", ""), "nexus", "figtree_carnivore.tree")
    if not os.path.isfile(source):
        print("%s is absent: the corpus page is not checked" % source)
        sys.exit(77)
    page = Page(case.draw(source))
    try:
        state = page.state()
        expect(state["title"] == "figtree_carnivore.tree — 63 leaves", state["title"])
        expect(state["drawnLeaves"] == 63 and state["labels"] >= 63, state)
        expect("Felis silvestris" in [p["name"] for p in state["leafPoints"]], "no name with a blank")
        page.keys("/", "phoca")
        state = page.settled()
        # The seven of Phoca, Neophoca cinerea, Ommatophoca rossii and Phocarctos hookeri.
        expect(state["matches"] == 10, state["matches"])
    finally:
        page.close()


def test_large(case):
    """100,000 leaves: the first picture is wedges, and a search finds one leaf among them."""
    leaves = 100000
    names = ["n%06d" % i for i in range(1, leaves + 1)]
    page = Page(case.draw(case.write("large.nex", nexus(names, random_tree(leaves, 5)))))
    try:
        state = page.state()
        expect(state["leaves"] == leaves and state["drawnWedges"] > 0, state)
        page.keys("/", "N077777")
        state = page.settled()
        expect(state["matches"] == 1 and state["currentName"] == "n077777", state)
        expect(any(p["name"] == "n077777" and p["labelled"] for p in state["leafPoints"]),
               "the match is not drawn with its name")
    finally:
        page.close()


ANNOTATED = """#NEXUS
begin trees;
\ttranslate 1 'EBOV|KR|2014-05-27', 2 'EBOV|G3687|2014-08-04', 3 'EBOV|KX|2014-10-05', 4 Z;
\ttree TREE1 = [&R] (((1[&location="Sierra Leone",height=0]:0.25,2[&location=Guinea,height=0.22]:0.03)\
[&posterior=0.987654,location=Guinea,height=0.25,height_95%_HPD={0.2,0.3}]:0.1,3[&location=Guinea,height=0.05]:0.3)\
[&posterior=1,location=Guinea,height=0.35,height_95%_HPD={0.3,0.45}]:0.05,4[&location=Liberia,height=0.35]:0.05)\
[&posterior=1,height=0.4,height_95%_HPD={0.4,0.5},x="<img src=x onerror=alert(1)>"];
end;
"""


def test_choices(case):
    """Node labels, colour by and node bars of an annotated tree, chosen in the page: the labels
    as the pictures round them and apart, the legend most frequent first, the bars on and off,
    and a hostile value drawn as text."""
    from selenium.webdriver.support.ui import Select

    def of_kind(state, kind):
        return [t for t in state["texts"] if t["kind"] == kind]

    page = Page(case.draw(case.write("annotated.nex", ANNOTATED)), size=(900, 500))
    try:
        def choose(menu, key):
            Select(page.driver.find_element(By.ID, menu)).select_by_visible_text(key)
            return page.settled()

        state = page.state()
        options = [o.text for o in Select(page.driver.find_element(By.ID, "node-labels")).options]
        expect(options == ["none", "height", "height_95%_HPD", "location", "posterior", "x"], options)
        bar_options = [o.text for o in Select(page.driver.find_element(By.ID, "node-bars")).options]
        expect(bar_options == ["none", "height_95%_HPD"], bar_options)
        expect(not of_kind(state, "node-label") and not state["drawnBars"], state["texts"])

        state = choose("node-labels", "posterior")
        labels = of_kind(state, "node-label")
        expect(sorted(t["text"] for t in labels) == ["0.9877", "1", "1"], labels)
        for i, a in enumerate(labels):
            for b in labels[i + 1:]:
                apart = (a["x"] + a["width"] <= b["x"] or b["x"] + b["width"] <= a["x"] or
                         a["y"] + a["height"] <= b["y"] or b["y"] + b["height"] <= a["y"])
                expect(apart, (a, b))

        state = choose("colour-by", "location")
        legend = [t["text"] for t in of_kind(state, "legend")]
        expect(legend == ["location", "Guinea", "Liberia", "Sierra Leone"], legend)
        expect(state["colouredBranches"] > 0, state["colouredBranches"])
        svg = page.driver.execute_script("return window.kivPage.svg()")
        expect("Sierra Leone" in svg and 'stroke="#4e79a7"' in svg, svg)
        state = choose("colour-by", "none")
        expect(not of_kind(state, "legend") and state["colouredBranches"] == 0, state["texts"])

        state = choose("node-bars", "height_95%_HPD")
        expect(len(state["drawnBars"]) == 3 and state["choices"]["bars"] == "height_95%_HPD",
               state["drawnBars"])
        # The root's range {0.4,0.5} lies from the root back into the time before it: clipped.
        expect(all(b["width"] > 0 for b in state["drawnBars"]), state["drawnBars"])
        state = choose("node-bars", "none")
        expect(not state["drawnBars"], state["drawnBars"])

        state = choose("node-labels", "x")
        labels = [t["text"] for t in of_kind(state, "node-label")]
        expect(labels == ["<img src=x onerror=alert(1)>"], labels)
        expect(not page.driver.find_elements(By.TAG_NAME, "img"), "an element made of a value")
        try:
            page.driver.switch_to.alert
            raise AssertionError("a value ran as script")
        except NoAlertPresentException:
            pass
        state = choose("node-labels", "none")
        expect(not of_kind(state, "node-label"), state["texts"])
    finally:
        page.close()
    # What the command line asks for is chosen when the page opens, in the form it asks for.
    asked = os.path.join(case.folder, "asked.html")
    subprocess.run([case.kivhost, "draw", os.path.join(case.folder, "annotated.nex"), "-o", asked,
                    "--node-labels", "posterior", "--percent", "--colour-by", "location"],
                   check=True)
    page = Page(asked, size=(900, 500))
    try:
        state = page.state()
        expect(state["choices"] == {"labels": "posterior", "colour": "location", "bars": None},
               state["choices"])
        labels = sorted(t["text"] for t in of_kind(state, "node-label"))
        expect(labels == ["100%", "100%", "98.8%"], labels)
        expect(of_kind(state, "legend"), state["texts"])
        selected = Select(page.driver.find_element(By.ID, "colour-by")).first_selected_option.text
        expect(selected == "location", selected)
    finally:
        page.close()


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    name, kivhost, examples, folder = sys.argv[1:]
    test = globals().get("test_" + name)
    if test is None:
        print("PageTest.py: no case " + name, file=sys.stderr)
        return 2
    folder = os.path.join(folder, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        test(Case(kivhost, examples, folder))
    except AssertionError as e:
        print("FAILED %s: %s" % (name, e))
        return 1
    print("passed " + name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
