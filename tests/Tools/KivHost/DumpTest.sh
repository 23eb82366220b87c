#!/usr/bin/env bash
# kivhost dump: the record exactly, for the samples, odd bytes, large records and names, and a
# standard output that takes nothing.
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"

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

test_dump() {
    run dump trees/primates.nex
    expect "primates" 0 "$primates_dump" ''

    run dump trees/felids.nex
    expect "felids" 0 "$felids_dump" ''

    # "-" is standard input, a pipe here; a file named "-" is ./-, whatever the pipe holds.
    run_from trees/primates.nex dump -
    expect "standard input" 0 "$primates_dump" ''
    cp trees/felids.nex ./-
    run_from trees/primates.nex dump ./-
    expect "a file named -" 0 "$felids_dump" ''

    # Bytes as they are: CR LF line ends, a name in UTF-8 and one with a control byte.
    printf '#NEXUS\r\nBEGIN TREES;\r\n\tTRANSLATE\r\n\t\t1 Ca\xc3\xb1a,\r\n\t\t2 x\x01y;\r\n\tTREE t = (1,2);\r\nEND;\r\n' \
        >trees/bytes.nex
    run dump trees/bytes.nex
    expect "bytes" 0 $'(1,2);\n1\tCa\xc3\xb1a\n2\tx\x01y\n' ''

    # On a terminal (a pseudo-terminal of script, util-linux) the controls are spelled out, so
    # that a name cannot reset, colour or reorder the terminal; the bytes reach a file as they are.
    if script -qec true /dev/null >/dev/null 2>&1; then
        printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 evil\ec\e]0x\a,\n\t\t2 rtl\xe2\x80\xaegpj;\n\tTREE t = (1,2)\ec;\nEND;\n' \
            >trees/hostile.nex
        KIVHOST=$kivhost timeout 60 script -qec '"$KIVHOST" dump trees/hostile.nex' /dev/null \
            >run.out 2>&1 </dev/null
        status=$?
        : >run.err
        expect "on a terminal" 0 $'(1,2)\\x1bc;\r\n1\tevil\\x1bc\\x1b]0x\\x07\r\n2\trtl\\xe2\\x80\\xaegpj\r\n' ''
        run dump trees/hostile.nex
        expect "hostile names to a file" 0 $'(1,2)\ec;\n1\tevil\ec\e]0x\a\n2\trtl\xe2\x80\xaegpj\n' ''
    else
        echo "skipped: dump on a terminal, as script cannot open a pseudo-terminal here" >&2
    fi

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

run_case "$@"
