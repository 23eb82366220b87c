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
    # A name cut short in a report loses a character of several bytes whole, not part of it.
    printf '#NEXUS\nBEGIN %s\xc3\xa9;\nEND;\n' "$(printf 'a%.0s' {1..39})" >trees/long-block.nex
    run normalize trees/long-block.nex saved/kept.nex
    expect "a cut name" 1 '' "kivhost: trees/long-block.nex: no TREES block with a tree (1 block read: $(printf 'A%.0s' {1..39})...)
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

run_case "$@"
