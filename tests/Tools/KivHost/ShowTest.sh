#!/usr/bin/env bash
# kivhost show: the dendrogram as text, with hostile names, a tree the model refuses, and trees
# too deep or too wide to draw whole.
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"

test_show() {
    run show trees/primates.nex
    expect "primates" 0 "$primates_show" ''

    # "-" is standard input, a pipe here; a file named "-" is ./-.
    run_from trees/primates.nex show -
    expect "standard input" 0 "$primates_show" ''
    cp trees/primates.nex ./-
    run_from trees/felids.nex show ./-
    expect "a file named -" 0 "$primates_show" ''

    # Every leaf of the 40 is drawn with its name and branch length.
    run show trees/mammals.nex
    [ "$status" = 0 ] && [ ! -s run.err ] || fail "mammals: status $status, $(head -c 300 run.err)"
    [ "$(head -n 1 run.out)" = "40 leaves" ] || fail "mammals: first line $(head -n 1 run.out)"
    [ "$(grep -c -- '── [A-Z][a-z]*_[a-z]* :0\.[0-9]*$' run.out)" = 40 ] ||
        fail "mammals: not 40 named leaves with lengths"
    grep -q '… and' run.out && fail "mammals: summarised"

    # Inner labels (support values) are shown with the branch length.
    run show trees/felids.nex
    [ "$status" = 0 ] && grep -q '^├─┐ 100 :0.012$' run.out && grep -q '── Neofelis nebulosa :0.041$' run.out ||
        fail "felids: $(head -c 500 run.out)$(head -c 300 run.err)"

    # A leaf whose label has no entry shows the label itself; one without a branch length none.
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t2 Beta;\n\tTREE t = (1,X:2);\nEND;\n' \
        >trees/unlisted.nex
    run show trees/unlisted.nex
    expect "label without entry" 0 '2 leaves
┐
├── Alpha
└── X :2
' ''

    # Control bytes cannot reach the terminal, and a long name is shortened; dump keeps both.
    local long
    long=$(printf 'N%.0s' $(seq 1 300))
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Bell\x07\x1bcX,\n\t\t2 %s;\n\tTREE t = (1,2);\nEND;\n' \
        "$long" >trees/hostile.nex
    run show trees/hostile.nex
    expect "hostile names" 0 "2 leaves
┐
├── Bell??cX
└── ${long:0:100}…
" ''
    run dump trees/hostile.nex
    expect "hostile names, dump" 0 $'(1,2);\n1\tBell\x07\x1bcX\n2\t'"$long"$'\n' ''

    # C1 controls too, in UTF-8 and as lone bytes (0x9B is the 8-bit CSI); other UTF-8 stays.
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 A\xc2\x9b2J\xc2\x85,\n\t\t2 B\x9b2J\x80\x9f,\n\t\t3 C\xc3\xa9\xe2\x80\x9b;\n\tTREE t = (1,2,3);\nEND;\n' \
        >trees/c1.nex
    run show trees/c1.nex
    expect "C1 controls" 0 '3 leaves
┐
├── A?2J?
├── B?2J??
└── Cé‛
' ''

    # More leaves than table entries: the tree model refuses the record.
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t2 Beta;\n\tTREE t = (1,2,3);\nEND;\n' \
        >trees/mismatch.nex
    run show trees/mismatch.nex
    expect "tree model refuses" 1 '' 'kivhost: trees/mismatch.nex: Error in setting up tree from Newick string!
'

    # A million levels deep: drawn to a bounded depth, the rest summarised in one line.
    caterpillar 1000000 >trees/deep.nex
    run show trees/deep.nex
    [ "$status" = 0 ] && [ ! -s run.err ] || fail "deep: status $status, $(head -c 300 run.err)"
    [ "$(head -n 1 run.out)" = "1000000 leaves" ] || fail "deep: first line $(head -n 1 run.out)"
    [ "$(wc -l <run.out)" -le 130 ] || fail "deep: $(wc -l <run.out) lines"
    grep -q '── Leaf1 :0.5$' run.out && grep -q '┄ [0-9]* leaves: Leaf[0-9]* … Leaf1000000$' run.out ||
        fail "deep: no summary line: $(tail -n 3 run.out)"

    # 200000 children of the root: cut off with the count of the leaves left out.
    awk 'BEGIN {
        n = 200000
        printf "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n"
        for (i = 1; i <= n; i++) printf "\t\t%d S%d%s\n", i, i, (i < n ? "," : ";")
        printf "\tTREE tree = ("
        for (i = 1; i <= n; i++) printf "%d%s", i, (i < n ? "," : "")
        printf ");\nEND;\n"
    }' >trees/wide.nex
    run show trees/wide.nex
    [ "$status" = 0 ] && [ "$(wc -l <run.out)" -le 130 ] || fail "wide: status $status, $(wc -l <run.out) lines"
    local shown
    shown=$(grep -c '── S[0-9]*$' run.out)
    [ "$(tail -n 1 run.out)" = "… and $((200000 - shown)) more leaves" ] ||
        fail "wide: last line $(tail -n 1 run.out), $shown leaves shown"
}

run_case "$@"
