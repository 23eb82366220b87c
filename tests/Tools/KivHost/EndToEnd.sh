# Sourced by each end-to-end test script of kivhost (one a subcommand, CommonTest.sh for what
# they share): the checks of a run, the inputs that several scripts make, and run_case, which runs
# one case of the sourcing script. A script is run as
#   SCRIPT CASE KIVHOST EXAMPLES PLUGIN CMAKE BUILD_DIR
# where CASE names one of its functions test_*; each case runs in a fresh folder that is removed
# after, holding trees/ with the samples of EXAMPLES. It exits 77 for a case that skips.
set -u
export LC_ALL=C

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

# run_from FILE ARGS...: as run, with FILE piped into standard input (cat FILE | kivhost ARGS).
run_from() {
    local file=$1
    shift
    cat "$file" | "$kivhost" "$@" >run.out 2>run.err
    status=${PIPESTATUS[1]}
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

# run_case ARGS...: the script's arguments; runs test_CASE in a fresh folder and exits with 0 when
# no check failed.
run_case() {
    case_name=$1
    kivhost=$2
    examples=$3
    plugin=$4
    cmake=${5:-}
    build=${6:-}
    if ! declare -F "test_$case_name" >/dev/null; then
        echo "$(basename "$0"): no case $case_name" >&2
        exit 2
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/kivhost-test.XXXXXX") || exit 1
    trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
    cd "$work" || exit 1
    mkdir trees
    cp "$examples"/*.nex trees/
    "test_$case_name"
    [ "$failures" = 0 ] || exit 1
}
