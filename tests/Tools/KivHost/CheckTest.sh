#!/usr/bin/env bash
# kivhost check: the answer for each file, and files that cannot be opened.
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"

test_check() {
    make_no_trees
    printf 'plain text\n' >trees/notes.txt
    printf '#nexus\n' >trees/lower.nex
    printf '#NEXUS BEGIN TREES;\n' >trees/one-line.nex

    run check trees/primates.nex trees/felids.nex trees/mammals.nex trees/lower.nex
    expect "NEXUS files" 0 'trees/primates.nex: NEXUS
trees/felids.nex: NEXUS
trees/mammals.nex: NEXUS
trees/lower.nex: NEXUS
' ''

    # The check reads only the header, so a NEXUS file without trees still passes it.
    run check trees/no-trees.nex trees/notes.txt trees/one-line.nex
    expect "not all NEXUS" 1 'trees/no-trees.nex: NEXUS
trees/notes.txt: not NEXUS
trees/one-line.nex: not NEXUS
' ''

    # "-" is standard input; a file named "-" is ./-.
    cp trees/notes.txt ./-
    run_from trees/primates.nex check - ./- trees/felids.nex
    expect "standard input, ./-" 1 '/dev/stdin: NEXUS
./-: not NEXUS
trees/felids.nex: NEXUS
' ''

    run check trees/missing.nex trees/primates.nex trees
    expect "files that cannot be opened" 1 'trees/primates.nex: NEXUS
' 'kivhost: cannot open trees/missing.nex: No such file or directory
kivhost: cannot open trees: Is a directory
'
}

run_case "$@"
