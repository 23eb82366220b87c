#!/usr/bin/env bash
# kivhost's help against its page, docs/kivhost.md: the page shows `kivhost --help` and, for each
# command that it lists, `kivhost COMMAND --help`, verbatim in a fenced block whose first line is
# that command line, so that what the page says of the options is what the program says. A
# command's help is shown without the lines at its end that repeat the end of `kivhost --help`
# (the examples and exit statuses that every command prints), which the page shows once. The
# front page's table has a row for each command.
# It also holds the pages' links to their files and headings, and their commands on the samples
# and on a few real files to what they print.
#   DocsTest.sh help_matches_page KIVHOST EXAMPLES ...   the check, one ctest
#   DocsTest.sh --write KIVHOST [PAGE]                   writes the help into the page's blocks
source "$(dirname "${BASH_SOURCE[0]}")/EndToEnd.sh"

# The page's blocks in order: each line "$ kivhost [COMMAND] --help", then its text up to the
# fence that closes it.
help_lines='^[$] kivhost( [a-z]+)? --help$'

# commands: the subcommands that `kivhost --help` lists, one a line.
commands() {
    "$kivhost" --help | awk '/^Subcommands:$/ { on = 1; next } on && /^$/ { exit } on { print $1 }'
}

# help_text [COMMAND]: the help as the page shows it, without its trailing blank lines.
help_text() {
    local all footer
    all=$("$kivhost" "$@" --help) || return 1
    if [ $# -gt 0 ]; then
        # What follows the list of subcommands in kivhost's own help, from its first non-blank line.
        footer=$("$kivhost" --help | awk '/^Subcommands:$/ { on = 1; next }
            on == 1 && /^$/ { on = 2; next } on == 2 && /./ { on = 3 } on == 3 { print }')
        if [ -n "$footer" ] && [ "${all%"$footer"}" != "$all" ]; then
            all=$(printf '%s' "${all%"$footer"}")
        fi
    fi
    printf '%s\n' "$all"
}

# command_of HEAD: the command that a block's first line names, empty for kivhost's own help.
command_of() {
    sed -E 's/^[$] kivhost ?//; s/ ?--help$//' <<<"$1"
}

# page_block PAGE HEAD: the lines of the block that opens with the line HEAD.
page_block() {
    awk -v head="$2" '$0 == head { on = 1; next } on && /^```/ { exit } on { print }' "$1"
}

test_help_matches_page() {
    local page=$examples/../docs/kivhost.md
    [ -f "$page" ] || { fail "no page $page"; return; }
    local heads wanted head
    heads=$(grep -E "$help_lines" "$page")
    wanted=$(printf '%s\n' '$ kivhost --help' && commands | sed 's/.*/$ kivhost & --help/')
    [ "$heads" = "$wanted" ] || fail "the page's help blocks are
$heads
where kivhost --help asks for
$wanted"
    while IFS= read -r head; do
        local args
        args=$(command_of "$head")
        # shellcheck disable=SC2086
        help_text $args >expected.txt || { fail "'$head' failed"; continue; }
        page_block "$page" "$head" >shown.txt
        diff -u --label "$head" --label "docs/kivhost.md" expected.txt shown.txt >diff.txt ||
            fail "the page differs from '$head' (DocsTest.sh --write KIVHOST writes it):
$(cat diff.txt)"
    done <<<"$wanted"

    # The front page's table has a row for each command, in the order of the help.
    local rows listed
    # shellcheck disable=SC2016
    rows=$(sed -n '/^| `kivhost`/d; s/^| `\([a-z]\{1,\}\)[ `].*/\1/p' "$examples/../README.md" |
        tr '\n' ' ')
    listed=$(commands | tr '\n' ' ')
    [ "$rows" = "$listed" ] ||
        fail "README.md's table lists '$rows' where kivhost --help lists '$listed'"
}

# anchors PAGE: the anchor of each heading of PAGE outside code blocks, as a Markdown renderer
# makes it (lower case, punctuation dropped, blanks as hyphens).
anchors() {
    awk '/^```/ { code = !code } !code && /^#+ / { sub(/^#+ /, ""); print }' "$1" |
        tr '[:upper:]' '[:lower:]' | sed -E 's/[^[:alnum:] _-]//g; s/ /-/g'
}

# Every relative link and picture of the front page and the docs pages names a file that exists,
# and a heading of it where it names one.
test_links_resolve() {
    local top=$examples/.. page link path anchor
    for page in "$top"/README.md "$top"/docs/*.md "$top"/bench/README.md; do
        while IFS= read -r link; do
            case $link in *://* | mailto:*) continue ;; esac
            path=${link%%#*}
            anchor=
            [ "$path" = "$link" ] || anchor=${link#*#}
            path=$(dirname "$page")/$path
            [ -n "${link%%#*}" ] || path=$page
            if [ ! -e "$path" ]; then
                fail "${page#"$top"/}: the link $link names no file"
            elif [ -n "$anchor" ] && ! anchors "$path" | grep -qxF -- "$anchor"; then
                fail "${page#"$top"/}: the link $link names no heading of $(basename "$path")"
            fi
        done < <(grep -oE '\]\([^) ]+\)' "$page" | sed -E 's/^\]\(//; s/\)$//')
    done
}

# The real files that the pages' examples name, as the corpus holds them.
corpus_examples=(
    "run1.t dendropy_cetaceans.mb.no-clock.mcmc.trees"
    "carnivore.tree figtree_carnivore.tree"
    "mcc.tre dendropy_primates.beast.mcct.meanh.tre"
)

# The pages' commands on the samples, and on the real files above where the corpus is at hand, run
# as shown, each in a folder holding examples/ (and README.md and docs/, which they name) and those
# files: a "$ kivhost ..." line of a console block gives the lines after it, up to the next command
# or the block's end, on its standard output and error, where a last line "..." stands for the
# rest; a "kivhost ..." line of a sh block succeeds. Commands on other files are only shown.
test_examples_work() {
    local top=$examples/.. line kind='' row file name runs='examples/'
    ln -s "$examples" examples && ln -s "$top/README.md" README.md && mkdir docs || exit 1
    for row in "${corpus_examples[@]}"; do
        read -r name file <<<"$row"
        if [ -f "${KIV_CORPUS_DIR:-/nonexistent}/nexus/$file" ]; then
            cp "$KIV_CORPUS_DIR/nexus/$file" "$name" || exit 1
            runs+="|$name"
        fi
    done
    [ "$runs" != examples/ ] || echo "the corpus is absent: only the commands on examples/ run"
    for page in "$top"/README.md "$top"/docs/*.md; do
        shown=''
        expected=''
        while IFS= read -r line; do
            case $kind:$line in
            :'```console' | :'```sh') kind=${line#'```'} ;;
            *:'```'*) try_shown "$kind" && kind='' ;;
            console:'$ kivhost '* | sh:'kivhost '*)
                try_shown "$kind"
                if [[ " $line " =~ [[:space:]]($runs) ]]; then
                    shown=${line#'$ '}
                    shown=${shown#kivhost }
                fi
                ;;
            console:'$ '*) try_shown "$kind" ;;
            console:*) [ -z "$shown" ] || expected+="$line"$'\n' ;;
            esac
        done <"$page"
    done
}

# try_shown KIND: runs the command of $page gathered in $shown (its arguments, without a comment
# after two blanks or a pipe or redirection) and holds it to $expected (console) or to success
# (sh); then forgets both.
try_shown() {
    [ -n "$shown" ] || return 0
    local args=${shown%%  #*} count where=${page#"$examples/../"}
    # What a shell would do with the output, a pipe or a file, is not the command's.
    args=${args%% [|>]*}
    args=${args%"${args##*[! ]}"}
    shown=''
    # shellcheck disable=SC2086
    "$kivhost" $args >shown.out 2>&1 </dev/null
    status=$?
    if [ "$1" = sh ]; then
        [ "$status" = 0 ] || fail "$where: 'kivhost $args' failed: $(head -c 300 shown.out)"
    else
        count=$(printf '%s' "$expected" | grep -c '')
        if [ "$(printf '%s' "$expected" | tail -n 1)" = ... ]; then
            count=$((count - 1))
            head -n "$count" shown.out >shown.cut && mv shown.cut shown.out
        fi
        printf '%s' "$expected" | head -n "$count" |
            diff -u --label shown --label run - shown.out >diff.txt ||
            fail "$where: 'kivhost $args' prints otherwise:
$(cat diff.txt)"
    fi
    expected=''
}

# Replaces the text of each help block of PAGE with the help that it names.
write_page() {
    kivhost=$1
    local page=${2:-$(dirname "${BASH_SOURCE[0]}")/../../../docs/kivhost.md}
    local head args
    texts=$(mktemp -d) || exit 1
    trap 'rm -rf "$texts"' EXIT
    while IFS= read -r head; do
        args=$(command_of "$head")
        # shellcheck disable=SC2086
        help_text $args >"$texts/${args:-kivhost}" || exit 1
    done < <(grep -E "$help_lines" "$page")
    awk -v dir="$texts" -v pattern="$help_lines" '
        skip && /^```/ { skip = 0 }
        skip { next }
        { print }
        $0 ~ pattern {
            name = $0; sub(/^\$ kivhost /, "", name); sub(/ ?--help$/, "", name)
            file = dir "/" (name == "" ? "kivhost" : name)
            while ((getline line < file) > 0) print line
            close(file); skip = 1
        }' "$page" >"$texts/page.md" && cat "$texts/page.md" >"$page"
}

if [ "${1:-}" = --write ]; then
    shift
    write_page "$@"
else
    run_case "$@"
fi
