#!/usr/bin/env bash
# kivhost convert: the written file, how OUT is replaced and kept, the read-back that refuses a
# file that would read otherwise, signals during the write, and --via-model.
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"

# The primates through the tree model: leaf i of the tree is labelled "i".
primates_via_model='#NEXUS
BEGIN TREES;
	TRANSLATE
		0 '"'"'Homo_sapiens'"'"',
		1 '"'"'Pan_troglodytes'"'"',
		2 '"'"'Pan_paniscus'"'"',
		3 '"'"'Gorilla_gorilla'"'"',
		4 '"'"'Pongo_abelii'"'"',
		5 '"'"'Hylobates_lar'"'"',
		6 '"'"'Macaca_mulatta'"'"',
		7 '"'"'Papio_anubis'"'"',
		8 '"'"'Callithrix_jacchus'"'"',
		9 '"'"'Saimiri_boliviensis'"'"';
	TREE tree = ((((((0:0.0067,(1:0.0024,2:0.0025):0.0043):0.0021,3:0.0089):0.0095,4:0.0183):0.0056,5:0.0212):0.0132,(6:0.0118,7:0.0097):0.0226):0.0287,(8:0.0386,9:0.0354):0.0121);
END;
'

test_convert() {
    # The samples in the writer's form come back byte for byte.
    for name in primates mammals; do
        run convert trees/$name.nex out-$name.nex
        expect "$name" 0 '' ''
        cmp -s trees/$name.nex out-$name.nex || fail "$name: converted file differs"
    done

    # Converting, then dumping, gives the record of the original.
    run convert trees/felids.nex felids-out.nex
    expect "felids" 0 '' ''
    "$kivhost" dump trees/felids.nex >before
    "$kivhost" dump felids-out.nex >after
    # The writer turns the blank of the one name with a blank into an underscore.
    sed 's/^6\tNeofelis nebulosa$/6\tNeofelis_nebulosa/' before | cmp -s - after ||
        fail "felids: dump after convert differs: $(diff before after | head -5)"

    caterpillar 100000 >trees/big.nex
    run convert trees/big.nex big-out.nex
    expect "large" 0 '' ''
    cmp -s trees/big.nex big-out.nex || fail "large: converted file differs"

    # An existing OUT is replaced and keeps its permissions; a new one gets those of umask.
    printf 'old\n' >kept-mode.nex
    chmod 640 kept-mode.nex
    run convert trees/primates.nex kept-mode.nex
    expect "existing OUT" 0 '' ''
    cmp -s trees/primates.nex kept-mode.nex || fail "existing OUT: not replaced"
    [ "$(stat -c %a kept-mode.nex)" = 640 ] || fail "existing OUT: mode $(stat -c %a kept-mode.nex)"
    (umask 027 && "$kivhost" convert trees/primates.nex new-mode.nex)
    [ "$(stat -c %a new-mode.nex)" = 640 ] || fail "new OUT: mode $(stat -c %a new-mode.nex)"

    # Through a symbolic link, the file it points to is replaced and the link stays.
    mkdir linked
    printf 'old\n' >linked/target.nex
    ln -s linked/target.nex link.nex
    run convert trees/primates.nex link.nex
    expect "link" 0 '' ''
    [ -L link.nex ] && cmp -s trees/primates.nex linked/target.nex || fail "link: not written through"
    expect_files "link" linked target.nex

    # A link to a file that does not exist yet creates that file, through a chain of links too.
    ln -s linked/new.nex new-link.nex
    ln -s new-link.nex chained-link.nex
    run convert trees/primates.nex chained-link.nex
    expect "link to a new file" 0 '' ''
    [ -L new-link.nex ] && [ -L chained-link.nex ] && cmp -s trees/primates.nex linked/new.nex ||
        fail "link to a new file: not created through the link"
    expect_files "link to a new file" linked target.nex new.nex

    # "-" is standard input and, as OUT, standard output: a pipe in and a pipe out; a file
    # named "-" is ./-, written as any OUT.
    cat trees/primates.nex | "$kivhost" convert - - 2>run.err | cat >run.out
    status=$?
    expect "pipe in, pipe out" 0 "$(cat trees/primates.nex)
" ''
    run_from trees/felids.nex convert trees/primates.nex ./-
    expect "a file named -" 0 '' ''
    cmp -s trees/primates.nex ./- || fail "a file named -: differs"
    run_from trees/felids.nex convert ./- from-dash.nex
    cmp -s trees/primates.nex from-dash.nex || fail "a file named - as IN: differs"

    # An OUT that names an open descriptor is written through it, after what the descriptor
    # holds, never put in the place of the file behind it: the shell's lines around it stay,
    # and >> appends.
    { echo before; "$kivhost" convert trees/primates.nex /dev/stdout; echo after; } >around.txt
    { echo before; cat trees/primates.nex; echo after; } | cmp -s - around.txt ||
        fail "/dev/stdout between two lines: $(head -c 300 around.txt)"
    local out
    for out in - /dev/stdout /proc/self/fd/1 /dev/fd/1; do
        printf 'kept\n' >appended.txt
        "$kivhost" convert trees/primates.nex "$out" >>appended.txt 2>run.err
        status=$?
        { echo kept; cat trees/primates.nex; } | cmp -s - appended.txt && [ "$status" = 0 ] ||
            fail "$out, appended: status $status, $(head -c 300 appended.txt)$(cat run.err)"
    done
    printf 'kept\n' >appended.txt
    "$kivhost" convert trees/primates.nex /dev/stderr 2>>appended.txt
    { echo kept; cat trees/primates.nex; } | cmp -s - appended.txt ||
        fail "/dev/stderr, appended: $(head -c 300 appended.txt)"
    printf 'kept\n' >appended.txt
    "$kivhost" convert trees/primates.nex /dev/fd/3 3>>appended.txt 2>run.err
    { echo kept; cat trees/primates.nex; } | cmp -s - appended.txt ||
        fail "/dev/fd/3, appended: $(head -c 300 appended.txt)$(cat run.err)"
    ln -s /dev/stdout link-to-stdout
    printf 'kept\n' >appended.txt
    "$kivhost" convert trees/primates.nex link-to-stdout >>appended.txt 2>run.err
    { echo kept; cat trees/primates.nex; } | cmp -s - appended.txt && [ -L link-to-stdout ] ||
        fail "a link to /dev/stdout, appended: $(head -c 300 appended.txt)$(cat run.err)"
    "$kivhost" convert trees/primates.nex /dev/fd/9 >run.out 2>run.err </dev/null
    status=$?
    expect "a closed descriptor" 1 '' 'kivhost: cannot write /dev/fd/9: Bad file descriptor
'
    # OUT may be the input itself.
    cp trees/primates.nex same.nex
    run convert same.nex same.nex
    expect "in place" 0 '' ''
    cmp -s trees/primates.nex same.nex || fail "in place: differs"

    # The longest name that a folder holds, 255 bytes, is as good as any.
    mkdir long
    long_name=$(printf 'n%.0s' $(seq 251)).nex
    run convert trees/primates.nex "long/$long_name"
    expect "longest name" 0 '' ''
    cmp -s trees/primates.nex "long/$long_name" || fail "longest name: differs"
    expect_files "longest name" long "$long_name"

    # A device or a pipe is written directly: there is nothing to keep and nothing to rename
    # over, and /dev/null stays what it is.
    run convert trees/primates.nex /dev/null
    expect "to /dev/null" 0 '' ''
    [ -c /dev/null ] || fail "to /dev/null: /dev/null is no longer a device"
    "$kivhost" convert trees/primates.nex /dev/stdout | cat >piped
    cmp -s trees/primates.nex piped || fail "to a pipe: differs"
}

test_convert_failures() {
    make_no_trees
    mkdir saved
    printf 'the user'"'"'s file\n' >saved/kept.nex
    cp saved/kept.nex kept-copy

    # Nothing to read: an existing OUT is not touched, and no file is left beside it.
    run convert trees/no-trees.nex saved/kept.nex
    expect "no TREES block" 1 '' "$no_trees_report"
    cmp -s kept-copy saved/kept.nex || fail "no TREES block: OUT changed"
    expect_files "no TREES block" saved kept.nex

    run convert trees/no-trees.nex saved/new.nex
    expect "no TREES block, new OUT" 1 '' "$no_trees_report"
    expect_files "no TREES block, new OUT" saved kept.nex

    run convert trees/missing.nex saved/kept.nex
    expect "missing IN" 1 '' 'kivhost: cannot open trees/missing.nex: No such file or directory
'
    cmp -s kept-copy saved/kept.nex || fail "missing IN: OUT changed"

    run convert trees/primates.nex nowhere/out.nex
    expect "OUT in a missing folder" 1 '' 'kivhost: cannot write nowhere/out.nex: No such file or directory
'
    run convert trees/primates.nex saved
    expect "OUT a folder" 1 '' 'kivhost: cannot write saved: Is a directory
'
    expect_files "OUT a folder" saved kept.nex

    # Links that lead round in a loop name no file to replace: both stay links.
    ln -s loop-b.nex saved/loop-a.nex
    ln -s loop-a.nex saved/loop-b.nex
    run convert trees/primates.nex saved/loop-a.nex
    expect "OUT a loop of links" 1 '' 'kivhost: cannot write saved/loop-a.nex: Too many levels of symbolic links
'
    [ -L saved/loop-a.nex ] || fail "OUT a loop of links: the link was replaced"
    expect_files "OUT a loop of links" saved kept.nex loop-a.nex loop-b.nex
    rm saved/loop-a.nex saved/loop-b.nex

    # A write that fails is the plug-in's report, naming OUT.
    if [ -w /dev/full ]; then
        run convert trees/primates.nex /dev/full
        expect "full device" 1 '' 'Failed to export /dev/full: Failed to write the file. (No space left on device)
'
    fi

    # A folder that cannot be written (not for root, whom permissions do not stop).
    if [ "$(id -u)" != 0 ]; then
        chmod 555 saved
        run convert trees/primates.nex saved/kept.nex
        expect "read-only folder" 1 '' 'kivhost: cannot write saved/kept.nex: Permission denied
'
        chmod 755 saved
        cmp -s kept-copy saved/kept.nex || fail "read-only folder: OUT changed"
    fi
}

# nexus_with ENTRY...: a file whose TRANSLATE lists the entries (label and name), with a tree of
# labels 1 to 3.
nexus_with() {
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n'
    printf '\t\t%s,\n' "$@" | sed '$ s/,$/;/'
    printf '\tTREE tree = (1,(2,3));\nEND;\n'
}

test_verify() {
    # Names that the plug-in reads but writes so that they would read back otherwise: OUT is not
    # replaced, no temporary file stays, and the line names the entry and the cause.
    local prefix='kivhost: saved/out.nex: not written, as it would not read back the same: '
    mkdir saved
    while IFS='|' read -r what entry report; do
        nexus_with '1 Alpha' '2 Beta' "$(printf '%b' "$entry")" >trees/case.nex
        printf 'the user'"'"'s file\n' >saved/out.nex
        run convert trees/case.nex saved/out.nex
        expect "$what" 1 '' "$prefix$report
"
        [ "$(cat saved/out.nex)" = "the user's file" ] || fail "$what: OUT changed"
        expect_files "$what" saved out.nex
    done <<'CASES'
a quote that makes END|3 WEEKEN'D|leaf name 'WEEKEND' of label 3 holds END, which ends the TREES block when read
a quote that makes TREE|3 TR'EE|leaf name 'TREE' of label 3 holds TREE, which keeps its line from being read as an entry
a quoted name with a tab|3 'a\tb'|leaf name 'a\tb' of label 3 holds a tab, where the name ends when read
a parenthesis|3 A(1)|leaf name 'A(1)' of label 3 holds "(", where the Newick text starts when read
CASES

    # Through the tree model the labels are the leaf indices.
    nexus_with '1 Alpha' '2 Beta' "3 WEEKEN'D" >trees/weekend.nex
    run convert --via-model trees/weekend.nex saved/out.nex
    expect "through the model" 1 '' "${prefix}leaf name 'WEEKEND' of label 2 holds END, which ends the TREES block when read
"
    expect_files "through the model" saved out.nex

    # Standard output too gets the text only once it reads back.
    run convert trees/weekend.nex -
    expect "standard output" 1 '' "kivhost: /dev/stdout: not written, as it would not read back the same: leaf name 'WEEKEND' of label 3 holds END, which ends the TREES block when read
"

    # --no-verify writes what the plug-in wrote, and the plug-in then cannot read it.
    run convert --no-verify trees/weekend.nex saved/out.nex
    expect "--no-verify" 0 '' ''
    grep -q '^		3 WEEKEND;$' saved/out.nex || fail "--no-verify: OUT not written: $(cat saved/out.nex)"
    run dump saved/out.nex
    expect_error "--no-verify, read again" 1 'Failed to import saved/out.nex: '

    # An OUT that cannot be opened to be read back (write-only, for a user whom permissions stop;
    # as root, the user nobody) says why, and is left as it was.
    chmod o+x .
    mkdir locked
    cp trees/primates.nex locked/
    printf 'the user'"'"'s file\n' >locked/out.nex
    chmod 200 locked/out.nex
    local as=()
    if [ "$(id -u)" = 0 ]; then
        chown 65534:65534 locked locked/out.nex
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    if ! "${as[@]}" "$kivhost" --version >/dev/null 2>&1; then
        echo "skipped: an OUT that cannot be read back, as nobody cannot run $kivhost" >&2
    else
        "${as[@]}" "$kivhost" convert locked/primates.nex locked/out.nex >run.out 2>run.err </dev/null
        status=$?
        expect "OUT that cannot be read back" 1 '' 'kivhost: locked/out.nex: cannot read it back: Permission denied
'
        chmod 600 locked/out.nex
        [ "$(cat locked/out.nex)" = "the user's file" ] ||
            fail "OUT that cannot be read back: OUT changed"
        expect_files "OUT that cannot be read back" locked out.nex primates.nex
    fi

    # Names that the writer changes by its own rules read back as it changes them.
    nexus_with "1 'it''s'" "2 'alpha beta'" "3 'gamma_delta epsilon'" >trees/changed.nex
    run convert trees/changed.nex saved/changed.nex
    expect "the writer's own changes" 0 '' ''
    run dump saved/changed.nex
    expect "the writer's own changes, read again" 0 '(1,(2,3));
1	its
2	alpha_beta
3	gamma_delta epsilon
' ''
}

test_interrupted() {
    # A conversion ended by a signal while it writes leaves no temporary file, and OUT as it was.
    # The signal must come while the temporary file exists: the test waits for it to appear, and
    # tries again on a tree that is written before it is seen. (SIGINT is not tried: a background
    # job of a script starts with it ignored, and then it must stay ignored.)
    mkdir saved
    printf 'the user'"'"'s file\n' >saved/kept.nex
    cp saved/kept.nex kept-copy
    caterpillar 1000000 >trees/deep.nex
    "$kivhost" convert --via-model trees/deep.nex converted.nex || fail "reference conversion"
    local signal caught
    # Besides the usual ones: SIGALRM from timeout -s ALRM, SIGXCPU from a CPU time limit.
    for signal in TERM HUP PIPE ALRM USR1 USR2 XCPU; do
        caught=
        for _ in 1 2 3; do
            "$kivhost" convert --via-model trees/deep.nex saved/kept.nex >/dev/null 2>run.err &
            local pid=$! temporary=
            while kill -0 "$pid" 2>/dev/null; do
                temporary=$(find saved -name '.kept.nex.*' | head -n 1)
                [ -n "$temporary" ] && break
            done
            [ -n "$temporary" ] && kill -"$signal" "$pid" 2>/dev/null
            wait "$pid"
            status=$?
            # Finished before the signal came: put OUT back and try again.
            if [ "$status" != 0 ]; then
                caught=1
                break
            fi
            cp kept-copy saved/kept.nex
        done
        if [ -z "$caught" ]; then
            echo "note: the conversion always ended before SIG$signal could reach it" >&2
            continue
        fi
        [ "$status" -gt 128 ] || fail "SIG$signal: exit status $status"
        # OUT is the old file, or the whole new one if the rename was done just before the
        # signal came; never a part of it.
        cmp -s kept-copy saved/kept.nex || cmp -s converted.nex saved/kept.nex ||
            fail "SIG$signal: OUT is neither the old file nor the converted one"
        expect_files "SIG$signal" saved kept.nex
        cp kept-copy saved/kept.nex
    done
}

test_via_model() {
    run convert --via-model trees/primates.nex via.nex
    expect "primates" 0 '' ''
    printf '%s' "$primates_via_model" | cmp -s - via.nex ||
        fail "primates: via-model file differs: $(head -c 1000 via.nex)"

    # The record now carries the index labels; the dendrogram is the same.
    run dump via.nex
    expect "dump of the result" 0 "$(sed -n 's/^\tTREE tree = //p' via.nex)
0	Homo_sapiens
1	Pan_troglodytes
2	Pan_paniscus
3	Gorilla_gorilla
4	Pongo_abelii
5	Hylobates_lar
6	Macaca_mulatta
7	Papio_anubis
8	Callithrix_jacchus
9	Saimiri_boliviensis
" ''
    for name in primates mammals; do
        "$kivhost" convert --via-model trees/$name.nex via-$name.nex
        "$kivhost" show trees/$name.nex >before
        "$kivhost" show via-$name.nex >after
        cmp -s before after || fail "$name: dendrogram changed: $(diff before after | head -5)"
    done
    # 40 leaves: labels 0 to 39 in textual order, "0", "1", "10", "11", ...
    "$kivhost" dump via-mammals.nex | tail -n +2 | cut -f 1 >labels
    seq 0 39 | sort | cmp -s - labels || fail "mammals: labels $(tr '\n' ' ' <labels)"

    # Inner nodes of one child, more of them than leaves, through the model and back.
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t2 Beta;\n\tTREE t = ((((1:1):1):1):1,2:1);\nEND;\n' \
        >trees/chain.nex
    run convert --via-model trees/chain.nex via-chain.nex
    expect "inner nodes of one child" 0 '' ''
    run dump via-chain.nex
    expect "inner nodes of one child, dump" 0 '((((0:1):1):1):1,1:1);
0	Alpha
1	Beta
' ''

    # --via-model may come before the files or after them.
    run convert trees/primates.nex via-after.nex --via-model
    expect "flag after the files" 0 '' ''
    cmp -s via.nex via-after.nex || fail "flag after the files: differs"

    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t2 Beta;\n\tTREE t = (1,2,3);\nEND;\n' \
        >trees/mismatch.nex
    printf 'kept\n' >kept.nex
    run convert --via-model trees/mismatch.nex kept.nex
    expect "tree model refuses" 1 '' 'kivhost: trees/mismatch.nex: Error in setting up tree from Newick string!
'
    [ "$(cat kept.nex)" = kept ] || fail "tree model refuses: OUT changed"
}

run_case "$@"
