#!/usr/bin/env bash
# End-to-end tests of kivhost, run as a user runs it: exact standard output, standard error and
# exit status of each subcommand on the samples, on generated large trees and on broken input.
#   KivHostTest.sh CASE KIVHOST EXAMPLES PLUGIN [CMAKE BUILD_DIR]
# CASE is one of the functions test_* below; each runs in a fresh folder that is removed after.
set -u
export LC_ALL=C

case_name=$1
kivhost=$2
examples=$3
plugin=$4
cmake=${5:-}
build=${6:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/kivhost-test.XXXXXX") || exit 1
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir trees
cp "$examples"/*.nex trees/

failures=0
fail() {
    echo "FAIL [$case_name]: $*" >&2
    failures=$((failures + 1))
}

# run ARGS...: kivhost's standard output into run.out, standard error into run.err, exit status
# into $status. No terminal is attached, so no progress bar may appear.
run() {
    "$kivhost" "$@" >run.out 2>run.err </dev/null
    status=$?
}

# expect WHAT STATUS STDOUT STDERR: the last run gave exactly these.
expect() {
    local what=$1
    [ "$status" = "$2" ] || fail "$what: exit status $status, expected $2"
    printf '%s' "$3" | cmp -s - run.out || fail "$what: standard output differs:
$(head -c 2000 run.out)"
    printf '%s' "$4" | cmp -s - run.err || fail "$what: standard error differs:
$(head -c 2000 run.err)"
}

# expect_error WHAT STATUS PREFIX: nothing on standard output, and one line on standard error
# that begins with PREFIX.
expect_error() {
    local what=$1
    [ "$status" = "$2" ] || fail "$what: exit status $status, expected $2"
    [ ! -s run.out ] || fail "$what: standard output is not empty: $(head -c 300 run.out)"
    [ "$(wc -l <run.err)" = 1 ] && [ "$(tail -c 1 run.err | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "$what: standard error is not one line: $(head -c 300 run.err)"
    case "$(cat run.err)" in
    "$3"*) ;;
    *) fail "$what: standard error is '$(head -c 300 run.err)', expected it to begin with '$3'" ;;
    esac
}

# Only the named files in the folder: no temporary file is left behind.
expect_files() {
    local what=$1 folder=$2
    shift 2
    local listed wanted
    listed=$(ls -A "$folder" | sort)
    wanted=$(printf '%s\n' "$@" | sort)
    [ "$listed" = "$wanted" ] || fail "$what: $folder holds '$listed', expected '$wanted'"
}

primates_dump='((((((1:0.0067,(2:0.0024,3:0.0025):0.0043):0.0021,4:0.0089):0.0095,5:0.0183):0.0056,6:0.0212):0.0132,(7:0.0118,8:0.0097):0.0226):0.0287,(9:0.0386,10:0.0354):0.0121);
1	Homo_sapiens
10	Saimiri_boliviensis
2	Pan_troglodytes
3	Pan_paniscus
4	Gorilla_gorilla
5	Pongo_abelii
6	Hylobates_lar
7	Macaca_mulatta
8	Papio_anubis
9	Callithrix_jacchus
'

primates_show='10 leaves
┐
├─┐ :0.0287
│ ├─┐ :0.0132
│ │ ├─┐ :0.0056
│ │ │ ├─┐ :0.0095
│ │ │ │ ├─┐ :0.0021
│ │ │ │ │ ├── Homo_sapiens :0.0067
│ │ │ │ │ └─┐ :0.0043
│ │ │ │ │   ├── Pan_troglodytes :0.0024
│ │ │ │ │   └── Pan_paniscus :0.0025
│ │ │ │ └── Gorilla_gorilla :0.0089
│ │ │ └── Pongo_abelii :0.0183
│ │ └── Hylobates_lar :0.0212
│ └─┐ :0.0226
│   ├── Macaca_mulatta :0.0118
│   └── Papio_anubis :0.0097
└─┐ :0.0121
  ├── Callithrix_jacchus :0.0386
  └── Saimiri_boliviensis :0.0354
'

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

# The comments go, the quoted name keeps its blank, and the lone ";" closing TRANSLATE gives no
# entry.
felids_dump='(((((1:0.019,2:0.018)87:0.004,3:0.022)64:0.003,(4:0.021,5:0.020)91:0.005)100:0.017,6:0.041)100:0.012,((7:0.031,8:0.029)98:1.1e-2,9:0.047)72:0.006);
1	Panthera_leo
2	Panthera_pardus
3	Panthera_onca
4	Panthera_tigris
5	Panthera_uncia
6	Neofelis nebulosa
7	Acinonyx_jubatus
8	Puma_concolor
9	Felis_catus
'

no_trees_report='Failed to import trees/no-trees.nex: Failed to find a TREES block in the file.
'

make_no_trees() {
    printf '#NEXUS\nBEGIN TAXA;\n\tDIMENSIONS NTAX=2;\nEND;\n' >trees/no-trees.nex
}

# caterpillar N: (1:0.5,(2:0.5,(...(N-1:0.5,N:0.5)...))), in the writer's form: TRANSLATE entries
# in the textual order of their labels, so that a conversion gives back the same bytes.
caterpillar() {
    local n=$1
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n'
    awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "\t\t%d Leaf%d,\n", i, i }' |
        sort | sed '$ s/,$/;/'
    awk -v n="$n" 'BEGIN {
        printf "\tTREE tree = "
        for (i = 1; i < n; i++) printf "(%d:0.5,", i
        printf "%d:0.5", n
        for (i = 1; i < n; i++) printf ")"
        printf ";\nEND;\n"
    }'
}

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

    run check trees/missing.nex trees/primates.nex trees
    expect "files that cannot be opened" 1 'trees/primates.nex: NEXUS
' 'kivhost: cannot open trees/missing.nex: No such file or directory
kivhost: cannot open trees: Is a directory
'
}

test_dump() {
    run dump trees/primates.nex
    expect "primates" 0 "$primates_dump" ''

    run dump trees/felids.nex
    expect "felids" 0 "$felids_dump" ''

    # Bytes as they are: CR LF line ends, a name in UTF-8 and one with a control byte.
    printf '#NEXUS\r\nBEGIN TREES;\r\n\tTRANSLATE\r\n\t\t1 Ca\xc3\xb1a,\r\n\t\t2 x\x01y;\r\n\tTREE t = (1,2);\r\nEND;\r\n' \
        >trees/bytes.nex
    run dump trees/bytes.nex
    expect "bytes" 0 $'(1,2);\n1\tCa\xc3\xb1a\n2\tx\x01y\n' ''

    # A large record, compared byte for byte with what it must be.
    caterpillar 100000 >trees/big.nex
    run dump trees/big.nex
    {
        sed -n 's/^\tTREE tree = //p' trees/big.nex
        sed -n 's/^\t\t\([0-9]*\) \(Leaf[0-9]*\)[,;]$/\1\t\2/p' trees/big.nex
    } >expected
    [ "$status" = 0 ] && [ ! -s run.err ] && cmp -s expected run.out ||
        fail "large record: status $status, $(head -c 300 run.err), dump differs"

    # A name longer than the output's chunk, between short ones, and one that fills it exactly.
    local huge fill
    huge=$(head -c 1500000 /dev/zero | tr '\0' n)
    fill=$(head -c $((1048576 - 4)) /dev/zero | tr '\0' f)
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 %s,\n\t\t2 %s,\n\t\t3 b,\n\t\t4 c;\n\tTREE t = (1,(2,3),4);\nEND;\n' \
        "$fill" "$huge" >trees/huge.nex
    run dump trees/huge.nex
    expect "a name longer than a chunk" 0 "(1,(2,3),4);"$'\n1\t'"$fill"$'\n2\t'"$huge"$'\n3\tb\n4\tc\n' ''

    # A standard output that takes nothing is a failed job, not a crash.
    if [ -w /dev/full ]; then
        "$kivhost" dump trees/primates.nex >/dev/full 2>run.err
        status=$?
        : >run.out
        expect_error "full standard output" 1 \
            "kivhost: cannot write to standard output: No space left on device"
    fi
}

test_show() {
    run show trees/primates.nex
    expect "primates" 0 "$primates_show" ''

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
        expect "full device" 1 '' 'Failed to export /dev/full: Failed to write the file.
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

# run_on_full_disk N: kivhost convert trees/large.nex saved/kept.nex as run() runs it, with every
# file it writes limited to N bytes. Standard error goes through a pipe, which the limit spares.
run_on_full_disk() {
    (trap '' XFSZ && exec prlimit --fsize="$1" "$kivhost" convert trees/large.nex saved/kept.nex \
        2>&1 >/dev/null </dev/null) | cat >run.err
    status=${PIPESTATUS[0]}
    : >run.out
}

test_full_disk() {
    # A disk that fills up part-way: every file that kivhost writes is limited to N bytes
    # (RLIMIT_FSIZE, with SIGXFSZ ignored, so that a write past it fails with EFBIG). N walks over
    # each 4096-byte buffer boundary of the written file and its ends. OUT stays as it was, and
    # the temporary file goes with the failure.
    command -v prlimit >/dev/null || { fail "prlimit (util-linux) is not installed"; return; }
    mkdir saved
    printf 'the user'"'"'s file\n' >saved/kept.nex
    cp saved/kept.nex kept-copy
    caterpillar 3000 >trees/large.nex
    run convert trees/large.nex whole.nex
    expect "unlimited" 0 '' ''
    local size limit limits
    size=$(wc -c <whole.nex)
    limits="0 1 $((size - 2)) $((size - 1))"
    for ((at = 4096; at < size; at += 4096)); do
        limits="$limits $((at - 1)) $at $((at + 1))"
    done
    for limit in $limits; do
        run_on_full_disk "$limit"
        expect "a disk that takes $limit of $size bytes" 1 '' \
            'Failed to export saved/kept.nex: Failed to write the file.
'
        cmp -s kept-copy saved/kept.nex || fail "a disk that takes $limit: OUT changed"
        expect_files "a disk that takes $limit" saved kept.nex
    done
    run_on_full_disk "$size"
    expect "a disk that takes the whole file" 0 '' ''
    cmp -s whole.nex saved/kept.nex || fail "a disk that takes the whole file: OUT differs"

    # The limit as a user sets it, SIGXFSZ not ignored: for convert, normalize and draw, a write
    # past the limit is the same failure, not the end of kivhost with its temporary file left.
    cp kept-copy saved/kept.nex
    cp kept-copy saved/kept.png
    make_real_world
    while IFS='|' read -r what report; do
        # shellcheck disable=SC2086 # the words of the command
        prlimit --fsize=100 "$kivhost" $what >run.out 2>run.err </dev/null
        status=$?
        expect_error "$what, SIGXFSZ not ignored" 1 "$report"
        cmp -s kept-copy "saved/kept.${what##*.}" || fail "$what, SIGXFSZ not ignored: OUT changed"
        expect_files "$what, SIGXFSZ not ignored" saved kept.nex kept.png
    done <<CASES
convert trees/large.nex saved/kept.nex|Failed to export saved/kept.nex: Failed to write the file.
normalize trees/mcmc.nex saved/kept.nex|Failed to export saved/kept.nex: Failed to write the file.
draw trees/large.nex -o saved/kept.png|kivhost: cannot write saved/kept.png:
CASES
}

test_memory_limit() {
    # An address space too small for the tree (ulimit -v, as on a shared machine): the run fails
    # with one line, not an abort, OUT stays as it was and the temporary file goes.
    command -v prlimit >/dev/null || { fail "prlimit (util-linux) is not installed"; return; }
    mkdir saved
    printf 'the user'"'"'s file\n' >saved/kept.nex
    cp saved/kept.nex kept-copy
    caterpillar 1000000 >trees/large.nex
    local command
    for command in "dump trees/large.nex" "convert trees/large.nex saved/kept.nex" \
        "convert --via-model trees/large.nex saved/kept.nex"; do
        # shellcheck disable=SC2086 # the words of the command
        prlimit --as=$((100 << 20)) "$kivhost" $command >run.out 2>run.err </dev/null
        status=$?
        : >run.out
        expect "$command, memory limit" 1 '' 'kivhost: out of memory
'
        cmp -s kept-copy saved/kept.nex || fail "$command, memory limit: OUT changed"
        expect_files "$command, memory limit" saved kept.nex
    done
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

    # --no-verify writes what the plug-in wrote, and the plug-in then cannot read it.
    run convert --no-verify trees/weekend.nex saved/out.nex
    expect "--no-verify" 0 '' ''
    grep -q '^		3 WEEKEND;$' saved/out.nex || fail "--no-verify: OUT not written: $(cat saved/out.nex)"
    run dump saved/out.nex
    expect_error "--no-verify, read again" 1 'Failed to import saved/out.nex: '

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

test_unreadable() {
    make_no_trees
    for command in dump show; do
        run $command trees/missing.nex
        expect "$command missing" 1 '' 'kivhost: cannot open trees/missing.nex: No such file or directory
'
        run $command trees
        expect "$command folder" 1 '' 'kivhost: cannot open trees: Is a directory
'
        run $command trees/no-trees.nex
        expect "$command no TREES block" 1 '' "$no_trees_report"
    done

    # A file that opens but cannot be read: /proc/self/mem fails with EIO at offset 0.
    if head -c 1 /proc/self/mem >/dev/null 2>&1; then
        echo "skipped: /proc/self/mem is readable here" >&2
    else
        run dump /proc/self/mem
        expect "read error" 1 '' 'Failed to import /proc/self/mem: Failed to read the file.
'
    fi

    if [ "$(id -u)" != 0 ]; then
        cp trees/primates.nex trees/locked.nex
        chmod 000 trees/locked.nex
        run dump trees/locked.nex
        expect "no permission" 1 '' 'kivhost: cannot open trees/locked.nex: Permission denied
'
    fi

    # The other reader errors, as reported.
    printf '#NEXUS\nBEGIN TREES;\n\tTREE t = (1,2);\nEND;\n' >trees/no-entries.nex
    run dump trees/no-entries.nex
    expect "no entries" 1 '' 'Failed to import trees/no-entries.nex: There needs to be a TRANSLATE block in the TREE block (kivhost normalize trees/no-entries.nex OUT reads it)
'
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 A;\n\tTREE t = (1);\n' >trees/open.nex
    run dump trees/open.nex
    expect "open block" 1 '' 'Failed to import trees/open.nex: The TREES block is not closed by an END line.
'

    # A file name with a line break and an escape in it still gives one line, the controls
    # spelled out, on every road to standard error.
    named=$'trees/line\nbreak\e[31m.nex'
    cp trees/no-trees.nex "$named"
    run dump "$named"
    expect "controls in IN" 1 '' 'Failed to import trees/line\nbreak\x1b[31m.nex: Failed to find a TREES block in the file.
'
    run convert trees/primates.nex "nowhere/$named"
    expect "controls in OUT" 1 '' 'kivhost: cannot write nowhere/trees/line\nbreak\x1b[31m.nex: No such file or directory
'
    run check "$named"
    expect "controls in check's answer" 0 'trees/line\nbreak\x1b[31m.nex: NEXUS
' ''
    run check "$named.missing"
    expect "controls in check" 1 '' 'kivhost: cannot open trees/line\nbreak\x1b[31m.nex.missing: No such file or directory
'
    run show trees/primates.nex "$named"
    expect "controls in an argument" 2 '' 'kivhost: The following argument was not expected: trees/line\nbreak\x1b[31m.nex (see kivhost --help)
'
    run "$named"
    expect "controls in the command" 2 '' 'kivhost: unknown command trees/line\nbreak\x1b[31m.nex (see kivhost --help)
'
    cp trees/primates.nex "$named"
    run normalize "$named" normalized.nex
    expect "controls in normalize's report" 0 '' 'kivhost: kept tree "tree" of trees/line\nbreak\x1b[31m.nex (tree 1 of 1)
'

    # A pipe (as bash's <(...) gives) is read once: its report comes without a second look.
    mkfifo trees/pipe.nex
    for command in dump show; do
        cat trees/open.nex >trees/pipe.nex &
        timeout 10 "$kivhost" $command trees/pipe.nex >run.out 2>run.err </dev/null
        status=$?
        expect "$command pipe" 1 '' 'Failed to import trees/pipe.nex: The TREES block is not closed by an END line.
'
        kill %1 2>/dev/null
        wait
    done
}

test_plugin() {
    run --plugin "$plugin" dump trees/primates.nex
    expect "explicit plug-in" 0 "$primates_dump" ''
    run dump trees/primates.nex --plugin "$plugin"
    expect "plug-in after the command" 0 "$primates_dump" ''

    run --plugin nowhere/libKivImportExport.so dump trees/primates.nex
    expect_error "missing plug-in" 1 "kivhost: cannot load plug-in nowhere/libKivImportExport.so: "
    grep -q 'No such file or directory' run.err || fail "missing plug-in: no dlerror: $(cat run.err)"

    # A name without a slash is the file in the current folder, not a search of the library path.
    run --plugin libc.so.6 check trees/primates.nex
    expect_error "bare name" 1 "kivhost: cannot load plug-in libc.so.6: ./libc.so.6: "

    run --plugin trees/primates.nex dump trees/primates.nex
    expect_error "not a library" 1 "kivhost: cannot load plug-in trees/primates.nex: "

    local host_library
    host_library=$(dirname "$plugin")/../../libBedrock.so
    if [ -e "$host_library" ]; then
        run --plugin "$host_library" dump trees/primates.nex
        expect_error "library without LoadFormat" 1 \
            "kivhost: plug-in $host_library has no LoadFormat: "
    fi
}

test_usage() {
    for args in "" "frob" "dump" "dump a b" "convert a" "show --bogus a" "check" "--plugin"; do
        # shellcheck disable=SC2086
        run $args
        expect_error "'$args'" 2 "kivhost: "
        grep -q -- '--help' run.err || fail "'$args': no hint of --help: $(cat run.err)"
    done
    run frob
    expect "unknown command" 2 '' 'kivhost: unknown command frob (see kivhost --help)
'

    for args in "--help" "-h" "convert --help"; do
        # shellcheck disable=SC2086
        run $args
        [ "$status" = 0 ] && [ ! -s run.err ] && grep -q '^Usage: kivhost' run.out ||
            fail "'$args': status $status, $(head -c 300 run.out)$(head -c 300 run.err)"
    done
    run convert --help
    grep -q -- '--no-verify' run.out || fail "convert --help does not list --no-verify"
    run --help
    for command in check dump show convert draw; do
        grep -q "^  $command " run.out || fail "--help does not list $command"
    done

    run --version
    [ "$status" = 0 ] && [ ! -s run.err ] && grep -q '^kivhost [0-9][0-9.]*$' run.out ||
        fail "--version: status $status, $(cat run.out run.err)"
}

# svg_texts CLASS FILE: the texts of the SVG's <text class="CLASS"> elements, one a line, in order.
svg_texts() {
    sed -n 's/^<text class="'"$1"'"[^>]*>\(.*\)<\/text>$/\1/p' "$2"
}

# png_size FILE: "WIDTH HEIGHT" from the PNG's header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

test_draw() {
    mkdir out
    # Every leaf name once, in the order of show's drawing, top to bottom.
    run show trees/mammals.nex
    sed -n 's/.*── \([A-Za-z_]*\) :.*/\1/p' run.out >names.txt
    [ "$(wc -l <names.txt)" = 40 ] || fail "mammals: show gave $(wc -l <names.txt) names"

    run draw trees/mammals.nex -o out/mammals.svg
    expect "svg" 0 '' ''
    if command -v xmllint >/dev/null; then
        xmllint --noout out/mammals.svg 2>xmllint.err || fail "svg: not XML: $(head -c 300 xmllint.err)"
    fi
    svg_texts leaf out/mammals.svg | cmp -s - names.txt ||
        fail "svg: leaf texts differ from show's names: $(svg_texts leaf out/mammals.svg | head -n 5)"
    [ "$(svg_texts title out/mammals.svg)" = "mammals.nex — 40 leaves" ] ||
        fail "svg: title $(svg_texts title out/mammals.svg)"
    [ "$(svg_texts scale out/mammals.svg | wc -l)" = 1 ] || fail "svg: no scale bar"

    run draw trees/mammals.nex --output out/mammals.png --width 640 --height 480
    expect "png" 0 '' ''
    [ "$(head -c 8 out/mammals.png | od -An -c | tr -d ' ')" = '211PNG\r\n032\n' ] ||
        fail "png: not a PNG file"
    [ "$(png_size out/mammals.png)" = "640 480" ] || fail "png: size $(png_size out/mammals.png)"

    run draw trees/mammals.nex -o out/mammals.PDF
    expect "pdf" 0 '' ''
    [ "$(head -c 5 out/mammals.PDF)" = "%PDF-" ] || fail "pdf: not a PDF file"
    if command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null; then
        pdfinfo out/mammals.PDF | grep -q '^Pages: *1$' || fail "pdf: not one page"
        pdftotext out/mammals.PDF - | grep -q 'Homo_sapiens' || fail "pdf: no Homo_sapiens in its text"
    fi
    expect_files "three formats" out mammals.svg mammals.png mammals.PDF

    # The felids' support values, unless hidden; by depth, without a scale bar.
    run draw trees/felids.nex -o out/felids.svg
    [ "$status" = 0 ] && svg_texts inner out/felids.svg | grep -qx 87 ||
        fail "felids: no inner label 87: $(cat run.err)"
    svg_texts leaf out/felids.svg | grep -qx 'Neofelis nebulosa' || fail "felids: name with a blank"
    run draw trees/felids.nex -o out/felids.svg --no-inner-labels --cladogram
    expect "felids, hidden labels, cladogram" 0 '' ''
    [ -z "$(svg_texts inner out/felids.svg)" ] || fail "felids: inner labels not hidden"
    [ -z "$(svg_texts scale out/felids.svg)" ] || fail "felids: cladogram with a scale bar"

    # A million levels deep: drawn to the depth that fits, the rest one wedge, in a small file.
    caterpillar 1000000 >trees/deep.nex
    run draw trees/deep.nex -o out/deep.svg
    expect "deep" 0 '' ''
    [ "$(svg_texts leaf out/deep.svg | head -n 1)" = Leaf1 ] || fail "deep: first leaf"
    svg_texts summary out/deep.svg | grep -q '^[0-9]* leaves: Leaf[0-9]* … Leaf1000000$' ||
        fail "deep: no wedge: $(svg_texts summary out/deep.svg | head -n 3)"
    [ "$(wc -c <out/deep.svg)" -lt 1000000 ] || fail "deep: $(wc -c <out/deep.svg) bytes"

    # Names that XML must escape, and bytes that are not UTF-8.
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 '"'"'A<B & C'"'"',\n\t\t2 bad\xffbyte;\n\tTREE t = (1,2);\nEND;\n' \
        >trees/hostile.nex
    run draw trees/hostile.nex -o out/hostile.svg
    expect "hostile names" 0 '' ''
    [ "$(svg_texts leaf out/hostile.svg)" = "A&lt;B &amp; C
bad�byte" ] || fail "hostile names: $(svg_texts leaf out/hostile.svg)"
    if command -v xmllint >/dev/null; then
        xmllint --noout out/hostile.svg 2>xmllint.err || fail "hostile: not XML: $(head -c 300 xmllint.err)"
    fi
}

test_draw_failures() {
    make_no_trees
    mkdir saved
    printf 'the user'"'"'s picture\n' >saved/kept.png
    cp saved/kept.png kept-copy

    run draw trees/mammals.nex -o saved/tree.jpg
    expect "unknown extension" 1 '' 'kivhost: cannot draw saved/tree.jpg: unknown picture format, expected .svg, .png or .pdf
'
    run draw trees/no-trees.nex -o saved/kept.png
    expect "no TREES block" 1 '' "$no_trees_report"
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t2 Beta;\n\tTREE t = (1,2,3);\nEND;\n' \
        >trees/mismatch.nex
    run draw trees/mismatch.nex -o saved/kept.png
    expect "tree model refuses" 1 '' 'kivhost: trees/mismatch.nex: Error in setting up tree from Newick string!
'
    run draw trees/mammals.nex -o nowhere/tree.svg
    expect "OUT in a missing folder" 1 '' 'kivhost: cannot write nowhere/tree.svg: No such file or directory
'
    mkdir saved/folder.png
    run draw trees/mammals.nex -o saved/folder.png
    expect "OUT a folder" 1 '' 'kivhost: cannot write saved/folder.png: Is a directory
'
    rmdir saved/folder.png
    cmp -s kept-copy saved/kept.png || fail "failures: OUT changed"
    expect_files "failures" saved kept.png

    if [ -w /dev/full ]; then
        for format in svg png pdf; do
            ln -sf /dev/full "full.$format"
            run draw trees/mammals.nex -o "full.$format"
            expect "full device, $format" 1 '' "kivhost: cannot write full.$format: No space left on device
"
        done
    fi

    for args in "draw trees/mammals.nex" "draw -o x.png" "draw trees/mammals.nex -o x.png --width 50" \
        "draw trees/mammals.nex -o x.png --height 10001"; do
        # shellcheck disable=SC2086
        run $args
        expect_error "'$args'" 2 "kivhost: "
    done
}

test_install() {
    local here
    here=$(pwd -P)
    "$cmake" --install "$build" --prefix "$here/prefix" >install.log 2>&1 ||
        { fail "cmake --install: $(tail -n 5 install.log)"; return; }
    # Moved elsewhere, the installed tree still finds its libraries and its plug-in: both are
    # found from the program's own place.
    mv prefix moved
    local installed=$here/moved/bin/kivhost installed_plugin
    installed_plugin=$(find moved -name 'libKivImportExport.so' -path '*/kiv/plugins/*')
    [ -x "$installed" ] && [ -n "$installed_plugin" ] ||
        { fail "layout: $(find moved -type f | sort | tr '\n' ' ')"; return; }
    kivhost=$installed

    run dump trees/primates.nex
    expect "installed dump" 0 "$primates_dump" ''
    run show trees/primates.nex
    expect "installed show" 0 "$primates_show" ''

    # Without its plug-in the installed kivhost names the one that it looked for.
    rm "$installed_plugin"
    run dump trees/primates.nex
    expect_error "installed, plug-in removed" 1 \
        "kivhost: cannot load plug-in $here/$installed_plugin: "
}

# A file as tree programs write them: lower case, a TAXA block, several TRANSLATE pairs a line,
# annotations, and two trees.
make_real_world() {
    cat >trees/mcmc.nex <<'EOF'
#nexus
[written by an MCMC program]
begin taxa;
	dimensions ntax=4;
	taxlabels Homo_sapiens 'Pan troglodytes' Gorilla Pongo;
end;
begin trees;
	translate 1 Homo_sapiens, 2 'Pan troglodytes',
		3 Gorilla, 4 Pongo;
	tree gen.1000 = [&U] ((1:0.1[&rate=1.0],2:0.2)0.95:0.05,(3:1e-3,4:2));
	tree gen.2000 = [&U] (4,(3,(2,1)));
end;
EOF
}

mcmc_first='#NEXUS
BEGIN TREES;
	TRANSLATE
		1 '"'"'Homo_sapiens'"'"',
		2 '"'"'Pan_troglodytes'"'"',
		3 Gorilla,
		4 Pongo;
	TREE tree = ((1:0.1,2:0.2)0.95:0.05,(3:1e-3,4:2));
END;
'

# The second tree names its leaves in another order: they are labelled 1..4 as they come.
mcmc_second='#NEXUS
BEGIN TREES;
	TRANSLATE
		1 Pongo,
		2 Gorilla,
		3 '"'"'Pan_troglodytes'"'"',
		4 '"'"'Homo_sapiens'"'"';
	TREE tree = (1,(2,(3,4)));
END;
'

mcmc_changed='1 name changed to fit the plug-in'"'"'s form, the first "Pan troglodytes" to "Pan_troglodytes"'

test_normalize() {
    make_real_world
    run normalize trees/mcmc.nex first.nex
    expect "first tree" 0 '' "kivhost: kept tree \"gen.1000\" of trees/mcmc.nex (tree 1 of 2); $mcmc_changed
"
    printf '%s' "$mcmc_first" | cmp -s - first.nex || fail "first tree: OUT differs: $(cat first.nex)"

    for choice in 2 gen.2000; do
        run normalize --tree "$choice" trees/mcmc.nex second.nex
        expect "--tree $choice" 0 '' "kivhost: kept tree \"gen.2000\" of trees/mcmc.nex (tree 2 of 2); $mcmc_changed
"
        printf '%s' "$mcmc_second" | cmp -s - second.nex ||
            fail "--tree $choice: OUT differs: $(cat second.nex)"
    done

    # TAXA numbers, upper case, CR LF and a default-tree star.
    printf '#NEXUS\r\nBEGIN TAXA;\r\n  TAXLABELS Felis Lynx Puma;\r\nEND;\r\nBEGIN TREES;\r\n  TREE * PAUP_1 = [&R] (3:1,(1:2,2:3):4);\r\nEND;\r\n' >trees/paup.nex
    run normalize trees/paup.nex paup.nex
    expect "PAUP-style file" 0 '' 'kivhost: kept tree "PAUP_1" of trees/paup.nex (tree 1 of 1)
'
    run dump paup.nex
    expect "PAUP-style file, dumped" 0 '(1:1,(2:2,3:3):4);
1	Puma
2	Felis
3	Lynx
' ''

    # One leaf in parentheses is a tree that the plug-in's form holds.
    printf '#NEXUS\nbegin trees;\n\ttree one = [&U] (Felis:0.5);\nend;\n' >trees/one.nex
    run normalize trees/one.nex one.nex
    expect "one leaf in parentheses" 0 '' 'kivhost: kept tree "one" of trees/one.nex (tree 1 of 1)
'
    run dump one.nex
    expect "one leaf in parentheses, dumped" 0 '(1:0.5);
1	Felis
' ''

    # A file already in the plug-in's form keeps its tree.
    run normalize trees/primates.nex primates.nex
    expect "plug-in's own form" 0 '' 'kivhost: kept tree "tree" of trees/primates.nex (tree 1 of 1)
'
    run show primates.nex
    expect "plug-in's own form, shown" 0 "$primates_show" ''
}

test_normalize_names() {
    cat >trees/names.nex <<'EOF'
#NEXUS
BEGIN TREES;
	TREE odd = ((('a b','it''s'),'x,y;z'),(WEEKEND,STREET,'A(1)','[c]d','TRANSLATE me')'clade [x]; y':1,'under_score and blank')'root label';
END;
EOF
    run normalize trees/names.nex names.nex
    expect "names changed" 0 '' 'kivhost: kept tree "odd" of trees/names.nex (tree 1 of 1); 10 names changed to fit the plug-in'"'"'s form, the first "a b" to "a_b"
'
    run dump names.nex
    expect "names changed, dumped" 0 "(((1,2),3),(4,5,6,7,8)'clade _x]_ y':1,9)'root label';
1	a_b
2	its
3	x_y_z
4	WEEKend
5	StreeT
6	A_1)
7	_c]d
8	translate_me
9	under_score_and_blank
" ''

    # --strict: no name may change, and OUT is left as it was.
    printf 'the user'"'"'s file\n' >kept.nex
    cp kept.nex kept-copy
    run normalize --strict trees/names.nex kept.nex
    expect "--strict" 1 '' 'kivhost: trees/names.nex: 10 names would change to fit the plug-in'"'"'s form, the first "a b" to "a_b"; nothing written (--strict)
'
    cmp -s kept-copy kept.nex || fail "--strict: OUT changed"
    run normalize --strict trees/primates.nex strict.nex
    expect "--strict, nothing to change" 0 '' 'kivhost: kept tree "tree" of trees/primates.nex (tree 1 of 1)
'
}

test_normalize_errors() {
    make_real_world
    make_no_trees
    printf '#NEXUS\nbegin trees;\n\ttree t (a,b);\nend;\n' >trees/bad.nex
    printf '#NEXUS\nBEGIN TREES; TREE t = a; END;\n' >trees/leaf.nex
    mkdir saved
    printf 'the user'"'"'s file\n' >saved/kept.nex
    cp saved/kept.nex kept-copy

    run normalize trees/bad.nex saved/kept.nex
    expect "positioned error" 1 '' 'kivhost: trees/bad.nex:3:9: expected "=" after the tree name, found "("
'
    run normalize trees/no-trees.nex saved/kept.nex
    expect "no tree" 1 '' 'kivhost: trees/no-trees.nex: no TREES block with a tree (1 block read: TAXA)
'
    run normalize --tree 3 trees/mcmc.nex saved/kept.nex
    expect "no such tree" 1 '' 'kivhost: trees/mcmc.nex: no tree 3 (2 trees in the file)
'
    # A number of any length is a number, beyond what the file could hold.
    for choice in 99999999999 0000000003; do
        run normalize --tree "$choice" trees/mcmc.nex saved/kept.nex
        expect "no tree $choice" 1 '' "kivhost: trees/mcmc.nex: no tree ${choice#000000000} (2 trees in the file)
"
    done
    run normalize --tree gen.3000 trees/mcmc.nex saved/kept.nex
    expect "no tree of that name" 1 '' 'kivhost: trees/mcmc.nex: no tree named "gen.3000" (2 trees in the file)
'
    run normalize trees/missing.nex saved/kept.nex
    expect "missing IN" 1 '' 'kivhost: cannot open trees/missing.nex: No such file or directory
'
    run normalize trees/leaf.nex saved/kept.nex
    expect "one leaf" 1 '' 'kivhost: trees/leaf.nex: tree "t" is a single leaf, which the plug-in'"'"'s form cannot hold
'
    run normalize --tree 0 trees/mcmc.nex saved/kept.nex
    expect_error "--tree 0" 2 'kivhost: --tree: trees are counted from 1'
    cmp -s kept-copy saved/kept.nex || fail "failed normalize: OUT changed"
    expect_files "failed normalize" saved kept.nex

    # The plug-in cannot read the real-world file; dump, show and convert say what can.
    for command in dump show convert; do
        if [ "$command" = convert ]; then
            run convert trees/mcmc.nex out.nex
        else
            run "$command" trees/mcmc.nex
        fi
        expect_error "$command hint" 1 'Failed to import trees/mcmc.nex: '
        grep -q ' (kivhost normalize trees/mcmc.nex OUT reads it)$' run.err ||
            fail "$command hint: none in '$(cat run.err)'"
    done
    # No hint where normalize cannot read the file either, or cannot keep its tree.
    run dump trees/no-trees.nex
    expect "no hint" 1 '' "$no_trees_report"
    run dump trees/leaf.nex
    expect "no hint for a bare leaf" 1 '' 'Failed to import trees/leaf.nex: The TREES block is not closed by an END line.
'
}

# Every file of the corpus normalizes, and what it writes opens with show.
test_normalize_corpus() {
    local corpus=${KIV_CORPUS_DIR:-}/nexus
    if [ -z "${KIV_CORPUS_DIR:-}" ] || [ ! -d "$corpus" ]; then
        echo "no corpus at '$corpus' (KIV_CORPUS_DIR): skipped" >&2
        exit 77
    fi
    local file name count=0
    for file in "$corpus"/*; do
        name=$(basename "$file")
        case "$name" in README* | .*) continue ;; esac
        count=$((count + 1))
        run normalize "$file" out.nex
        [ "$status" = 0 ] || { fail "$name: normalize: $(cat run.err)"; continue; }
        grep -q '^kivhost: kept tree ".*" of .* (tree 1 of [0-9]*)' run.err ||
            fail "$name: normalize said '$(cat run.err)'"
        run show out.nex
        [ "$status" = 0 ] && [ ! -s run.err ] || fail "$name: show of OUT: $(cat run.err)"
    done
    [ "$count" -gt 0 ] || fail "no files in $corpus"
}

if ! declare -F "test_$case_name" >/dev/null; then
    echo "KivHostTest.sh: no case $case_name" >&2
    exit 2
fi
"test_$case_name"
[ "$failures" = 0 ] || exit 1
