#!/usr/bin/env bash
# Byte-for-byte comparison of two builds' kivhost on the same files.
#   bench/compare-builds.sh OLD_BUILD NEW_BUILD [FILES...]
# Runs dump, show, check, convert, convert --via-model and draw to SVG, PNG and PDF of
# OLD_BUILD/bin/kivhost and NEW_BUILD/bin/kivhost on every file and compares standard output,
# standard error, exit status and the file that convert or draw wrote (or that it wrote none). Without FILES: generated files of
# 10k, 100k and 1M leaves, random and caterpillar, both label orders (made with
# NEW_BUILD/bin/kiv-generate into NEW_BUILD/bench-data, the names of bench/run.sh), and the NEXUS
# files of ../shared/corpus/nexus beside the checkout.
# Both builds write to the same path, so that a message naming OUT reads the same.
#
# Differences that later commits made on purpose are taken out of the old build's output before
# the comparison (each one below), and counted apart:
# - a failed import names kivhost normalize at the end of its line, where the file is a regular
#   file: "... (kivhost normalize FILE OUT reads it)";
# - convert reads the file that it wrote back before it replaces OUT: a name that would read back
#   otherwise fails the conversion (one line, exit 1, no OUT) where the old build wrote it;
# - show spells out C1 control characters (U+0080 to U+009F) in names, as it does C0 ones;
# - a last line without a line break, and "#NEXUS" followed by blanks or after a byte-order mark,
#   are read, where the old build failed;
# - draw draws a file that the plug-in cannot read as normalize reads it, saying so on one line;
# - a failed import no longer names kivhost normalize, which took a second reading of the file
#   (taken out of the old build's output, counted apart as the hint was).
# The last four change what is read or written, so they are reported as expected differences
# only when the new build's output is one of those cases; anything else is a difference.
# Exit status: 0 when the outputs are the same (apart from the expected), 1 otherwise, 2 on misuse.
set -euo pipefail
export LC_ALL=C

[ $# -ge 2 ] || { sed -n '2,3p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
shift 2
for build in "$old" "$new"; do
    [ -x "$build/bin/kivhost" ] || { echo "compare-builds.sh: $build/bin/kivhost is missing" >&2; exit 2; }
done

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    generate=$new/bin/kiv-generate
    [ -x "$generate" ] || { echo "compare-builds.sh: $generate is missing" >&2; exit 2; }
    data=$new/bench-data
    mkdir -p "$data"
    for entry in r10k:10000:random:numeric c10k:10000:caterpillar:numeric \
        tr10k:10000:random:textual tc10k:10000:caterpillar:textual \
        r100k:100000:random:numeric c100k:100000:caterpillar:numeric \
        tr100k:100000:random:textual tc100k:100000:caterpillar:textual \
        r1m:1000000:random:numeric c1m:1000000:caterpillar:numeric \
        tr1m:1000000:random:textual tc1m:1000000:caterpillar:textual; do
        IFS=: read -r name leaves shape order <<<"$entry"
        file=$data/$name.nex
        if [ ! -s "$file" ] || [ "$generate" -nt "$file" ]; then
            "$generate" "$leaves" --shape "$shape" --order "$order" --seed 1 --output "$file.tmp"
            mv "$file.tmp" "$file"
        fi
        files+=("$file")
    done
    corpus=$(cd "$(dirname "$0")/../.." && pwd)/shared/corpus/nexus
    [ -d "$corpus" ] && files+=("$corpus"/*)
fi

scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch=$(mktemp -d "$scratch_root/kiv-compare.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs one command of build $1 on file $2 into $scratch/$3.{stdout,stderr,status,written}.
run() {
    local build=$1 file=$2 tag=$3 command=$4
    local out=$scratch/out.nex
    case "$command" in draw-*) out=$scratch/out.${command#draw-} ;; esac
    rm -f "$out"
    local status=0
    case "$command" in
    dump | show | check) "$build/bin/kivhost" "$command" "$file" ;;
    convert) "$build/bin/kivhost" convert "$file" "$out" ;;
    via-model) "$build/bin/kivhost" convert --via-model "$file" "$out" ;;
    draw-*) "$build/bin/kivhost" draw "$file" -o "$out" ;;
    esac >"$scratch/$tag.stdout" 2>"$scratch/$tag.stderr" </dev/null || status=$?
    echo "$status" >"$scratch/$tag.status"
    if [ -e "$out" ]; then
        # A PDF holds the time it was made: the one byte string that differs from run to run.
        [ "$command" != draw-pdf ] || perl -0pi -e 's|/CreationDate \(D:[0-9]+Z\)|/CreationDate (D:0Z)|' "$out"
        mv "$out" "$scratch/$tag.written"
    else
        rm -f "$scratch/$tag.written"
    fi
}

same() { # the outputs of old and new are the same byte for byte
    local part
    for part in stdout stderr status; do
        cmp -s "$scratch/old.$part" "$scratch/new.$part" || return 1
    done
    if [ -e "$scratch/old.written" ] || [ -e "$scratch/new.written" ]; then
        cmp -s "$scratch/old.written" "$scratch/new.written" 2>/dev/null || return 1
    fi
}

# The mends, applied to the old build's output; each succeeds when it changed something.
mend_hint() { # the normalize hint at the end of an import failure
    local file=$1 stderr=$scratch/old.stderr
    [ -f "$file" ] && [ "$(cat "$scratch/old.status")" = 1 ] && [ -s "$stderr" ] || return 1
    grep -q '^Failed to import ' "$stderr" || return 1
    local hint
    hint=" (kivhost normalize $file OUT reads it)"
    grep -qF -- "$hint" "$scratch/new.stderr" || return 1
    awk -v h="$hint" '/^Failed to import / && index($0, h) == 0 { $0 = $0 h } { print }' "$stderr" >"$stderr.m"
    mv "$stderr.m" "$stderr"
}
mend_unhint() { # the normalize hint that a failed import no longer carries
    local file=$1 stderr=$scratch/old.stderr
    local hint=" (kivhost normalize $file OUT reads it)"
    grep -qF -- "$hint" "$stderr" && ! grep -qF -- "$hint" "$scratch/new.stderr" || return 1
    awk -v h="$hint" '{ n = length($0) - length(h); if (n >= 0 && substr($0, n + 1) == h) $0 = substr($0, 1, n) }
        { print }' "$stderr" >"$stderr.m"
    mv "$stderr.m" "$stderr"
}
expected_readback() { # convert now refuses what would not read back
    [ "$(cat "$scratch/new.status")" = 1 ] && [ ! -e "$scratch/new.written" ] &&
        grep -q ': not written, as it would not read back the same: ' "$scratch/new.stderr" &&
        [ "$(cat "$scratch/old.status")" = 0 ]
}
expected_c1() { # show spells out C1 controls: the new output holds an escape where the old held the byte
    [ "$command" = show ] && cmp -s "$scratch/old.status" "$scratch/new.status" &&
        LC_ALL=C.UTF-8 grep -qP '[\x{80}-\x{9f}]' "$scratch/old.stdout" 2>/dev/null
}
expected_drawn() { # draw reads what the plug-in cannot as normalize does, and says so
    case "$command" in draw-*) ;; *) return 1 ;; esac
    [ "$(cat "$scratch/old.status")" = 1 ] && [ "$(cat "$scratch/new.status")" = 0 ] &&
        grep -q '^kivhost: drew tree .* as kivhost normalize reads it, which the plug-in cannot read$' "$scratch/new.stderr"
}
mend_annotations() { # draw's line also names the blocks skipped and the annotations shown and not
    case "$command" in draw-*) ;; *) return 1 ;; esac
    local stderr=$scratch/new.stderr
    cp "$stderr" "$stderr.full"
    grep -q '^kivhost: drew tree .* as kivhost normalize reads it[^;]*; ' "$stderr" || return 1
    sed -i 's/^\(kivhost: drew tree .* as kivhost normalize reads it[^;]*\); .*$/\1/' "$stderr"
}
expected_axis() { # a tree whose root has a height (BEAST's) gets a time axis for its scale bar
    case "$command" in draw-*) ;; *) return 1 ;; esac
    grep -q "shown: time before the latest leaf, from the nodes' heights" "$scratch/new.stderr.full"
}
expected_read() { # files that the old reader failed: a last line without a break, "#NEXUS " or a BOM
    local file=$1
    [ "$(cat "$scratch/old.status")" = 1 ] && [ "$(cat "$scratch/new.status")" = 0 ] || return 1
    [ -n "$(tail -c 1 "$file")" ] || head -c 3 "$file" | grep -q $'^\xef\xbb\xbf' ||
        head -n 1 "$file" | grep -qi '^#NEXUS[[:blank:]]'
}

differences=0
expected=0
hints=0
unhinted=0
annotated=0
compared=0
for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    for command in dump show check convert via-model draw-svg draw-png draw-pdf; do
        run "$old" "$file" old "$command"
        run "$new" "$file" new "$command"
        compared=$((compared + 1))
        same && continue
        why=
        if mend_hint "$file" && same; then
            hints=$((hints + 1))
            continue
        elif mend_unhint "$file" && same; then
            unhinted=$((unhinted + 1))
            continue
        elif mend_annotations && same; then
            annotated=$((annotated + 1))
            continue
        elif expected_readback; then
            why="convert's read-back check"
        elif expected_c1; then
            why="C1 controls spelled out by show"
        elif expected_drawn; then
            why="drawn as normalize reads it"
        elif expected_read "$file"; then
            why="read by the mended reader"
        elif expected_axis; then
            why="a time axis from the nodes' heights"
        fi
        if [ -n "$why" ]; then
            expected=$((expected + 1))
            echo "expected: $command $file: $why: $(head -c 200 "$scratch/new.stderr" | tr '\n' ' ')"
            continue
        fi
        differences=$((differences + 1))
        echo "DIFFERENT: $command $file"
        for part in status stdout stderr written; do
            [ -e "$scratch/old.$part" ] || [ -e "$scratch/new.$part" ] || continue
            if ! cmp -s "$scratch/old.$part" "$scratch/new.$part" 2>/dev/null; then
                if [ -e "$scratch/old.$part" ] && [ -e "$scratch/new.$part" ]; then
                    echo "  $part: $(cmp "$scratch/old.$part" "$scratch/new.$part" 2>&1 | head -n 1)"
                    diff <(head -c 2000 "$scratch/old.$part") <(head -c 2000 "$scratch/new.$part") |
                        head -n 8 | sed 's/^/    /' || true
                else
                    echo "  $part: written by one build only"
                fi
            fi
        done
    done
done
echo "compare-builds.sh: ${#files[@]} files, $compared runs a build: $differences different;" \
    "expected: $hints with the normalize hint added, $unhinted with it taken out," \
    "$annotated with draw's annotations named, $expected others"
[ "$differences" -eq 0 ]
