#!/usr/bin/python3
"""Compares what kivhost normalize writes with what DendroPy reads from the original file.

    CompareWithPeers.py KIVHOST CORPUS_FOLDER

For each file of the folder, kivhost normalize keeps the first tree; DendroPy reads that tree
from the original and from what normalize wrote. The two must have the same leaf names (the
original's as normalize changes them to fit the plug-in's form), the same topology and the same
branch lengths. Files that DendroPy cannot read are skipped and named. Exit status: 0 when every
file agrees, 1 when one does not, 77 when DendroPy or the folder is missing (a skip for ctest).
"""

import os
import re
import subprocess
import sys
import tempfile

try:
    import dendropy
except ImportError:
    print("DendroPy is not installed (python3-dendropy): skipped", file=sys.stderr)
    sys.exit(77)

sys.setrecursionlimit(1000000)


def fit_leaf_name(name):
    """The leaf-name rule of kivhost normalize, written again from its description."""
    name = name.replace("'", "")
    name = re.sub(r"[ \t\n\r\v\f,;\[(]", "_", name)
    for keyword in ("TRANSLATE", "TREE", "END"):
        name = name.replace(keyword, keyword.lower())
    return name


def first_tree(path):
    trees = dendropy.TreeList.get(path=path, schema="nexus", preserve_underscores=True,
                                  suppress_internal_node_taxa=True,
                                  suppress_leaf_node_taxa=False)
    if len(trees) == 0:
        raise ValueError("no tree")
    return trees[0]


def length_text(edge):
    return "" if edge.length is None else ":%.12g" % edge.length


def canonical(tree, fit):
    """The tree as text with the children of every node sorted: equal for equal trees."""
    text = {}
    for node in tree.postorder_node_iter():
        if node.is_leaf():
            label = node.taxon.label if node.taxon is not None else (node.label or "")
            text[node] = (fit(label) if fit else label) + length_text(node.edge)
        else:
            inner = ",".join(sorted(text.pop(child) for child in node.child_node_iter()))
            text[node] = "(" + inner + ")" + length_text(node.edge)
    return text[tree.seed_node]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    kivhost, folder = sys.argv[1], sys.argv[2]
    if not os.path.isdir(folder):
        print("no corpus at %s: skipped" % folder, file=sys.stderr)
        return 77
    agreed = skipped = failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.nex")
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if name.startswith(".") or name.endswith(".md") or not os.path.isfile(path):
                continue
            try:
                peer = canonical(first_tree(path), fit_leaf_name)
            except Exception as e:  # DendroPy's own reading errors are many and untyped
                print("skip %s: DendroPy cannot read it: %s" % (name, str(e).splitlines()[0]))
                skipped += 1
                continue
            run = subprocess.run([kivhost, "normalize", path, out], capture_output=True,
                                 text=True)
            if run.returncode != 0:
                print("FAIL %s: normalize: %s" % (name, run.stderr.strip()))
                failed += 1
                continue
            ours = canonical(first_tree(out), None)
            if ours != peer:
                at = next((i for i, (a, b) in enumerate(zip(ours, peer)) if a != b),
                          min(len(ours), len(peer)))
                print("FAIL %s: differs at byte %d: ours ...%s... DendroPy's ...%s..."
                      % (name, at, ours[max(0, at - 30):at + 30], peer[max(0, at - 30):at + 30]))
                failed += 1
                continue
            agreed += 1
    print("%d agree with DendroPy %s, %d differ, %d skipped"
          % (agreed, dendropy.__version__, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
