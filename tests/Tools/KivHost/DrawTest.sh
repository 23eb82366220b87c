#!/usr/bin/env bash
# kivhost draw: the pictures in each format, and the failures that leave OUT as it was.
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"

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

    # "-" is standard input and, with --format, standard output: a pipe out gets the bytes of the
    # file that -o would write, and a pipe in is drawn; a file named "-" is ./-.
    local format
    for format in svg png pdf html; do
        run draw trees/mammals.nex -o "out/mammals-file.$format"
        "$kivhost" draw trees/mammals.nex -o - --format "$format" 2>run.err | cat >run.out
        # A PDF holds the second it was made.
        if [ "$format" = pdf ]; then
            perl -0pi -e 's|/CreationDate \(D:[0-9]+Z\)||' run.out "out/mammals-file.$format"
        fi
        [ ! -s run.err ] && cmp -s run.out "out/mammals-file.$format" ||
            fail "$format, pipe out: $(head -c 300 run.err)"
        rm "out/mammals-file.$format"
    done
    cat trees/mammals.nex | "$kivhost" draw - -o out/piped.svg 2>run.err
    [ ! -s run.err ] && [ "$(svg_texts title out/piped.svg)" = "stdin — 40 leaves" ] ||
        fail "pipe in: $(svg_texts title out/piped.svg)$(head -c 300 run.err)"
    rm out/piped.svg
    run draw trees/mammals.nex -o -
    expect "standard output without --format" 1 '' 'kivhost: cannot draw /dev/stdout: unknown picture format, expected .svg, .png, .pdf or .html (or --format)
'
    cp trees/mammals.nex ./-
    run_from trees/primates.nex draw ./- -o out/dash.svg
    expect "a file named - as FILE" 0 '' ''
    [ "$(svg_texts title out/dash.svg)" = "- — 40 leaves" ] || fail "a file named -: $(svg_texts title out/dash.svg)"
    run draw trees/primates.nex -o ./- --format svg
    expect "a file named - as OUT" 0 '' ''
    cmp -s ./- <("$kivhost" draw trees/primates.nex -o - --format SVG) || fail "a file named - as OUT differs"
    rm out/dash.svg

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

# Files that the plug-in cannot read are drawn as normalize reads them, names as the file has them.
test_draw_real_world() {
    mkdir out
    make_real_world
    run draw trees/mcmc.nex -o out/first.svg
    expect "the first tree" 0 '' 'kivhost: drew tree "gen.1000" of trees/mcmc.nex (tree 1 of 2) as kivhost normalize reads it, which the plug-in cannot read; annotations not shown: rate (1 node)
'
    [ "$(svg_texts leaf out/first.svg | tr '\n' ,)" = "Homo_sapiens,Pan troglodytes,Gorilla,Pongo," ] ||
        fail "first tree: $(svg_texts leaf out/first.svg)"
    svg_texts inner out/first.svg | grep -qx 0.95 || fail "first tree: no support value"
    for choice in 2 gen.2000; do
        run draw trees/mcmc.nex --tree "$choice" -o out/second.html
        expect "--tree $choice" 0 '' 'kivhost: drew tree "gen.2000" of trees/mcmc.nex (tree 2 of 2) as kivhost normalize reads it
'
    done
    grep -q '<title>mcmc.nex — 4 leaves</title>' out/second.html || fail "page: no title"
    run draw trees/mcmc.nex --tree 3 -o out/third.png
    expect "no tree 3" 1 '' 'kivhost: trees/mcmc.nex: no tree 3 (2 trees in the file)
'
    # A record that the tree model refuses (a leaf 3 missing from the table) is read again.
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t2 Beta;\n\tTREE t = (1,2,3);\nEND;\n' \
        >trees/mismatch.nex
    run draw trees/mismatch.nex -o out/mismatch.svg
    expect "the model refuses the record" 0 '' 'kivhost: drew tree "t" of trees/mismatch.nex (tree 1 of 1) as kivhost normalize reads it, which the plug-in cannot read
'
    [ "$(svg_texts leaf out/mismatch.svg | tr '\n' ,)" = "Alpha,Beta,3," ] ||
        fail "mismatch: $(svg_texts leaf out/mismatch.svg)"
    # A file that the plug-in reads is drawn from the plug-in's record, unless --tree asks.
    run draw trees/felids.nex --tree 1 -o out/felids.svg
    expect "--tree on the plug-in's file" 0 '' 'kivhost: drew tree "felids" of trees/felids.nex (tree 1 of 1) as kivhost normalize reads it
'
    # Inner labels too are drawn as the file has them, where the plug-in's form would change
    # them; the file is read once by each reader.
    printf '#NEXUS\nbegin trees;\n\ttree t = ((A,B)'"'"'x[1];y'"'"',C)'"'"'a b'"'"';\nend;\n' >trees/inner.nex
    run draw trees/inner.nex -o out/inner.svg
    expect "inner labels" 0 '' 'kivhost: drew tree "t" of trees/inner.nex (tree 1 of 1) as kivhost normalize reads it, which the plug-in cannot read
'
    [ "$(svg_texts inner out/inner.svg | sort | tr '\n' ,)" = "a b,x[1];y," ] ||
        fail "inner labels: $(svg_texts inner out/inner.svg)"
    if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -e trace=openat \
            -o trace.txt "$kivhost" draw trees/inner.nex -o out/inner.svg >/dev/null 2>&1 </dev/null
        [ "$(grep -c '"trees/inner.nex"' trace.txt)" = 2 ] ||
            fail "inner labels: the file is opened $(grep -c '"trees/inner.nex"' trace.txt) times"
    fi
    expect_files "real-world files" out first.svg second.html mismatch.svg felids.svg inner.svg
}

# An input that can be read only once (a pipe, a FIFO) is kept in a private temporary file in
# $TMPDIR for both readers: a file that the plug-in cannot read is drawn as by its name, and the
# copy is gone afterwards, whether the draw succeeded, failed or was ended by a signal.
test_draw_spooled() {
    mkdir out spool
    make_real_world
    local line='as kivhost normalize reads it, which the plug-in cannot read; annotations not shown: rate (1 node)'
    run draw trees/mcmc.nex -o out/named.svg
    expect "by name" 0 '' "kivhost: drew tree \"gen.1000\" of trees/mcmc.nex (tree 1 of 2) $line
"
    TMPDIR=$PWD/spool run_from trees/mcmc.nex draw - -o out/piped.svg
    expect "pipe" 0 '' "kivhost: drew tree \"gen.1000\" of /dev/stdin (tree 1 of 2) $line
"
    cmp -s <(sed 's/mcmc\.nex — /stdin — /' out/named.svg) out/piped.svg || fail "pipe: drawn otherwise than by name"
    mkfifo fifo
    cat trees/mcmc.nex >fifo &
    # A second reader of the FIFO itself would wait for a writer that never comes.
    TMPDIR=$PWD/spool timeout 20 "$kivhost" draw fifo -o out/fifo.svg >run.out 2>run.err </dev/null
    status=$?
    wait
    expect "FIFO" 0 '' "kivhost: drew tree \"gen.1000\" of fifo (tree 1 of 2) $line
"
    cmp -s <(sed 's/mcmc\.nex — /fifo — /' out/named.svg) out/fifo.svg || fail "FIFO: drawn otherwise than by name"
    expect_files "spooled draws" spool

    printf '#NEXUS\nbegin trees;\n\ttree t = ((A,B),C;\nend;\n' >trees/broken.nex
    run draw trees/broken.nex -o out/broken.svg
    local broken
    broken=$(sed 's|trees/broken\.nex|/dev/stdin|' run.err)
    TMPDIR=$PWD/spool run_from trees/broken.nex draw - -o out/broken.svg
    [ "$status" = 1 ] && [ "$(cat run.err)" = "$broken" ] ||
        fail "failed pipe: status $status, $(head -c 300 run.err), expected $broken"
    TMPDIR=$PWD/missing run_from trees/mcmc.nex draw - -o out/broken.svg
    expect "no folder for the copy" 1 '' "kivhost: cannot keep /dev/stdin in $PWD/missing to read it: No such file or directory
"
    # Standard input open for writing only cannot be read.
    TMPDIR=$PWD/spool "$kivhost" draw - -o out/broken.svg >run.out 2>run.err 0>/dev/null
    status=$?
    expect "unreadable input" 1 '' 'kivhost: cannot read /dev/stdin: Bad file descriptor
'
    # A file size limit below the input's size fails the copy as a full disk would.
    (
        ulimit -f 1
        TMPDIR=$PWD/spool run_from trees/mammals.nex draw - -o out/broken.svg
        expect "copy too large" 1 '' "kivhost: cannot keep /dev/stdin in $PWD/spool to read it: File too large
"
        exit "$failures"
    ) || failures=$((failures + $?))
    expect_files "failed spooled draws" spool
    expect_files "failed draws" out named.svg piped.svg fifo.svg

    # Ended by a signal while the input is still coming, kivhost leaves no copy behind.
    mkfifo slow
    exec 3<>slow
    printf '#NEXUS\n' >&3
    TMPDIR=$PWD/spool "$kivhost" draw slow -o out/slow.svg >run.out 2>run.err &
    local pid=$! waited
    for waited in $(seq 100); do
        [ -n "$(ls -A spool)" ] && break
        sleep 0.05
    done
    [ -n "$(ls -A spool)" ] || fail "signal: no copy made"
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    exec 3>&-
    [ "$status" = 143 ] || fail "signal: exit status $status"
    expect_files "after a signal" spool
}

# What a file says of each node: labels of a key's values, colours by a trait with a legend, bars
# of a range, a time axis, and one line of what was shown and left out.
test_draw_annotations() {
    mkdir out
    cat >trees/beast.nex <<'END'
#NEXUS
begin trees;
	translate
		1 'EBOV|G3686|2014-10-23',
		2 'EBOV|G3687|2014-08-04',
		3 'EBOV|KX|2014-10-05',
		4 'EBOV|Z|2014-06-17';
	tree TREE1 = [&R] (((1[&location="Sierra Leone",height=0]:0.25,2[&location=Guinea,height=0.22]:0.03)[&posterior=0.987654,location=Guinea,height=0.25,height_95%_HPD={0.2,0.3}]:0.1,3[&location=Guinea,height=0.05]:0.3)[&posterior=1,location=Guinea,height=0.35,height_95%_HPD={0.3,0.45}]:0.05,4[&location=Liberia,height=0.35]:0.05)[&posterior=1,height=0.4,height_95%_HPD={0.4,0.5},x="<script>alert(1)</script>"];
end;
begin figtree;
	set appearance.branchLineWidth=1.0;
end;
END
    run draw trees/beast.nex -o out/beast.svg --node-labels posterior --percent \
        --colour-by location --node-bars height_95%_HPD --dates-from-names
    expect "annotations shown" 0 '' 'kivhost: drew tree "TREE1" of trees/beast.nex (tree 1 of 1) as kivhost normalize reads it, as the host'"'"'s model keeps no annotations; blocks skipped: FIGTREE; shown: calendar time from the dates in 4 of 4 leaves'"'"' names, posterior as node labels, location as colours of 3 values, height_95%_HPD as bars at 3 nodes; annotations not shown: height (7 nodes), x (1 node)
'
    [ "$(svg_texts inner out/beast.svg | sort | tr '\n' ,)" = "100%,100%,98.8%," ] ||
        fail "node labels: $(svg_texts inner out/beast.svg | tr '\n' ,)"
    [ "$(svg_texts legend out/beast.svg | tr '\n' ,)" = "location,Guinea,Liberia,Sierra Leone," ] ||
        fail "legend: $(svg_texts legend out/beast.svg | tr '\n' ,)"
    [ "$(svg_texts axis out/beast.svg | tr '\n' ,)" = "2014-06,2014-07,2014-08,2014-09,2014-10," ] ||
        fail "time axis: $(svg_texts axis out/beast.svg | tr '\n' ,)"
    [ -z "$(svg_texts scale out/beast.svg)" ] || fail "time axis: a scale bar too"
    # Three bars and three swatches.
    [ "$(grep -c '^<rect x=' out/beast.svg)" = 6 ] || fail "bars: $(grep -c '^<rect x=' out/beast.svg) boxes"

    # A hostile value stays text.
    run draw trees/beast.nex -o out/hostile.svg --node-labels x
    expect "hostile value" 0 '' 'kivhost: drew tree "TREE1" of trees/beast.nex (tree 1 of 1) as kivhost normalize reads it, as the host'"'"'s model keeps no annotations; blocks skipped: FIGTREE; shown: time before the latest leaf, from the nodes'"'"' heights, x as node labels; annotations not shown: height (7 nodes), height_95%_HPD (3 nodes), location (6 nodes), posterior (3 nodes)
'
    [ "$(svg_texts inner out/hostile.svg)" = '&lt;script&gt;alert(1)&lt;/script&gt;' ] ||
        fail "hostile value: $(svg_texts inner out/hostile.svg)"
    if command -v xmllint >/dev/null; then
        xmllint --noout out/hostile.svg 2>xmllint.err || fail "hostile value: not XML: $(head -c 300 xmllint.err)"
    fi

    # A file that the plug-in reads keeps its road unless annotations are asked for; what the
    # options could not draw is said.
    run draw trees/mammals.nex -o out/mammals.svg --dates-from-names
    expect "no dates" 0 '' 'kivhost: drew trees/mammals.nex: no dates at the ends of the leaves'"'"' names
'
    run draw trees/mammals.nex -o out/latest.svg --latest-date 2020-02
    expect "a date given" 0 '' 'kivhost: drew trees/mammals.nex: shown: calendar time, the latest leaf on 2020-02-01
'
    [ -n "$(svg_texts axis out/latest.svg)" ] || fail "a date given: no axis"

    run draw trees/beast.nex -o out/none.svg --colour-by host
    expect "a key that no node has" 1 '' 'kivhost: no node of tree "TREE1" of trees/beast.nex (tree 1 of 1) has the annotation host (it has: height, height_95%_HPD, location, posterior, x)
'
    run draw trees/mammals.nex -o out/none.svg --latest-date 2014-13-01
    expect "a date that is none" 1 '' 'kivhost: --latest-date: expected a date such as 2014-10-23, 2014-10, 2014 or 2014.81, found "2014-13-01"
'
    run draw trees/beast.nex -o out/x.svg --node-labels posterior --percent --as-written
    expect_error "--percent and --as-written" 2 "kivhost: "
    expect_files "annotations" out beast.svg hostile.svg mammals.svg latest.svg
}

test_draw_failures() {
    make_no_trees
    mkdir saved
    printf 'the user'"'"'s picture\n' >saved/kept.png
    cp saved/kept.png kept-copy

    run draw trees/mammals.nex -o saved/tree.jpg
    expect "unknown extension" 1 '' 'kivhost: cannot draw saved/tree.jpg: unknown picture format, expected .svg, .png, .pdf or .html (or --format)
'
    run draw trees/no-trees.nex -o saved/kept.png
    expect "no TREES block" 1 '' "$no_trees_report"
    # The plug-in reads the file, the tree model refuses its record, normalize's reader refuses it.
    printf '#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t2 Beta;\n\tTREE t = (1,2));\nEND;\n' \
        >trees/unbalanced.nex
    run draw trees/unbalanced.nex -o saved/kept.png
    expect "tree model refuses" 1 '' 'kivhost: trees/unbalanced.nex: Error in setting up tree from Newick string!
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
        for format in svg png pdf html; do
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

run_case "$@"
