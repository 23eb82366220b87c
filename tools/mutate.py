#!/usr/bin/env python3
"""Mutation testing: small changes to source lines, one at a time, each built and tested.

A mutant that the tests still pass is a survivor: a change of behaviour, or an equivalent one,
that no test notices. Each worker keeps a copy of the tree and a build of its own (incremental,
with ccache where it is installed), so a mutant costs the rebuild of one file and a test run.
"""

import argparse
import fcntl
import glob
import hashlib
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass


@dataclass(frozen=True)
class Mutant:
    path: str  # relative to the top of the tree
    line: int  # 1-based
    col: int
    old: str
    new: str

    def describe(self):
        if self.new == ";":
            return f"dropped `{self.old}`"
        return f"`{self.old}` -> `{self.new}`"


# Operators swapped where they stand between blanks, as clang-format writes a binary operator
# (so `std::vector<int>`, `T&& x` and `a->b` are left alone).
SWAPS = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==", "&&": "||", "||": "&&"}
BINARY = re.compile(r"(?<=\s)(<=|>=|==|!=|&&|\|\||<|>)(?=\s)")
PLUS_MINUS_ONE = re.compile(r"(?<=\s)([+-]=?) 1(?![\w.'])")
INCREMENT = re.compile(r"\+\+|--")
BOOL_RETURN = re.compile(r"\breturn (true|false)\b")
INTEGER = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F]+|\d+)(?=[uUlL]*(?![\w.']))")
# A statement on one line that is a call, an assignment or an increment; declarations begin with
# a type and a blank, so they do not match.
STATEMENT = re.compile(
    r"^(?:(?:\+\+|--)\s*)?\*?[A-Za-z_]\w*(?:(?:::|\.|->)~?[A-Za-z_]\w*|\[[^\]]*\])*"
    r"\s*(?:\(|=(?!=)|[-+*/|&^%]=|<<=|>>=|\+\+|--|<<)"
    r"|^(?:break|continue);$"
)
NOT_STATEMENTS = {"return", "static_assert", "sizeof", "decltype", "if", "while", "for", "switch",
                  "case", "default", "using", "typedef", "namespace", "template", "operator"}


def code_only(text):
    """The text with comments, string and character literals and preprocessor lines blanked
    (line breaks kept), so that patterns see code only and columns stay as they were."""
    out = list(text)
    i, n = 0, len(text)
    line_start = True

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            j = i
            while j < n and (text[j] != "\n" or text[j - 1] == "\\"):
                j += 1
            blank(i, j)
            i = j
            continue
        line_start = c == "\n"
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and not (i and text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            blank(i, j)
            i = j
        elif c in "\"'" and not (c == "'" and i and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i, min(j + 1, n))
            i = j + 1
        else:
            i += 1
    return "".join(out)


def balanced(s):
    return s.count("(") == s.count(")") and s.count("[") == s.count("]")


def mutants_of(path, text):
    code_lines = code_only(text).split("\n")
    found = []
    previous = ";"
    for number, code in enumerate(code_lines, 1):
        for m in BINARY.finditer(code):
            found.append(Mutant(path, number, m.start(), m.group(1), SWAPS[m.group(1)]))
        for m in PLUS_MINUS_ONE.finditer(code):
            op = m.group(1)
            flipped = ("-" if op[0] == "+" else "+") + op[1:]
            found.append(Mutant(path, number, m.start(), f"{op} 1", f"{flipped} 1"))
        for m in INCREMENT.finditer(code):
            found.append(Mutant(path, number, m.start(), m.group(0),
                                "--" if m.group(0) == "++" else "++"))
        for m in BOOL_RETURN.finditer(code):
            other = "false" if m.group(1) == "true" else "true"
            found.append(Mutant(path, number, m.start(), m.group(0), "return " + other))
        for m in INTEGER.finditer(code):
            if re.search(r"\)\s*(const\s*)?=\s*$", code[:m.start()]):
                continue  # "= 0" of a pure virtual function
            literal = m.group(1)
            value = int(literal, 0) if not re.fullmatch(r"0\d+", literal) else int(literal, 8)
            for moved in (value + 1, value - 1):
                if moved < 0:
                    continue
                spelled = str(moved)
                if literal[:2].lower() == "0x":
                    upper = any(c in "ABCDEF" for c in literal[2:])
                    spelled = literal[:2] + format(moved, "X" if upper else "x")
                found.append(Mutant(path, number, m.start(), literal, spelled))
        stripped = code.strip()
        head = re.match(r"\w+", stripped)
        declaration = (re.search(r"= (default|delete);$", stripped)
                       or (path.endswith(".h") and re.match(r"~?\w+\(", stripped)))
        if (stripped.endswith(";") and previous[-1:] in (";", "{", "}", ":")
                and STATEMENT.match(stripped) and balanced(stripped) and not declaration
                and not (head and head.group(0) in NOT_STATEMENTS)):
            indent = len(code) - len(code.lstrip())
            statement = text.split("\n")[number - 1][indent:indent + len(stripped)]
            found.append(Mutant(path, number, indent, statement, ";"))
        if stripped:
            previous = stripped
    return found


def apply(text, mutant):
    lines = text.split("\n")
    line = lines[mutant.line - 1]
    assert line[mutant.col:mutant.col + len(mutant.old)] == mutant.old, mutant
    lines[mutant.line - 1] = line[:mutant.col] + mutant.new + line[mutant.col + len(mutant.old):]
    return "\n".join(lines)


def sync_tree(top, files, dest):
    """Makes dest hold exactly the given files of top; a file whose bytes are unchanged keeps its
    time stamp, so the build stays incremental."""
    os.makedirs(dest, exist_ok=True)
    wanted = set(files)
    for name in files:
        src, dst = os.path.join(top, name), os.path.join(dest, name)
        if os.path.islink(src) or not os.path.isfile(src):
            continue
        with open(src, "rb") as f:
            data = f.read()
        try:
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        except FileNotFoundError:
            os.makedirs(os.path.dirname(dst), exist_ok=True)
        with open(dst, "wb") as f:
            f.write(data)
        shutil.copymode(src, dst)
    for root, _, names in os.walk(dest):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), dest)
            if rel not in wanted:
                os.remove(os.path.join(root, name))


def run(cmd, timeout, **kw):
    """Runs cmd in a process group of its own; on timeout ends that group. Returns (rc, output),
    rc None for a timeout."""
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace", start_new_session=True, **kw)
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        return None, out


class Worker:
    def __init__(self, root, index, args):
        self.src = os.path.join(root, f"w{index}", "src")
        self.build = os.path.join(root, f"w{index}", "build")
        self.args = args

    def prepare(self, top, files, corpus):
        sync_tree(top, files, self.src)
        cmd = ["cmake", "-S", self.src, "-B", self.build, "-DKIV_BUILD_TESTS=ON",
               "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG",
               "-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF", f"-DKIV_CORPUS_DIR={corpus}"]
        if shutil.which("ccache"):
            cmd.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        rc, out = run(cmd, 600)
        if rc == 0:
            rc, out = self.compile()
        if rc != 0:
            sys.exit(f"mutate: the unchanged tree does not build in {self.build}:\n{out[-4000:]}")

    def compile(self):
        return run(["cmake", "--build", self.build, "-j", str(self.args.jobs)], 1800)

    def test(self, timeout):
        cmd = ["ctest", "--test-dir", self.build, "-j", str(self.args.jobs), "--stop-on-failure",
               "--no-tests=error", "--timeout", str(timeout)]
        for label in self.args.label:
            cmd += ["-L", label]
        for regex in self.args.regex:
            cmd += ["-R", regex]
        return run(cmd, timeout + 30)

    def try_mutant(self, mutant, timeout):
        path = os.path.join(self.src, mutant.path)
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            original = f.read()
        try:
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(apply(original, mutant))
            rc, out = self.compile()
            if rc != 0:
                return "did not build", ""
            rc, out = self.test(timeout)
            if rc is None:
                return "killed", "timeout"
            if rc == 0:
                return "SURVIVED", ""
            failed = re.findall(r"^\s*\d+ - (\S+) \(", out, re.M)
            return "killed", failed[0] if failed else f"ctest exit {rc}"
        finally:
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(original)


def parse_args():
    parser = argparse.ArgumentParser(
        prog="./dev mutate",
        description="Applies small changes one at a time to source lines of FILES (globs relative "
                    "to the top of the tree), builds and tests each, and lists the survivors. Exit "
                    "status 1 when a mutant survives.")
    parser.add_argument("files", nargs="+", metavar="FILE", help="a file or glob, e.g. 'src/Ferry/*'")
    parser.add_argument("--count", type=int, default=20, help="mutants to try (20)")
    parser.add_argument("--seed", type=int, default=1, help="chooses the mutants (1)")
    parser.add_argument("--workers", type=int, default=max(1, int(os.environ.get("KIV_JOBS", "4")) // 2),
                        help="parallel build trees (KIV_JOBS / 2)")
    parser.add_argument("--jobs", type=int, default=2, help="build and ctest jobs per worker (2)")
    parser.add_argument("--timeout", type=int, help="seconds for a mutant's tests (3 × the unchanged run, at least 30)")
    parser.add_argument("-L", dest="label", action="append", default=[], help="ctest -L: tests of this label only")
    parser.add_argument("-R", dest="regex", action="append", default=[], help="ctest -R: tests matching this only")
    parser.add_argument("--list", action="store_true", help="print the chosen mutants and stop")
    parser.add_argument("--top", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return parser.parse_args()


def choose(top, patterns, count, seed):
    """The mutants of the files that the globs match, `count` of them picked by `seed`."""
    paths = sorted({os.path.relpath(p, top)
                    for pattern in patterns
                    for p in glob.glob(os.path.join(top, pattern), recursive=True)
                    if os.path.isfile(p) and p.endswith((".cpp", ".h"))})
    if not paths:
        sys.exit("mutate: no .cpp or .h file matches " + " ".join(patterns))
    every = []
    for path in paths:
        with open(os.path.join(top, path), encoding="utf-8", errors="surrogateescape") as f:
            every += mutants_of(path, f.read())
    chosen = sorted(random.Random(seed).sample(every, min(count, len(every))),
                    key=lambda m: (m.path, m.line, m.col, m.new))
    print(f"mutate: {len(chosen)} of {len(every)} mutants in {len(paths)} files (seed {seed})")
    return chosen


def prepare(args, count):
    """Build trees for at most `count` mutants, synced with the tree and built, and the timeout
    of a mutant's tests from a run of the unchanged tests."""
    top = args.top
    files = subprocess.run(["git", "-C", top, "ls-files", "-co", "--exclude-standard", "-z"],
                           check=True, capture_output=True, text=True).stdout.split("\0")
    files = [f for f in files if f]
    corpus = os.path.realpath(os.path.join(top, "..", "shared", "corpus"))
    base = os.environ.get("KIV_MUTATE_DIR", "/tmp/kiv-mutate")
    root = os.path.join(base, hashlib.sha1(top.encode()).hexdigest()[:10])
    os.makedirs(root, exist_ok=True)
    lock = open(os.path.join(root, "lock"), "w")  # held until the process ends
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        sys.exit(f"mutate: another run uses {root}")
    os.environ.setdefault("CCACHE_BASEDIR", root)
    os.environ.setdefault("CCACHE_NOHASHDIR", "1")

    workers = [Worker(root, i, args) for i in range(max(1, min(args.workers, count)))]
    print(f"mutate: preparing {len(workers)} build trees under {root}", flush=True)
    workers[0].prepare(top, files, corpus)  # the first fills ccache for the others
    threads = [threading.Thread(target=w.prepare, args=(top, files, corpus)) for w in workers[1:]]
    for t in threads:
        t.start()
    started = time.monotonic()
    rc, out = workers[0].test(args.timeout or 600)
    baseline = time.monotonic() - started
    for t in threads:
        t.join()
    if rc != 0:
        sys.exit(f"mutate: the unchanged tree fails its tests:\n{out[-4000:]}")
    timeout = args.timeout or max(30, int(3 * baseline))
    print(f"mutate: the unchanged tests pass in {baseline:.1f} s; {timeout} s a mutant", flush=True)
    return workers, timeout, lock


def try_all(workers, chosen, timeout):
    """Each mutant's verdict, the workers taking them from one queue."""
    todo = queue.Queue()
    for m in chosen:
        todo.put(m)
    results = {}
    guard = threading.Lock()

    def work(worker):
        while True:
            try:
                m = todo.get_nowait()
            except queue.Empty:
                return
            verdict, why = worker.try_mutant(m, timeout)
            with guard:
                results[m] = verdict
                detail = f" ({why})" if why else ""
                print(f"[{len(results)}/{len(chosen)}] {m.path}:{m.line}: {m.describe()}: "
                      f"{verdict}{detail}", flush=True)

    threads = [threading.Thread(target=work, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for w in workers:  # leave every tree built as the source is, for the next run
        w.compile()
    return results


def main():
    args = parse_args()
    chosen = choose(args.top, args.files, args.count, args.seed)
    if args.list:
        for m in chosen:
            print(f"{m.path}:{m.line}: {m.describe()}")
        return 0
    workers, timeout, _lock = prepare(args, len(chosen))
    results = try_all(workers, chosen, timeout)

    survivors = [m for m in chosen if results[m] == "SURVIVED"]
    stillborn = sum(1 for m in chosen if results[m] == "did not build")
    print("\nSurviving mutants:" if survivors else "\nNo mutant survived.")
    for m in survivors:
        print(f"  {m.path}:{m.line}: {m.describe()}")
    tested = len(chosen) - stillborn
    print(f"mutate: {len(chosen)} mutants, {tested - len(survivors)} killed, {len(survivors)} "
          f"survived, {stillborn} did not build; score {100 * (tested - len(survivors)) // max(1, tested)}%")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
