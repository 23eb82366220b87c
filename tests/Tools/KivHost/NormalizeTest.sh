#!/usr/bin/env bash
# kivhost normalize: files as tree programs write them, names that change to fit the plug-in's
# form, the errors, and the corpus of real files.
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"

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
    expect "first tree" 0 '' "kivhost: kept tree \"gen.1000\" of trees/mcmc.nex (tree 1 of 2); annotations dropped: rate; --support KEY keeps one as inner labels; $mcmc_changed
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
    # A name cut short in a report is cut after 40 characters, one of several bytes counted once.
    printf '#NEXUS\nBEGIN %s\xc3\xa9x;\nEND;\n' "$(printf 'a%.0s' {1..39})" >trees/long-block.nex
    run normalize trees/long-block.nex saved/kept.nex
    expect "a cut name" 1 '' "kivhost: trees/long-block.nex: no TREES block with a tree (1 block read: $(printf 'A%.0s' {1..39})$(printf '\xc3\xa9')…)
"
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

    # The plug-in cannot read the real-world file: dump, show and convert give its report, and
    # read the file once, as only draw goes on to kivhost's own reader.
    local traced=0
    command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null && traced=1
    for command in "dump trees/mcmc.nex" "show trees/mcmc.nex" "convert trees/mcmc.nex out.nex"; do
        # shellcheck disable=SC2086 # the words of the command
        run $command
        expect "$command" 1 '' 'Failed to import trees/mcmc.nex: Failed to find a TREES block in the file.
'
        [ "$traced" = 1 ] || continue
        # shellcheck disable=SC2086
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
            strace -f -e trace=openat -o trace.txt "$kivhost" $command >/dev/null 2>&1 </dev/null
        [ "$(grep -c '"trees/mcmc.nex"' trace.txt)" = 1 ] ||
            fail "$command: the file is opened $(grep -c '"trees/mcmc.nex"' trace.txt) times"
    done
    [ "$traced" = 1 ] || echo "skipped: how often the file is opened, which needs strace" >&2
    run dump trees/leaf.nex
    expect "a bare leaf" 1 '' 'Failed to import trees/leaf.nex: The TREES block is not closed by an END line.
'
}

# Logs cut short and files damaged after the chosen tree keep their trees; --strict fails.
test_normalize_damaged() {
    local log='#NEXUS
begin trees;
   translate 1 Aa, 2 Bb, 3 Cc;
   tree STATE_0 = [&U] (1:0.1,(2:0.2,3:0.3):0.4);
   tree STATE_1000 = [&U] (2:0.1,(1:0.2,3:0.3):0.4);
'
    printf '%s' "$log" >trees/between.trees
    printf '%s   tree STATE_2000 = [&U] (3:0.1,(1:' "$log" >trees/inside.trees
    printf '%s   tree STATE_2000 (1,2,3);\nend;\n' "$log" >trees/broken.trees
    local cut='the file ends inside the TREES block begun at 2:1'
    run normalize --tree 2 trees/between.trees out.nex
    expect "cut between trees" 0 '' "kivhost: kept tree \"STATE_1000\" of trees/between.trees (tree 2 of 2 complete; $cut)
"
    run dump out.nex
    expect "cut between trees, dumped" 0 '(1:0.1,(2:0.2,3:0.3):0.4);
1	Bb
2	Aa
3	Cc
' ''
    run normalize trees/inside.trees out.nex
    expect "cut inside a tree" 0 '' "kivhost: kept tree \"STATE_0\" of trees/inside.trees (tree 1 of 2 complete; $cut)
"
    run normalize --tree 3 trees/inside.trees out.nex
    expect "the tree that is cut" 1 '' 'kivhost: trees/inside.trees:6:37: expected a branch length after ":", found the end of the file
'
    run normalize --tree 4 trees/between.trees out.nex
    expect "a tree beyond the cut" 1 '' "kivhost: trees/between.trees: no tree 4 (2 trees complete; $cut)
"
    run normalize trees/broken.trees out.nex
    expect "damage after the tree" 0 '' 'kivhost: kept tree "STATE_0" of trees/broken.trees (tree 1 of 2 counted before the fault at 6:20: expected "=" after the tree name, found "(")
'
    printf 'the user'"'"'s file\n' >kept.nex
    cp kept.nex kept-copy
    for file in between broken; do
        run normalize --strict trees/$file.trees kept.nex
        expect_error "--strict, $file" 1 "kivhost: trees/$file.trees: tree 1 of 2 "
        cmp -s kept-copy kept.nex || fail "--strict, $file: OUT changed"
    done

    # Two files joined with cat give all their trees, each with its own table.
    printf '#NEXUS\nbegin taxa; taxlabels X Y Z; end;\nbegin trees; tree last = (3,(1,2)); end;\n' >trees/other.nex
    cat trees/between.trees >trees/joined.nex
    printf 'end;\n' >>trees/joined.nex
    cat trees/other.nex >>trees/joined.nex
    run normalize --tree 3 trees/joined.nex out.nex
    expect "joined files" 0 '' 'kivhost: kept tree "last" of trees/joined.nex (tree 3 of 3); text outside the blocks skipped at 7:1
'
    run dump out.nex
    expect "joined files, dumped" 0 '(1,(2,3));
1	Z
2	X
3	Y
' ''
}

# OUT that is IN, by any name, is refused by normalize and draw; convert writes the same tree.
test_normalize_same_file() {
    make_real_world
    cp trees/mcmc.nex in.nex
    cp in.nex in-copy
    ln -s in.nex link.nex
    ln in.nex hard.nex
    for out in in.nex ./in.nex link.nex hard.nex; do
        run normalize in.nex "$out"
        expect "normalize over IN as $out" 1 '' "kivhost: $out is in.nex itself; normalize writes nothing over the file that it reads
"
    done
    cp in.nex in.svg
    run draw in.svg -o in.svg
    expect "draw over IN" 1 '' 'kivhost: in.svg is in.svg itself; draw writes nothing over the file that it reads
'
    cmp -s in-copy in.nex || fail "same file: IN changed"
    cp trees/primates.nex primates.nex
    run convert primates.nex primates.nex
    [ "$status" = 0 ] || fail "convert over IN: $(cat run.err)"
}

# Reports stay one short line: long names cut, bytes that are not UTF-8 spelled out, numbers as
# asked for.
test_normalize_standard_streams() {
    # "-" is standard input and, as OUT, standard output: a pipe in and a pipe out, the file that
    # OUT would get; a file named "-" is ./-; the two streams on one file are refused.
    make_real_world
    run normalize trees/mcmc.nex expected.nex
    cat trees/mcmc.nex | "$kivhost" normalize - - 2>run.err | cat >run.out
    cmp -s run.out expected.nex && [ "$(cat run.err)" = "kivhost: kept tree \"gen.1000\" of /dev/stdin (tree 1 of 2); annotations dropped: rate; --support KEY keeps one as inner labels; $mcmc_changed" ] ||
        fail "pipe in, pipe out: $(head -c 300 run.err)"
    cp trees/mcmc.nex ./-
    run normalize ./- from-dash.nex
    cmp -s from-dash.nex expected.nex || fail "a file named - as IN: $(cat run.err)"
    run normalize trees/mcmc.nex ./-
    cmp -s ./- expected.nex || fail "a file named - as OUT: $(cat run.err)"
    cp trees/mcmc.nex in.nex
    "$kivhost" normalize - - <in.nex >>in.nex 2>run.err
    status=$?
    : >run.out
    expect "both streams on IN" 1 '' 'kivhost: /dev/stdout is /dev/stdin itself; normalize writes nothing over the file that it reads
'
    cmp -s in.nex trees/mcmc.nex || fail "both streams on IN: IN changed"
}

test_normalize_reports() {
    make_real_world
    local long
    long=$(printf 'n%.0s' {1..100})
    printf '#NEXUS\nbegin trees; tree %s = (a,b); tree b\xff = (a,b); end;\n' "$long" >trees/names.nex
    run normalize trees/names.nex out.nex
    expect "a long tree name" 0 '' "kivhost: kept tree \"$(printf 'n%.0s' {1..80})…\" of trees/names.nex (tree 1 of 2)
"
    run normalize --tree 2 trees/names.nex out.nex
    expect "a name that is not UTF-8" 0 '' 'kivhost: kept tree "b\xff" of trees/names.nex (tree 2 of 2)
'
    run normalize --tree 99999999999999999999 trees/mcmc.nex out.nex
    expect "a number beyond any count" 1 '' 'kivhost: trees/mcmc.nex: no tree 99999999999999999999 (2 trees in the file)
'
    printf '#NEXUS\nbegin trees; tree t = (a,b)\nend;\n' >trees/nosemi.nex
    run normalize trees/nosemi.nex out.nex
    expect "a tree without its semicolon" 1 '' 'kivhost: trees/nosemi.nex:3:1: expected ";" after the tree (the tree statement has no ";" of its own), found "end"
'
}

# Support carried as annotations: dropped and named, or kept as inner labels with --support.
test_normalize_support() {
    cat >trees/run.con.tre <<'EOF'
#NEXUS
begin taxa;
	dimensions ntax=3;
	taxlabels
		Aa
		Bb
		Cc
		;
end;
begin trees;
	translate
		1	Aa,
		2	Bb,
		3	Cc
		;
   tree con_50_majrule = [&U] (1[&prob=1.0e+00,prob(percent)="100"]:0.1,(2[&prob=1.0e+00]:0.2,3[&prob=1.0e+00]:0.3)[&prob=9.6e-01,prob(percent)="96"]:0.4[&length_mean=0.4]);
end;
EOF
    cat >trees/mcc.tree <<'EOF'
#NEXUS
Begin trees;
	Translate
		1 Aa,
		2 Bb,
		3 Cc
;
tree TREE1 = [&R] (1[&height=0.0,posterior=1.0]:0.5,(2[&height=0.0]:0.2,3[&height=0.0]:0.2)[&height=0.3,posterior=0.87,rate=1.1]:0.2)[&height=0.5,posterior=1.0];
End;
EOF
    run normalize trees/run.con.tre out.nex
    expect "annotations dropped" 0 '' 'kivhost: kept tree "con_50_majrule" of trees/run.con.tre (tree 1 of 1); annotations dropped: length_mean, prob, prob(percent); --support KEY keeps one as inner labels
'
    run normalize --support prob trees/run.con.tre out.nex
    expect "--support prob" 0 '' 'kivhost: kept tree "con_50_majrule" of trees/run.con.tre (tree 1 of 1); support values are the labels of 1 inner node; annotations dropped: length_mean, prob, prob(percent)
'
    run dump out.nex
    expect "--support prob, dumped" 0 '(1:0.1,(2:0.2,3:0.3)9.6e-01:0.4);
1	Aa
2	Bb
3	Cc
' ''
    run normalize --support posterior trees/mcc.tree out.nex
    expect "--support posterior" 0 '' 'kivhost: kept tree "TREE1" of trees/mcc.tree (tree 1 of 1); support values are the labels of 2 inner nodes; annotations dropped: height, posterior, rate
'
    run show out.nex
    [ "$status" = 0 ] && [ ! -s run.err ] || fail "--support posterior: show of OUT: $(cat run.err)"
    run dump out.nex
    expect "--support posterior, dumped" 0 '(1:0.5,(2:0.2,3:0.2)0.87:0.2)1.0;
1	Aa
2	Bb
3	Cc
' ''
    run normalize --support prob trees/mcc.tree out.nex
    expect "--support of no node" 0 '' 'kivhost: kept tree "TREE1" of trees/mcc.tree (tree 1 of 1); annotations dropped: height, posterior, rate; no inner node carries "prob"
'
}

# --support counts a node once however often it carries the key, and a leaf's value of the key
# is named among the dropped annotations.
test_normalize_support_once() {
    cat >trees/repeat.tre <<'EOF'
#NEXUS
begin trees;
tree t = ((A[&p=0.5]:1,B:1)x[&p=0.9]:1[&p=0.8],(C,D)[&p=0.7,p=0.7],E)[&p=1];
end;
EOF
    run normalize --support p trees/repeat.tre out.nex
    expect "a key again on a node" 0 '' 'kivhost: kept tree "t" of trees/repeat.tre (tree 1 of 1); support values are the labels of 3 inner nodes (1 written labels replaced); annotations dropped: p
'
    run dump out.nex
    expect "a key again on a node, dumped" 0 '((1:1,2:1)0.8:1,(3,4)0.7,5)1;
1	A
2	B
3	C
4	D
5	E
' ''
    run normalize trees/repeat.tre out.nex
    expect "without --support" 0 '' 'kivhost: kept tree "t" of trees/repeat.tre (tree 1 of 1); annotations dropped: p; --support KEY keeps one as inner labels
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

# Where the reader cannot be sure of a tree's text or of a leaf's name, it says so, and --strict
# fails, writing nothing. Each case: the file, the tree chosen, the report's "tree I of N" and its
# clause, and the leaves written in their order.
test_normalize_doubts() {
    local second='#NEXUS
begin taxa; taxlabels Mus Rattus Cavia; end;
begin trees; tree two = (1,(2,3)); end;
'
    printf '#NEXUS\nbegin taxa; taxlabels Homo Pan Gorilla; end;\nbegin trees; tree one = (1,(2,3)); tree cut = ((1,%s' "$second" >trees/cutjoin.trees
    printf '#NEXUS\nbegin taxa; taxlabels Homo Pan Gorilla; end;\nbegin trees; tree one = (1,(2,3));\nend%s' "$second" >trees/endjoin.trees
    printf '#NEXUS\nbegin trees;\n translate 1 Aa, 2 Bb, 3 Cc;\n tree gen.1000 = (1,(2,3));\n tree gen.2000 = (2,(1,3))\n tree gen.3000 = (3,(1,2));\nend;\n' >trees/nosemi.trees
    printf '#NEXUS\nbegin trees;\n translate 1 Aa, 2 Bb, 3 Cc;\n tree gen.1000 = (1,(2,3));\n tree gen.2000 = (2[&rate=0.%s' "$second" >trees/commentjoin.trees
    printf '#NEXUS\nbegin taxa; taxlabels Aa AA b; end;\nbegin trees; tree t = (Aa,(AA,B)); end;\n' >trees/case.nex
    printf '#NEXUS\nbegin taxa; taxlabels Homo Pan; end;\nbegin trees; translate 1 homo, 2 Homo, 3 pan; tree t = (1,(2,3)); end;\n' >trees/translate-case.nex
    printf '#NEXUS\nbegin taxa; taxlabels 3 1 2; end;\nbegin trees; tree t = ((1,2),3); end;\n' >trees/numbers.nex
    printf '#NEXUS\nbegin trees;\n link taxa = Untitled_Block_of_Taxa;\n translate 1 Aa, 2 Bb;\n tree t = (1,2);\nend;\n' >trees/link.nex
    local cases=(
        "cutjoin.trees|3|two|tree 3 of 3|tree 2 is cut short: it runs on into \"begin taxa\" at 4:1|Mus Rattus Cavia"
        "endjoin.trees|2|two|tree 2 of 2|the command \"end#NEXUS\" of the TREES block is cut short: it runs on into \"begin taxa\" at 5:1|Mus Rattus Cavia"
        "nosemi.trees|3|gen.3000|tree 3 of 3|tree 2 has no \";\": it runs on into \"tree gen.3000\" at 6:2|Cc Aa Bb"
        "nosemi.trees|gen.3000|gen.3000|tree 3 of 3|tree 2 has no \";\": it runs on into \"tree gen.3000\" at 6:2|Cc Aa Bb"
        "commentjoin.trees|3|two|tree 3 of 3|the comment begun at 5:20 is cut short: it runs on into \"#NEXUS\" at 5:29; tree 2 is cut short: it runs on into \"begin taxa\" at 6:1|Mus Rattus Cavia"
        "case.nex||t|tree 1 of 1|TAXLABELS \"Aa\" and \"AA\" differ only in letter case: a name is matched to the label of its own spelling, to neither in another|Aa AA b"
        "translate-case.nex||t|tree 1 of 1|TRANSLATE names \"Homo\" and \"homo\" differ only in letter case: each keeps its own, not merged into TAXLABELS \"Homo\"|homo Homo Pan"
        "numbers.nex||t|tree 1 of 1|leaf \"1\" read as the TAXLABELS label \"1\" (taxon 2), not as taxon 1 (\"3\") (and 2 more)|1 2 3"
        "link.nex||t|tree 1 of 1|LINK TAXA names \"Untitled_Block_of_Taxa\" at 3:14, a TAXA block that the file does not hold: the leaves are named by TRANSLATE alone|Aa Bb"
    )
    printf 'the user'"'"'s file\n' >kept.nex
    cp kept.nex kept-copy
    local row file tree name count clause leaves
    for row in "${cases[@]}"; do
        IFS='|' read -r file tree name count clause leaves <<<"$row"
        run normalize ${tree:+--tree "$tree"} "trees/$file" out.nex
        expect "$file $tree" 0 '' "kivhost: kept tree \"$name\" of trees/$file ($count); $clause
"
        run dump out.nex
        [ "$(tail -n +2 run.out | cut -f2 | tr '\n' ' ')" = "$leaves " ] ||
            fail "$file $tree: leaves $(tail -n +2 run.out | cut -f2 | tr '\n' ' '), expected $leaves"
        run normalize --strict ${tree:+--tree "$tree"} "trees/$file" kept.nex
        expect "$file $tree --strict" 1 '' "kivhost: trees/$file: $count; $clause; nothing written (--strict)
"
        cmp -s kept-copy kept.nex || fail "$file $tree --strict: OUT changed"
    done

    # The tree whose ";" was left off is no tree that can be chosen, but keeps its number.
    run normalize --tree 2 trees/nosemi.trees out.nex
    expect "the tree without its \";\"" 1 '' 'kivhost: trees/nosemi.trees:6:2: expected ";" after the tree (the tree statement has no ";" of its own), found "tree"
'

    # A leaf without a name is named for what it is, which a TRANSLATE entry can hold.
    printf '#NEXUS\nbegin trees; tree t = ((A:1,:2):1,B:3); end;\n' >trees/unnamed.nex
    run normalize trees/unnamed.nex out.nex
    expect "a leaf without a name" 0 '' 'kivhost: kept tree "t" of trees/unnamed.nex (tree 1 of 1); 1 leaf without a name named "unnamed_leaf_2"
'
    run dump out.nex
    expect "a leaf without a name, dumped" 0 '((1:1,2:2):1,3:3);
1	A
2	unnamed_leaf_2
3	B
' ''
    run normalize --strict trees/unnamed.nex kept.nex
    expect "a leaf without a name, --strict" 1 '' 'kivhost: trees/unnamed.nex: 1 leaf without a name would be named "unnamed_leaf_2"; nothing written (--strict)
'
    cmp -s kept-copy kept.nex || fail "a leaf without a name, --strict: OUT changed"

    # A skipped block of commands without ";" loses nothing: named, and --strict takes it.
    printf '#NEXUS\nbegin trees; tree t = (a,b); end;\nbegin vis;\n  drawtype pie\n  legend on\nEnd;\nbegin trees; tree u = (c,d); end;\n' >trees/vis.nex
    for strict in '' --strict; do
        run normalize $strict --tree 2 trees/vis.nex out.nex
        expect "commands without \";\" in a skipped block $strict" 0 '' 'kivhost: kept tree "u" of trees/vis.nex (tree 2 of 2); blocks skipped: VIS; the command "drawtype" of the VIS block has no ";": it runs on into "End" at 6:1
'
    done
}

run_case "$@"
