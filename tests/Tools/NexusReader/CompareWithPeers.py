#!/usr/bin/python3
"""Compares what kivhost normalize writes with what DendroPy reads from the original file.

    CompareWithPeers.py KIVHOST CORPUS_FOLDER
    CompareWithPeers.py KIVHOST --dialects

For each file of the folder (or, with --dialects, of the small files below, written as tree
programs write them and as logs come cut short), kivhost normalize keeps the first tree; DendroPy reads that tree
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


# Files as MrBayes, BEAST, TreeAnnotator, PAUP* and FigTree write them, a MrBayes log that
# ends inside its TREES block, and stray text between blocks.
DIALECTS = {
    'mrbayes.t': """#NEXUS
[ID: 4617062383]
[Param: tree]
begin trees;
   translate
       1 Homo_sapiens,
       2 Pan_troglodytes,
       3 Gorilla_gorilla,
       4 Pongo_abelii,
       5 Hylobates_lar;
   tree gen.0 = [&U] (1:1.000000e-01,((2:1.000000e-01,3:1.000000e-01):1.000000e-01,4:1.000000e-01):1.000000e-01,5:1.000000e-01);
   tree gen.1000 = [&U] (1:1.1e-01,(2:1.2e-01,(3:9.0e-02,4:2.0e-01):3.0e-02):4.0e-02,5:5.0e-02);
   tree gen.2000 = [&U] (1:1.1e-01,(3:1.2e-01,(2:9.0e-02,4:2.0e-01):3.0e-02):4.0e-02,5:5.0e-02);
end;
""",
    'mrbayes-between.t': """#NEXUS
[ID: 4617062383]
[Param: tree]
begin trees;
   translate
       1 Homo_sapiens,
       2 Pan_troglodytes,
       3 Gorilla_gorilla,
       4 Pongo_abelii,
       5 Hylobates_lar;
   tree gen.0 = [&U] (1:1.000000e-01,((2:1.000000e-01,3:1.000000e-01):1.000000e-01,4:1.000000e-01):1.000000e-01,5:1.000000e-01);
   tree gen.1000 = [&U] (1:1.1e-01,(2:1.2e-01,(3:9.0e-02,4:2.0e-01):3.0e-02):4.0e-02,5:5.0e-02);
   tree gen.2000 = [&U] (1:1.1e-01,(3:1.2e-01,(2:9.0e-02,4:2.0e-01):3.0e-02):4.0e-02,5:5.0e-02);
""",
    'mrbayes.con.tre': """#NEXUS
[ID: 4617062383]
begin taxa;
	dimensions ntax=5;
	taxlabels
		Homo_sapiens
		Pan_troglodytes
		Gorilla_gorilla
		Pongo_abelii
		Hylobates_lar
		;
end;
begin trees;
	translate
		1	Homo_sapiens,
		2	Pan_troglodytes,
		3	Gorilla_gorilla,
		4	Pongo_abelii,
		5	Hylobates_lar
		;
   tree con_50_majrule = [&U] (1[&prob=1.00000000e+00,prob_stddev=0.00000000e+00,prob_range={1.00000000e+00,1.00000000e+00},prob(percent)="100",prob+-sd="100+-0"]:1.087e-01[&length_mean=1.1e-01,length_median=1.08e-01,length_95%HPD={9.0e-02,1.2e-01}],((2[&prob=1.0e+00]:1.0e-01,3[&prob=1.0e+00]:1.0e-01)[&prob=6.6e-01,prob(percent)="66"]:3.0e-02,4[&prob=1.0e+00]:1.5e-01)[&prob=1.0e+00,prob(percent)="100"]:4.0e-02,5[&prob=1.0e+00]:5.0e-02);
end;
""",
    'beast.trees': """#NEXUS

Begin taxa;
	Dimensions ntax=4;
	Taxlabels
		A/Hokkaido/30-1-a/2013
		A/New_York/334/2004
		A/Perth/16/2009
		A/Texas/50/2012
		;
End;
Begin trees;
	Translate
		1 A/Hokkaido/30-1-a/2013,
		2 A/New_York/334/2004,
		3 A/Perth/16/2009,
		4 A/Texas/50/2012
		;
tree STATE_0 [&lnP=-3342.12,posterior=-3342.12] = [&R] ((1[&rate=1.0]:2.5,2[&rate=1.0]:6.5)[&rate=1.0]:1.0,(3[&rate=1.0]:1.5,4[&rate=1.0]:1.0)[&rate=1.0]:2.0);
tree STATE_10000 [&lnP=-3300.5,posterior=-3300.5] = [&R] ((1[&rate=0.9]:2.4,3[&rate=1.1]:6.2)[&rate=1.0]:1.1,(2[&rate=1.0]:1.5,4[&rate=1.0]:1.0)[&rate=1.0]:2.1);
End;
""",
    'mcc.tree': """#NEXUS

Begin taxa;
	Dimensions ntax=4;
	Taxlabels
		A/Hokkaido/30-1-a/2013
		A/New_York/334/2004
		A/Perth/16/2009
		A/Texas/50/2012
		;
End;
Begin trees;
	Translate
		1 A/Hokkaido/30-1-a/2013,
		2 A/New_York/334/2004,
		3 A/Perth/16/2009,
		4 A/Texas/50/2012
		;
tree TREE1 = [&R] ((1[&height=0.0,height_95%_HPD={0.0,0.0},posterior=1.0,rate=1.0]:2.5,2[&height=0.0,posterior=1.0]:2.5)[&height=2.5,height_95%_HPD={2.1,2.9},posterior=0.98,rate=1.02]:1.0,(3[&height=0.0,posterior=1.0]:1.5,4[&height=0.0,posterior=1.0]:1.5)[&height=1.5,posterior=0.71]:2.0)[&height=3.5,posterior=1.0];
End;
""",
    'paup.nex': """#NEXUS
begin taxa;
  dimensions ntax=4;
  taxlabels 'Felis catus' 'Lynx lynx' Puma_concolor 'Panthera leo';
end;
begin characters;
  dimensions nchar=3;
  format datatype=standard symbols="01";
  matrix
   'Felis catus' 010
   'Lynx lynx' 011
   Puma_concolor 110
   'Panthera leo' 111;
end;
begin trees;
  translate
    1 'Felis catus',
    2 'Lynx lynx',
    3 Puma_concolor,
    4 'Panthera leo';
  tree PAUP_1 = [&U] (1:0.2,2:0.3,(3:0.1,4:0.4):0.05);
  tree * PAUP_2 = [&U] (1:0.2,3:0.3,(2:0.1,4:0.4):0.05);
end;
begin paup;
  set autoclose=yes;
end;
""",
    'figtree.tre': """#NEXUS
begin taxa;
	dimensions ntax=4;
	taxlabels
	'Felis silvestris'
	'Lynx lynx'
	'Puma concolor'
	'Panthera leo'
;
end;

begin trees;
	tree tree_1 = [&R] ((('Felis silvestris'[&!color=#ff0000]:0.2,'Lynx lynx':0.3):0.1,'Puma concolor':0.4)[&label=0.9]:0.1,'Panthera leo':0.5);
end;

begin figtree;
	set appearance.backgroundColorAttribute="Default";
	set appearance.branchLineWidth=1.0;
end;
""",
    'stray.nex': """#NEXUS,
begin taxa; dimensions ntax=3; taxlabels A B C; end;
)
begin trees; tree t = (1,(2,3)); end;
""",
}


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
    with tempfile.TemporaryDirectory() as scratch:
        if folder == "--dialects":
            folder = os.path.join(scratch, "dialects")
            os.mkdir(folder)
            for name, text in DIALECTS.items():
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
        elif not os.path.isdir(folder):
            print("no corpus at %s: skipped" % folder, file=sys.stderr)
            return 77
        return compare(kivhost, folder, os.path.join(scratch, "out.nex"))


def compare(kivhost, folder, out):
    agreed = skipped = failed = 0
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
