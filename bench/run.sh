#!/usr/bin/env bash
# End-to-end timing: kivhost's commands against `cat` on generated files, in the same run.
#   bench/run.sh BUILD_DIR [--runs N] [--no-micro] [--no-e2e] [--data DIR] [--results FILE]
#     --runs N      timed runs of every command on every file; the table shows medians (5)
#     --no-micro    skip the Google Benchmark binary (kiv-bench), which runs first otherwise
#     --no-e2e      only the Google Benchmark binary
#     --data DIR    where the generated files are kept (BUILD_DIR/bench-data)
#     --results F   also write the table and the targets to F (BUILD_DIR/bench-results.md)
# Wall times come from bash's clock around each process; peak resident memory from one further
# run of each under /usr/bin/time -v, which also warms the page cache before the timed runs.
# Outputs of `convert` and `draw` go to /dev/shm when it exists, so that the file's final fsync
# measures memory, as `cat` reading a cached file does, not the disk.
# Exit status: 0 when every target is met, 1 when one is missed or a command fails, 2 on misuse.
set -euo pipefail
export LC_ALL=C

usage() {
    sed -n '3,9p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd)
shift
runs=5
micro=1
e2e=1
data=$build/bench-data
results=$build/bench-results.md
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    --no-micro) micro=0; shift ;;
    --no-e2e) e2e=0; shift ;;
    --data) [ $# -ge 2 ] || usage; data=$2; shift 2 ;;
    --results) [ $# -ge 2 ] || usage; results=$2; shift 2 ;;
    *) usage ;;
    esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage

generate=$build/bin/kiv-generate
kivhost=$build/bin/kivhost
floor=$build/bin/kiv-read-floor
micro_bin=$build/bin/kiv-bench
for tool in "$generate" "$floor" /usr/bin/time; do
    [ -x "$tool" ] || { echo "run.sh: $tool is missing" >&2; exit 2; }
done

if [ "$micro" = 1 ]; then
    [ -x "$micro_bin" ] || { echo "run.sh: $micro_bin is missing" >&2; exit 2; }
    echo "== Google Benchmark: $micro_bin"
    "$micro_bin" --benchmark_out="$build/micro.json" --benchmark_out_format=json
    echo
    # The tree model's conversions at the speed of the plug-in's reading of the same tree: each
    # at most the time of BM_ReadTreesBlock at 1M leaves, for every shape and order.
    micro_targets=$(python3 - "$build/micro.json" <<'PY'
import json, sys
times = {b["name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b.get("run_type", "iteration") == "iteration"}
for name, read in sorted(times.items()):
    if not name.startswith("BM_ReadTreesBlock/leaves:1000000/"):
        continue
    case = name.split("/", 1)[1]
    for conversion in ("BM_StoreToModel", "BM_LoadFromModel"):
        other = times.get(conversion + "/" + case)
        ratio = "-" if other is None else "%.2f" % (other / read)
        verdict = "NOT MEASURED" if other is None else "met" if other <= read else "MISSED"
        print("- %s/%s, time / BM_ReadTreesBlock's: %s (limit 1): %s" % (conversion, case, ratio, verdict))
PY
    )
    echo "Micro-benchmark targets:"
    echo "$micro_targets"
    echo
fi
[ "$e2e" = 1 ] || { grep -q -e MISSED -e 'NOT MEASURED' <<<"${micro_targets:-}" && exit 1; exit 0; }
[ -x "$kivhost" ] || { echo "run.sh: $kivhost is missing" >&2; exit 2; }

# The files: name, leaves, shape, order of the TRANSLATE labels, and for files as tree programs
# write them the dialect real-world and the number of trees (rw*: the same trees as r*; m10k:
# 10,000 trees of 500 leaves, of which normalize keeps the first; m10kcut: the same file ended
# halfway through its last tree, as a log still being written). Numeric order (1, 2, ..., 10)
# is what programs write; textual order (1, 10, 100, ...) is the writer's own, so convert gives
# back those files' bytes. Each is made again when the generator is newer.
files=(r10k:10000:random:numeric
    r100k:100000:random:numeric r1m:1000000:random:numeric
    c100k:100000:caterpillar:numeric c1m:1000000:caterpillar:numeric
    tr100k:100000:random:textual tr1m:1000000:random:textual
    tc100k:100000:caterpillar:textual tc1m:1000000:caterpillar:textual
    rw100k:100000:random:numeric:real-world:1 rw1m:1000000:random:numeric:real-world:1
    m10k:500:random:numeric:real-world:10000 m10kcut:500:random:numeric:real-world:10000:cut)
mkdir -p "$data"
for entry in "${files[@]}"; do
    IFS=: read -r name leaves shape order dialect trees cut <<<"$entry"
    file=$data/$name.nex
    if [ ! -s "$file" ] || [ "$generate" -nt "$file" ]; then
        "$generate" "$leaves" --shape "$shape" --order "$order" --dialect "${dialect:-plugin}" \
            --trees "${trees:-1}" ${cut:+--cut} --seed 1 --output "$file.tmp"
        mv "$file.tmp" "$file"
    fi
done

scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch=$(mktemp -d "$scratch_root/kiv-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# floor: the file read through the importer's 4096-byte stream buffer and nothing else.
# draw-png, draw-svg: kivhost draw at its default size, which the leaf count of these files caps.
commands=(cat floor dump show convert via-model draw-png draw-svg)
# The plug-in reads none of the real-world files: only kivhost normalize runs on those.
commands_of() {
    case "$1" in
    rw* | m10k*) echo cat normalize ;;
    *) echo "${commands[@]}" ;;
    esac
}

# Runs command $1 on file $2 (output file $3), standard output and error into files of the
# scratch folder; any extra arguments go before the command (/usr/bin/time -v -o F).
run_command() {
    local command=$1 file=$2 out=$3
    shift 3
    case "$command" in
    cat) "$@" cat "$file" >/dev/null ;;
    floor) "$@" "$floor" "$file" >/dev/null ;;
    dump) "$@" "$kivhost" dump "$file" >/dev/null ;;
    show) "$@" "$kivhost" show "$file" >/dev/null ;;
    convert) "$@" "$kivhost" convert "$file" "$out" >/dev/null ;;
    normalize) "$@" "$kivhost" normalize "$file" "$out" >/dev/null ;;
    via-model) "$@" "$kivhost" convert --via-model "$file" "$out" >/dev/null ;;
    draw-png) "$@" "$kivhost" draw "$file" -o "$out.png" >/dev/null ;;
    draw-svg) "$@" "$kivhost" draw "$file" -o "$out.svg" >/dev/null ;;
    esac
}

declare -A status rss seconds
failures=()

# The warm-up run: peak memory, exit status, and the check of what convert wrote.
for entry in "${files[@]}"; do
    IFS=: read -r name leaves shape order dialect trees cut <<<"$entry"
    file=$data/$name.nex
    for command in $(commands_of "$name"); do
        key=$name:$command
        out=$scratch/$name.$command.nex
        if run_command "$command" "$file" "$out" /usr/bin/time -v -o "$scratch/time" \
            2>"$scratch/stderr"; then
            status[$key]=ok
        else
            status[$key]="exit $?"
            failures+=("$key: ${status[$key]}: $(head -c 300 "$scratch/stderr" | tr '\n' ' ')")
        fi
        rss[$key]=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$scratch/time")
        if [ "${status[$key]}" = ok ] && [ "$command" = convert ] && [ "$order" = textual ] &&
            ! cmp -s "$file" "$out"; then
            status[$key]="output differs"
            failures+=("$key: convert did not give back the file's bytes")
        fi
        rm -f "$out" "$out".*
    done
done

# The timed runs, interleaved so that a slow moment of the machine spreads over every command.
for ((run = 1; run <= runs; run++)); do
    for entry in "${files[@]}"; do
        IFS=: read -r name leaves shape order dialect trees cut <<<"$entry"
        file=$data/$name.nex
        for command in $(commands_of "$name"); do
            key=$name:$command
            [ "${status[$key]}" = ok ] || continue
            out=$scratch/$name.$command.nex
            start=$EPOCHREALTIME
            run_command "$command" "$file" "$out" 2>/dev/null || true
            end=$EPOCHREALTIME
            seconds[$key]+="$((${end/./} - ${start/./})) "
            rm -f "$out" "$out".*
        done
    done
done

median() { # microsecond counts -> median in seconds
    tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 }
        END { if (NR == 0) exit; m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.4f", m / 1e6 }'
}
declare -A med size
for entry in "${files[@]}"; do
    IFS=: read -r name leaves shape order dialect trees cut <<<"$entry"
    size[$name]=$(stat -c %s "$data/$name.nex")
    for command in $(commands_of "$name"); do
        key=$name:$command
        med[$key]=$(median <<<"${seconds[$key]:-}")
    done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }

report() {
    local cpu
    cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
    echo "Machine: ${cpu:-unknown}, $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC'); medians of $runs runs."
    echo
    echo "| file | size MB | command | median s | × cat | × floor | 1M / 100k | peak RSS MB | RSS / size |"
    echo "|---|---:|---|---:|---:|---:|---:|---:|---:|"
    local entry name leaves shape order command key small
    for entry in "${files[@]}"; do
        IFS=: read -r name leaves shape order dialect trees cut <<<"$entry"
        for command in $(commands_of "$name"); do
            key=$name:$command
            local label=$command time="${med[$key]}" scale=-
            case "$command" in
            cat) ;;
            floor) label="read through the stream buffer" ;;
            via-model) label="kivhost convert --via-model" ;;
            draw-png) label="kivhost draw -o .png" ;;
            draw-svg) label="kivhost draw -o .svg" ;;
            *) label="kivhost $label" ;;
            esac
            [ "${status[$key]}" = ok ] || time="${status[$key]}"
            case "$name" in
            *1m) small=${name%1m}100k ;;
            *) small= ;;
            esac
            [ -n "$small" ] && scale=$(ratio "${med[$key]}" "${med[$small:$command]}")
            printf '| %s (%s %s, %s) | %.1f | %s | %s | %s | %s | %s | %.1f | %s |\n' "$name" "$leaves" \
                "$shape" "$order" "$(awk -v s="${size[$name]}" 'BEGIN { print s / 1e6 }')" "$label" "$time" \
                "$(ratio "${med[$key]}" "${med[$name:cat]}")" \
                "$(ratio "${med[$key]}" "${med[$name:floor]:-}")" "$scale" \
                "$(awk -v k="${rss[$key]:-0}" 'BEGIN { print k / 1024 }')" \
                "$(ratio "$(awk -v k="${rss[$key]:-0}" 'BEGIN { print k * 1024 }')" "${size[$name]}")"
        done
    done
}

# Prints one line per target: met, MISSED or NOT MEASURED.
check() { # description value limit
    local verdict
    if [ "$2" = - ] || [ -z "$2" ]; then
        verdict="NOT MEASURED"
    elif awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
        verdict=met
    else
        verdict=MISSED
    fi
    printf -- '- %s: %s (limit %s): %s\n' "$1" "$2" "$3" "$verdict"
}

targets() {
    local big small command label time_limit rss_limit
    for pair in r1m:r100k c1m:c100k tr1m:tr100k tc1m:tc100k; do
        big=${pair%%:*}
        small=${pair##*:}
        for command in dump show convert via-model; do
            label=$command
            [ "$command" = via-model ] && label="convert --via-model"
            # convert reads its output back, so it reads the tree twice and writes it once.
            case "$command" in
            dump) time_limit=15 rss_limit=3 ;;
            convert) time_limit=40 rss_limit=5 ;;
            via-model) time_limit=60 rss_limit=6 ;;
            *) time_limit=25 rss_limit=5 ;;
            esac
            local key=$big:$command
            local ok_big=- ok_small=-
            [ "${status[$key]}" = ok ] && ok_big=${med[$key]}
            [ "${status[$small:$command]}" = ok ] && ok_small=${med[$small:$command]}
            check "$big $label, time / cat" "$(ratio "$ok_big" "${med[$big:cat]}")" "$time_limit"
            check "$big $label, time / time at $small" "$(ratio "$ok_big" "$ok_small")" 11.5
            local rss_ratio=-
            [ "${status[$key]}" = ok ] &&
                rss_ratio=$(ratio "$(awk -v k="${rss[$key]}" 'BEGIN { print k * 1024 }')" "${size[$big]}")
            check "$big $label, peak RSS / file size" "$rss_ratio" "$rss_limit"
        done
    done
    # normalize reads its own dialect about as fast as the plug-in reads its form: against
    # convert of the same tree, linear in the leaves, and a first tree of many kept for little
    # more than reading the file.
    local normalize_ratio=-
    [ "${status[rw1m:normalize]}" = ok ] && [ "${status[r1m:convert]}" = ok ] &&
        normalize_ratio=$(ratio "${med[rw1m:normalize]}" "${med[r1m:convert]}")
    check "rw1m normalize, time / r1m convert's" "$normalize_ratio" 2
    local ok_big=- ok_small=- ok_many=-
    [ "${status[rw1m:normalize]}" = ok ] && ok_big=${med[rw1m:normalize]}
    [ "${status[rw100k:normalize]}" = ok ] && ok_small=${med[rw100k:normalize]}
    [ "${status[m10k:normalize]}" = ok ] && ok_many=${med[m10k:normalize]}
    check "rw1m normalize, time / time at rw100k" "$(ratio "$ok_big" "$ok_small")" 11.5
    check "m10k normalize (first of 10,000 trees), time / cat" \
        "$(ratio "$ok_many" "${med[m10k:cat]}")" 5
    # A log cut inside its last tree costs no more than the whole log, within the run's spread.
    local ok_cut=
    [ "${status[m10kcut:normalize]}" = ok ] && ok_cut=${med[m10kcut:normalize]}
    check "m10kcut normalize (the log cut short), time / m10k's" \
        "$(ratio "$ok_cut" "$ok_many")" 1.1
    # A picture of a million leaves costs little more than its text drawing.
    for big in r1m tr1m; do
        for command in draw-png draw-svg; do
            local key=$big:$command time_ratio=- rss_ratio=-
            if [ "${status[$key]}" = ok ] && [ "${status[$big:show]}" = ok ]; then
                time_ratio=$(ratio "${med[$key]}" "${med[$big:show]}")
                rss_ratio=$(ratio "${rss[$key]}" "${rss[$big:show]}")
            fi
            check "$big $command, time / show's" "$time_ratio" 3
            check "$big $command, peak RSS / show's" "$rss_ratio" 2
        done
    done
}

{
    report
    echo
    echo "Targets:"
    [ -n "${micro_targets:-}" ] && echo "$micro_targets"
    targets
    if [ ${#failures[@]} -gt 0 ]; then
        echo
        echo "Failures:"
        printf -- '- %s\n' "${failures[@]}"
    fi
} | tee "$results"
if grep -q -e 'MISSED' -e 'NOT MEASURED' "$results" || [ ${#failures[@]} -gt 0 ]; then
    exit 1
fi
exit 0
