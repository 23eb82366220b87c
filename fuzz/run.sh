#!/usr/bin/env bash
# Replays fuzz/regressions/ and runs every fuzz target for SECONDS each under ASan and UBSan,
# seeded from examples/ and the shared NEXUS corpus (read where they are, never copied). Fails
# when a regression case fails again, or when any target finds something: a crash, a sanitizer
# report, a leak, a hang longer than the timeout or an input that needs too much memory. The
# input of a finding is left in BUILD/fuzz-artifacts/TARGET/.
#   fuzz/run.sh BUILD [SECONDS]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: fuzz/run.sh BUILD-DIR [SECONDS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
seconds=${2:-60}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus=${KIV_CORPUS_DIR:-$top/../shared/corpus}/nexus

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# NAME KIND MAX_LEN SEEDS [LIBRARY...] for each target (see the file).
targets=()
while read -r name _ max_len seed_kind _; do
    case "$name" in '' | '#'*) continue ;; esac
    targets+=("$name $max_len $seed_kind")
done <"$top/fuzz/targets"

seeds=()
[ -d "$top/examples" ] && seeds+=("$top/examples")
if [ -d "$corpus" ]; then
    seeds+=("$corpus")
else
    echo "note: no corpus at $corpus; seeding from examples/ only" >&2
fi

# Targets of bare Newick text get the trees cut out of the seed files.
newick_seeds=$build/fuzz-seeds/newick
rm -rf "$newick_seeds"
mkdir -p "$newick_seeds"
n=0
for dir in "${seeds[@]}"; do
    while IFS= read -r -d '' file; do
        grep -ao '([^;]*;' "$file" 2>/dev/null | head -n 20 | while IFS= read -r tree; do
            printf '%s' "$tree" >"$newick_seeds/$(basename "$file").$((n++))"
        done || true
    done < <(find "$dir" -type f -print0)
done

status=0
for entry in "${targets[@]}"; do
    read -r target max_len seed_kind <<<"$entry"
    fuzzer=$build/bin/$target
    replay=$build/bin/${target}Replay
    [ -x "$fuzzer" ] && [ -x "$replay" ] || { echo "missing $fuzzer or $replay" >&2; exit 1; }

    regressions=$top/fuzz/regressions/$target
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        "$replay" "$regressions" 2>"$build/$target.replay.log" ||
            { echo "$target: a regression case fails again:" >&2; tail -n 40 "$build/$target.replay.log" >&2; exit 1; }
    fi

    work=$build/fuzz-corpus/$target
    artifacts=$build/fuzz-artifacts/$target
    mkdir -p "$work" "$artifacts"
    target_seeds=("${seeds[@]}")
    [ "$seed_kind" = newick ] && target_seeds=("$newick_seeds")
    log=$build/$target.log
    echo "== $target: ${seconds}s" >&2
    if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -dict="$top/fuzz/$target.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$work" "${target_seeds[@]}" >"$log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$log" | tr '\n' ' ' >&2
        echo >&2
    else
        echo "$target: FINDING (log $log, input in $artifacts):" >&2
        tail -n 60 "$log" >&2
        status=1
    fi
done
exit $status
