#!/usr/bin/env bash
# What every kivhost subcommand shares: the command line, the plug-in it loads, the installed
# program, unreadable input and names with controls, and a disk or address space that runs out.
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The commands, in lower case: one a source file src/Tools/KivHost/<Name>Command.cpp.
source_commands() {
    local source
    for source in "$scripts"/../../../src/Tools/KivHost/*Command.cpp; do
        basename "$source" Command.cpp | tr '[:upper:]' '[:lower:]'
    done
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

    run --version
    [ "$status" = 0 ] && [ ! -s run.err ] && grep -q '^kivhost [0-9][0-9.]*$' run.out ||
        fail "--version: status $status, $(cat run.out run.err)"

    # An option that no command knows is named as one, wherever it stands.
    for args in "--bogus" "--bogus show trees/primates.nex" "show --bogus trees/primates.nex" \
        "show trees/primates.nex --bogus" "--bogus=3 show trees/primates.nex"; do
        # shellcheck disable=SC2086
        run $args
        expect "'$args'" 2 '' 'kivhost: unknown option --bogus (see kivhost --help)
'
    done

    # Help and the version are results: one that cannot be written is a failed job.
    if [ -w /dev/full ]; then
        for args in "--help" "--version" "convert --help"; do
            # shellcheck disable=SC2086
            "$kivhost" $args >/dev/full 2>run.err </dev/null
            status=$?
            : >run.out
            expect "'$args' on a full device" 1 '' 'kivhost: cannot write to standard output: No space left on device
'
        done
    fi
}

test_help() {
    # kivhost --help lists every command, one a source file and a test script, and no other, each
    # with the first line of its own help; a command's help ends with its footer's examples, the first of which
    # kivhost --help gives, after what "-" means for a file that it reads.
    run --help
    cp run.out main.help
    local listed command first example
    listed=$(sed -n '/^Subcommands:$/,/^$/s/^  \([a-z]\{1,\}\) .*/\1/p' main.help | sort)
    [ "$listed" = "$(source_commands | sort)" ] ||
        fail "--help lists '$listed' where the sources are '$(source_commands | sort)'"
    for command in $(source_commands); do
        ls "$scripts" | grep -qix "${command}Test.sh" || fail "$command has no test script"
        run "$command" --help
        [ "$status" = 0 ] && [ ! -s run.err ] || fail "$command --help: status $status, $(cat run.err)"
        first=$(head -n 1 run.out)
        case "$first" in
        '' | Usage:*) fail "$command --help has no description: $first" ;;
        esac
        awk -v command="$command" -v first="$first" '$1 == command {
            sub(/^ *[^ ]+ +/, ""); if ($0 == first) found = 1 } END { exit !found }' main.help ||
            fail "$command: --help does not list it with '$first'"
        example=$(grep -m 1 "^  kivhost $command " run.out)
        case "$(tail -n 1 run.out)" in
        "  kivhost $command "*) ;;
        *) fail "$command --help does not end with an example: $(tail -n 3 run.out)" ;;
        esac
        grep -qxF -- "$example" main.help || fail "--help does not give $command's first example"
        grep -qF 'A file to read named - is standard input, read once' run.out ||
            fail "$command --help does not say what - means"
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
    run draw trees/primates.nex -o primates.png
    [ "$status" = 0 ] && [ -s primates.png ] || fail "installed draw: status $status, $(cat run.err)"

    # The drawing libraries come with the drawing alone: a command that draws nothing starts
    # without them.
    LD_TRACE_LOADED_OBJECTS=1 "$kivhost" --version >loaded.txt 2>&1
    grep -q 'libPlx' loaded.txt || fail "no list of loaded libraries: $(head -c 500 loaded.txt)"
    ! grep -E 'libcairo|libpango|libKivTreeGraphics' loaded.txt ||
        fail "kivhost loads the drawing libraries at its start"

    # Without its drawing library the installed kivhost still reads, and draw names the library
    # that it looked for on one line.
    local graphics
    graphics=$(find moved -name 'libKivTreeGraphics.so')
    mv "$graphics" "$graphics.gone"
    run draw trees/primates.nex -o primates.svg
    expect "installed, drawing library removed" 1 '' \
        "kivhost: cannot load the drawing library $here/$graphics: cannot open shared object file: No such file or directory
"
    [ ! -e primates.svg ] || fail "draw without its drawing library left primates.svg"
    run dump trees/primates.nex
    expect "installed dump, drawing library removed" 0 "$primates_dump" ''
    mv "$graphics.gone" "$graphics"

    # Without its plug-in the installed kivhost names the one that it looked for.
    rm "$installed_plugin"
    run dump trees/primates.nex
    expect_error "installed, plug-in removed" 1 \
        "kivhost: cannot load plug-in $here/$installed_plugin: "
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
    expect "no entries" 1 '' 'Failed to import trees/no-entries.nex: There needs to be a TRANSLATE block in the TREE block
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

# dump_on_terminal WHAT NAME COLUMNS: kivhost dump NAME with its standard error on a pseudo-terminal
# of script (util-linux) COLUMNS wide, what the terminal got in terminal.out. NAME is made a pipe
# of trees/large.nex that stalls after its first 300 KB, longer than the progress bar waits before
# it is drawn.
dump_on_terminal() {
    local what=$1 name=$2
    mkfifo "$name"
    { head -c 300000 trees/large.nex; sleep 0.6; tail -c +300001 trees/large.nex; } >"$name" &
    KIVHOST=$kivhost NAME=$name timeout 60 script -qec \
        "stty cols $3; \"\$KIVHOST\" dump \"\$NAME\" >/dev/null" /dev/null >terminal.out 2>&1 </dev/null
    status=$?
    kill %1 2>/dev/null
    wait
    rm "$name"
    [ "$status" = 0 ] || fail "$what: exit status $status: $(od -c terminal.out | head -5)"
}

test_progress_title() {
    # The progress bar's title names the file as every report does, its controls spelled out, so
    # that no name can clear, colour or reorder the terminal.
    script -qec true /dev/null >/dev/null 2>&1 ||
        { echo "skipped: script cannot open a pseudo-terminal here" >&2; exit 77; }
    caterpillar 60000 >trees/large.nex
    local what name shown
    while IFS='|' read -r what name shown; do
        dump_on_terminal "$what" "trees/$(printf '%b' "$name")" 80
        grep -qF "Reading trees/$shown " terminal.out ||
            fail "$what: no title 'Reading trees/$shown': $(od -c terminal.out | head -5)"
        # No control but the bar's own: a carriage return, and the erasure of the line's end.
        [ "$(sed 's/\x1b\[K//g' terminal.out | tr -d '\r' | tr -dc '\000-\037\177' | wc -c)" = 0 ] ||
            fail "$what: a control reached the terminal: $(od -c terminal.out | head -5)"
    done <<'CASES'
escape sequences|evil\e[2J\e[31m.nex|evil\x1b[2J\x1b[31m.nex
a line break|two\nlines.nex|two\nlines.nex
a right-to-left override|rtl\xe2\x80\xaegpj.nex|rtl\xe2\x80\xaegpj.nex
CASES

    # On a narrow terminal the title keeps its end, cut between characters of two bytes and
    # three at either parity.
    for name in "$(printf '\xc3\xa9%.0s' {1..60}).nex" "x$(printf '\xe2\x82\xac%.0s' {1..40}).nex"; do
        dump_on_terminal "a cut title" "trees/$name" 60
        grep -qF '...' terminal.out && iconv -f UTF-8 -t UTF-8 terminal.out >/dev/null 2>&1 ||
            fail "a cut title: not cut between characters: $(od -c terminal.out | head -5)"
    done
}

test_direction_controls() {
    # Each control of text direction, in a leaf name and in the file's name: show puts "?" in its
    # place, a picture U+FFFD, and a report spells out its bytes, so that "rtl", U+202E, "gpj.nex"
    # never looks like a name ending in ".jpg".
    make_no_trees
    local escaped control replacement
    replacement=$(printf '\xef\xbf\xbd')
    for escaped in '\xd8\x9c' '\xe2\x80\x8e' '\xe2\x80\x8f' '\xe2\x80\xaa' '\xe2\x80\xab' \
        '\xe2\x80\xac' '\xe2\x80\xad' '\xe2\x80\xae' '\xe2\x81\xa6' '\xe2\x81\xa7' '\xe2\x81\xa8' \
        '\xe2\x81\xa9'; do
        control=$(printf '%b' "$escaped")
        printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 rtl%sgpj,\n\t\t2 B;\n\tTREE t = (1,2);\nEND;\n' \
            "$control" >"trees/rtl${control}gpj.nex"
        run show "trees/rtl${control}gpj.nex"
        expect "$escaped in show" 0 '2 leaves
┐
├── rtl?gpj
└── B
' ''
        run draw "trees/rtl${control}gpj.nex" -o picture.svg
        expect "$escaped in draw" 0 '' ''
        grep -qF ">rtl${replacement}gpj</text>" picture.svg &&
            grep -qF ">rtl${replacement}gpj.nex — 2 leaves</text>" picture.svg ||
            fail "$escaped in draw: $(grep '<text' picture.svg | head -3)"
        ! grep -qF "$control" picture.svg || fail "$escaped in draw: the control is in the picture"
        cp trees/no-trees.nex "trees/none${control}.nex"
        run dump "trees/none${control}.nex"
        expect "$escaped in a report" 1 '' "Failed to import trees/none${escaped}.nex: Failed to find a TREES block in the file.
"
    done
}

test_replaced_out() {
    # OUT replaced by each command that writes one: a file with other hard links is refused (a
    # new file would part it from them), and as root, who may give a file away, the new file has
    # the old one's owner, group and mode.
    make_real_world
    mkdir saved
    local what out
    while IFS='|' read -r what out; do
        printf 'old\n' >"saved/$out"
        ln "saved/$out" saved/other
        # shellcheck disable=SC2086 # the words of the command
        run $what "saved/$out"
        expect "$what, hard links" 1 '' "kivhost: cannot replace saved/$out: it has 2 hard links, which a new file in its place would split
"
        [ "$(cat "saved/$out" saved/other)" = "old
old" ] || fail "$what, hard links: a name was changed"
        expect_files "$what, hard links" saved "$out" other
        rm saved/other

        if [ "$(id -u)" = 0 ]; then
            chown 65534:65533 "saved/$out"
            chmod 640 "saved/$out"
            # shellcheck disable=SC2086
            run $what "saved/$out"
            [ "$status" = 0 ] || fail "$what, owner: exit status $status: $(cat run.err)"
            [ "$(stat -c '%u:%g:%a' "saved/$out")" = 65534:65533:640 ] ||
                fail "$what, owner: OUT is $(stat -c '%u:%g:%a' "saved/$out")"
            [ "$(cat "saved/$out")" != old ] || fail "$what, owner: OUT not replaced"
        fi
        rm "saved/$out"
    done <<'CASES'
convert trees/primates.nex|out.nex
normalize trees/mcmc.nex|out.nex
draw trees/primates.nex -o|out.svg
CASES
    [ "$(id -u)" = 0 ] || echo "skipped: owner and group, which only root may give away" >&2

    # After the rename the folder goes to the disk too, so that a crash cannot take the new name
    # back: the trace shows the folder opened and synced after the rename.
    if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
        echo "skipped: the folder's sync, which needs strace" >&2
        return
    fi
    # LeakSanitizer cannot run under a tracer.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -f -e trace=rename,renameat,renameat2,openat,fsync -o trace.txt \
        "$kivhost" convert trees/primates.nex saved/out.nex >run.out 2>run.err </dev/null
    status=$?
    expect "traced" 0 '' ''
    awk '/rename.*"saved\/out.nex"\) = 0$/ { renamed = 1 }
        renamed && /openat\(AT_FDCWD, "saved", .*O_DIRECTORY/ { folder = $NF }
        renamed && folder != "" && index($0, "fsync(" folder ")") && / = 0$/ { synced = 1 }
        END { exit !synced }' trace.txt ||
        fail "the folder is not synced after the rename: $(grep -A3 rename trace.txt | head -8)"
}

test_closed_descriptors() {
    # Started with standard input, output or error closed, kivhost still writes its OUT, and no
    # file that it opens takes the place of descriptor 0, 1 or 2, where a report or a library's
    # warning would be written into it. A result for the closed standard output fails as a write.
    make_real_world
    mkdir saved
    local closed what out traced=0
    if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
        traced=1
    else
        echo "skipped: the descriptors of the files opened, which need strace" >&2
    fi
    run convert trees/primates.nex expected.nex
    run normalize trees/mcmc.nex expected-normalized.nex
    run draw trees/primates.nex -o expected.svg
    for closed in '0<&-' '1>&-' '2>&-'; do
        while IFS='|' read -r what out; do
            rm -f saved/*
            eval "\"\$kivhost\" $what saved/$out >run.out 2>run.err </dev/null $closed"
            status=$?
            [ "$status" = 0 ] || fail "$what, $closed: exit status $status: $(cat run.err)"
            cmp -s "saved/$out" "expected${out#out}" || fail "$what, $closed: OUT differs"
            expect_files "$what, $closed" saved "$out"
            [ "$traced" = 1 ] || continue
            rm -f saved/*
            eval "strace -f -e trace=openat -o trace.txt \"\$kivhost\" $what saved/$out \
                >/dev/null 2>&1 </dev/null $closed"
            ! grep -E '"(trees|saved)/[^"]*".* = [012]$' trace.txt ||
                fail "$what, $closed: a file took a standard descriptor"
        done <<'CASES'
convert trees/primates.nex|out.nex
normalize trees/mcmc.nex|out-normalized.nex
draw trees/primates.nex -o|out.svg
CASES
    done
    "$kivhost" dump trees/primates.nex 2>run.err 1>&-
    status=$?
    : >run.out
    expect "dump, standard output closed" 1 '' 'kivhost: cannot write to standard output: Bad file descriptor
'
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
            'Failed to export saved/kept.nex: Failed to write the file. (File too large)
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
convert trees/large.nex saved/kept.nex|Failed to export saved/kept.nex: Failed to write the file. (File too large)
normalize trees/mcmc.nex saved/kept.nex|Failed to export saved/kept.nex: Failed to write the file. (File too large)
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

run_case "$@"
