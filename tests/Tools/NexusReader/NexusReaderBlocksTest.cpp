// kivhost's reader over whole files: how TAXA and TREES blocks name the leaves of trees in later
// blocks, which tree a choice finds, and counts at the ends of their ranges.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/ReaderFixtures.h"

namespace
{

using KivTest::ChoiceCase;
using KivTest::ExpectChosen;
using KivTest::kBufferSizes;
using KivTest::Newick;
using KivTest::ReadFailure;
using KivTest::ReadTree;
using NexusReader::NexusTree;
using NexusReader::TreeChoice;

// A TREES block of `commands`.
std::string TreesBlock(const std::string& commands)
{
    // The newlines put the commands on a line of their own, so their first character is at column
    // 1 and END starts the line after them; the places that the error and damage cases expect rest
    // on this layout. The text has no "#NEXUS" line, so blocks can be joined one after another
    // behind a single header.
    return "BEGIN TREES;\n" + commands + "\nEND;\n";
}

// "#NEXUS", then a TREES block of `commands`.
std::string Trees(const std::string& commands)
{
    return "#NEXUS\n" + TreesBlock(commands);
}

// One file and the tree it must give. The default choice takes the first tree of the file, so a
// case with two trees checks only the earlier one.
struct LeafCase
{
    const char* name;
    // A std::string, since most of these texts are joined by Trees() and TreesBlock() when the
    // table is set up; a pointer into such a temporary would dangle once the row was built.
    std::string text;
    // The tree written back with the leaves' final names. Many trees list their leaves out of
    // order, as in (2,1) giving "(Q,P)", so that names handed out by position and not by number
    // would show.
    const char* newick;
};

// A TRANSLATE label is tried first, then a taxon number, and any other leaf stays as written. With
// taxa P Q R and "TRANSLATE 1 a, x b", the leaves (1,2,x,3,R) give a from the table, Q as taxon 2,
// b from the table, R as taxon 3, and R as the word it is. Labels are matched as text, so 01 and 1
// differ in a TRANSLATE, while the taxon number 03 means 3. Numbers that no table holds, such as 0
// and 4 beside 1..3, stay as written only because those files have no taxa; kErrorCases has the
// same leaves under a TAXA block, where they fail.
const LeafCase kLeafCases[] = {
    {"TRANSLATE labels that are words", Trees("TRANSLATE a Alpha, b Beta; TREE t = (b,a);"),
     "(Beta,Alpha)"},
    {"a leaf missing from a table of words is kept as written",
     Trees("TRANSLATE a Alpha, b Beta; TREE t = (b,c,1);"), "(Beta,c,1)"},
    {"quoted labels and leaves", Trees("TRANSLATE 'x y' Alpha, 'b' Beta; TREE t = ('x y',b);"),
     "(Alpha,Beta)"},
    {"a label given twice in a table of words keeps the last name",
     Trees("TRANSLATE x a, y b, x c; TREE t = (x,y);"), "(c,b)"},
    {"numbers that are not 1..N", Trees("TRANSLATE 10 a, 20 b; TREE t = (20,10,1,2);"),
     "(b,a,1,2)"},
    {"a number with a leading zero is a word", Trees("TRANSLATE 01 a, 2 b; TREE t = (01,1,2);"),
     "(a,1,b)"},
    {"a word among numbers", Trees("TRANSLATE 1 a, x b; TREE t = (x,1,2);"), "(b,a,2)"},
    {"1..N in order, around its ends", Trees("TRANSLATE 1 a, 2 b, 3 c; TREE t = (0,1,3,4);"),
     "(0,a,c,4)"},
    {"1..N out of order, around its ends", Trees("TRANSLATE 3 c, 1 a, 2 b; TREE t = (0,2,1,3,4);"),
     "(0,b,a,c,4)"},
    {"numbers up to N with one given twice and one missing",
     Trees("TRANSLATE 1 a, 3 c, 1 b; TREE t = (1,2,3);"), "(b,2,c)"},
    {"an empty table", Trees("TRANSLATE ; TREE t = (1,a);"), "(1,a)"},
    {"a table of one number", Trees("TRANSLATE 1 a; TREE t = (1,2);"), "(a,2)"},
    {"a table of one word", Trees("TRANSLATE x a; TREE t = (x,1);"), "(a,1)"},
    {"a second TRANSLATE in a block replaces the first",
     Trees("TRANSLATE 1 a, 2 b, x y; TRANSLATE 1 z; TREE t = (1,2,x);"), "(z,2,x)"},
    {"the TAXA block names what TRANSLATE does not",
     "#NEXUS\nBEGIN TAXA; TAXLABELS P Q R; END;\n" +
         TreesBlock("TRANSLATE 1 a, x b; TREE t = (1,2,x,3,R);"),
     "(a,Q,b,R,R)"},
    {"the TAXA block under an empty TRANSLATE",
     "#NEXUS\nBEGIN TAXA; TAXLABELS P Q; END;\n" + TreesBlock("TRANSLATE; TREE t = (2,1);"),
     "(Q,P)"},
    {"an empty TAXLABELS leaves numbers as written",
     "#NEXUS\nBEGIN TAXA; TAXLABELS; END;\n" + TreesBlock("TREE t = (2,1);"), "(2,1)"},
    {"a quoted number is not a taxon number",
     "#NEXUS\nBEGIN TAXA; TAXLABELS P Q; END;\n" + TreesBlock("TREE t = ('1',2);"), "(1,Q)"},
    {"taxon numbers at the ends of the TAXA block, with leading zeros",
     "#NEXUS\nBEGIN TAXA; TAXLABELS P Q R; END;\n" + TreesBlock("TREE t = (1,03,0002);"),
     "(P,R,Q)"},
    {"taxon numbers of two digits",
     "#NEXUS\nBEGIN TAXA; TAXLABELS a b c d e f g h i j k l; END;\n" +
         TreesBlock("TREE t = (10,12,011,9);"),
     "(j,l,k,i)"},
    {"a second TAXLABELS in a TAXA block replaces the first",
     "#NEXUS\nBEGIN TAXA; TAXLABELS Alpha Beta Gamma; TAXLABELS X Y; END;\n" +
         TreesBlock("TREE t = (2,1,Gamma);"),
     "(Y,X,Gamma)"},
    {"a TAXA command holding END is passed by whole",
     "#NEXUS\nBEGIN TAXA; OPTIONS x END y; TAXLABELS P Q; END;\n" + TreesBlock("TREE t = (2,1);"),
     "(Q,P)"},
    {"LINK TAXA picks a titled block, not the last",
     "#NEXUS\nBEGIN TAXA; TITLE first; TAXLABELS A B; END;\n"
     "BEGIN TAXA; TITLE Second; TAXLABELS X Y; END;\nBEGIN TAXA; TITLE third; TAXLABELS P Q; "
     "END;\n" +
         TreesBlock("LINK TAXA = second; TREE t = (2,1);"),
     "(Y,X)"},
    {"the rest of a LINK command is passed by",
     "#NEXUS\nBEGIN TAXA; TITLE first; TAXLABELS A B; END;\n" +
         TreesBlock("LINK TAXA = first TREE u = (9); TREE t = (2,1);"),
     "(B,A)"},
    {"a LINK to another kind of block is passed by whole, command words and all",
     "#NEXUS\nBEGIN TAXA; TAXLABELS P Q; END;\n" +
         TreesBlock("LINK CHARACTERS TREE = x; TREE t = (2,1);"),
     "(Q,P)"},
    {"LINK TAXA holds for its own TREES block only",
     "#NEXUS\nBEGIN TAXA; TITLE first; TAXLABELS A B; END;\n"
     "BEGIN TAXA; TITLE second; TAXLABELS X Y; END;\n" +
         TreesBlock("LINK TAXA = first;") + TreesBlock("TREE t = (2,1);"),
     "(Y,X)"},
    {"the TAXA block's other commands are passed by",
     "#NEXUS\nBEGIN TAXA; TITLE 'a;b'; DIMENSIONS NTAX=2; TAXLABELS P Q; END;\n" +
         TreesBlock("TREE t = (2,1);"),
     "(Q,P)"},
    {"of two TAXA blocks, the later",
     "#NEXUS\nBEGIN TAXA; TAXLABELS Alpha Beta Gamma; END;\nBEGIN TAXA; TAXLABELS X Y; END;\n" +
         TreesBlock("TREE t = (2,1);"),
     "(Y,X)"},
    {"a TAXA block after the TREES block names nothing",
     Trees("TREE t = (2,1);") + "BEGIN TAXA; TAXLABELS X Y; END;\n", "(2,1)"},
    {"a TAXA block between two TREES blocks names the trees of the second",
     Trees("TREE one = (1);") + "BEGIN TAXA; TAXLABELS X Y; END;\nBEGIN TREES; TREE two = (2,1); "
                                "END;\n",
     "(1)"},
    {"a skipped block between TAXA and TREES changes nothing",
     "#NEXUS\nBEGIN TAXA; TAXLABELS P Q; END;\nBEGIN CHARACTERS; TAXLABELS X Y; MATRIX P 0 Q 1; "
     "END;\n" +
         TreesBlock("TREE t = (2,1);"),
     "(Q,P)"},
    {"commands outside the blocks, before, between and after them",
     "#NEXUS;\nOPTIONS 'a;b' [;] x;\n;END;\nBEGIN TAXA; TAXLABELS P; END;\nSET x=1;\n" +
         TreesBlock("TREE t = (1);") + "LINK x=y;\n",
     "(P)"},
    {"a quoted BEGIN begins no block",
     "#NEXUS\n'BEGIN' TAXA; TAXLABELS P;\n" + TreesBlock("TREE t = (1);"), "(1)"},
};

TEST(NexusFileReader, NamesLeavesThroughTheBlocks)
{
    for (const LeafCase& c : kLeafCases)
    {
        // The buffer size decides where the text is split between refills, so a word, a quoted
        // label or a command may be cut at a different byte in each round. The result must not
        // depend on it.
        for (std::size_t bufferSize : kBufferSizes)
        {
            // gtest adds this text to a failure reported until the scope ends. The checks inside
            // share one source line for all cases, so without it a failure would not tell which
            // case and buffer size it came from.
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            EXPECT_EQ(Newick(ReadTree(c.text, {}, bufferSize)), c.newick);
        }
    }
}

// Tables of every size around the hash's growth, of words and of numbers in and out of order:
// every label finds its own name, and leaves that are not labels are kept as written: the label
// after the last, 0, and a letter ('A' is 17 digits past '0').
TEST(NexusFileReader, FindsEveryEntryOfTablesOfEachSize)
{
    // Unscoped, so that std::to_string below takes a value as its number: a trace of kind 2 means
    // kNumbersReversed.
    enum Labels
    {
        kWords,
        kNumbersInOrder,
        kNumbersReversed
    };

    for (const Labels labels : {kWords, kNumbersInOrder, kNumbersReversed})
    {
        // Size 0 leaves `table` empty and gives "TRANSLATE;", where each leaf must come back as
        // written. The other sizes sit on and beside powers of two, and 100 is far past them.
        for (std::size_t size : {0, 1, 2, 7, 8, 9, 15, 16, 17, 100})
        {
            SCOPED_TRACE("labels of kind " + std::to_string(labels) + ", " + std::to_string(size) +
                         " entries");
            // Labels count from 1, since the loop below starts at 1, so the number tables hold
            // exactly 1..size and label(size + 1) is the first one that is missing.
            const auto label = [&](std::size_t i)
            { return labels == kWords ? "w" + std::to_string(i) : std::to_string(i); };
            std::string table;
            std::string leaves;
            std::string expected;
            for (std::size_t k = 1; k <= size; ++k)
            {
                // Reversal changes only the order of the table's entries. For size 3 the table is
                // " 3 n3, 2 n2, 1 n1" while the leaves are still 1,2,3. Each name carries its
                // label's number, so a lookup that took the entry's position for its label would
                // give n3 for leaf 1 and fail.
                const std::size_t i = labels == kNumbersReversed ? size + 1 - k : k;
                table += (k == 1 ? " " : ", ") + label(i) + " n" + std::to_string(i);
                leaves += label(k) + ",";
                expected += "n" + std::to_string(k) + ",";
            }
            // For two words this is "TRANSLATE w1 n1, w2 n2; TREE t = (w1,w2,w3,0,A);" and must
            // give "(n1,n2,w3,0,A)". The leaf A matters at sizes 17 and 100: there an entry 17
            // exists, and a lookup that took the letter for a digit would answer n17. The file has
            // no TAXA block, under which the leaf 0 would be an error.
            const std::string text =
                Trees("TRANSLATE" + table + "; TREE t = (" + leaves + label(size + 1) + ",0,A);");
            EXPECT_EQ(Newick(ReadTree(text)), "(" + expected + label(size + 1) + ",0,A)");
        }
    }
}

// Three TREES blocks: the first with a TRANSLATE of numbers, the second a smaller one of words
// and numbers, the third none; a TAXA block before them.
const std::string kBlocks = "#NEXUS\n"
                            "BEGIN TAXA; TAXLABELS P Q R; END;\n"
                            "BEGIN TREES;\n"
                            "  TRANSLATE 1 A1, 2 B1, 3 C1;\n"
                            "  TREE one = (1,2,3);\n"
                            "  TREE 'same name' = (3,2,1);\n"
                            "END;\n"
                            "BEGIN TREES;\n"
                            "  TRANSLATE 1 X2, b Y2;\n"
                            "  TREE 3 = (1,b,3,a);\n"
                            "  TREE 'same name' = (b,1);\n"
                            "END;\n"
                            "BEGIN TREES;\n"
                            "  TREE last = (1,2,3,b);\n"
                            "END;";

// Trees are numbered from 1 through the whole file, not within their block, so tree 3 is the first
// of the second block. Its leaves (1,b,3,a) give X2 and Y2 from that block's table, then R as the
// third taxon and not C1 from the first block's table, and a as written. A name that is not empty
// decides alone: {1, "last"} finds tree 5, not tree 1. In the last block b stays b, since Y2 went
// with the table before it.
const ChoiceCase kChoiceCases[] = {
    {"first tree by default", {}, true, "one", 1, 5, "(A1,B1,C1)"},
    {"second tree of the first block", {2, ""}, true, "same name", 2, 5, "(C1,B1,A1)"},
    {"the second block's smaller table alone, the TAXA block beneath it",
     {3, ""},
     true,
     "3",
     3,
     5,
     "(X2,Y2,R,a)"},
    {"the second block's other tree", {4, ""}, true, "same name", 4, 5, "(Y2,X2)"},
    {"the last block, without a table of its own", {5, ""}, true, "last", 5, 5, "(P,Q,R,b)"},
    {"by a name that is a number, not the tree of that number",
     {1, "3"},
     true,
     "3",
     3,
     5,
     "(X2,Y2,R,a)"},
    {"by a name that two blocks give: the first",
     {1, "same name"},
     true,
     "same name",
     2,
     5,
     "(C1,B1,A1)"},
    {"by the last tree's name", {1, "last"}, true, "last", 5, 5, "(P,Q,R,b)"},
    {"stopping at the chosen tree", {3, ""}, false, "3", 3, 0, "(X2,Y2,R,a)"},
};

TEST(NexusFileReader, ChoosesTreesAcrossBlocks)
{
    for (const ChoiceCase& c : kChoiceCases)
    {
        for (std::size_t bufferSize : kBufferSizes)
        {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            // The same text serves every case, so the cases differ only in the choice and in
            // whether the trees are counted. The row that stops at the chosen tree expects a count
            // of 0 where the others expect 5.
            ExpectChosen(kBlocks, c, bufferSize);
        }
    }
}

// What follows the chosen tree is skipped, only its trees counted: blocks and tables that
// would not read do not matter, and a file cut off after the tree still gives it when the
// count is not wanted.
TEST(NexusFileReader, ReadsNothingAfterTheChosenTreeButTrees)
{
    // Each part would fail if it were parsed: "(" as a taxon label, a TRANSLATE without the comma
    // between its entries, and a tree that opens three parentheses and closes none. The ";" after
    // each still ends its command, which is all that skipping needs to reach the next one.
    const std::string later = "BEGIN TAXA; TAXLABELS ( ; END;\n"
                              "BEGIN TREES; TRANSLATE 1 a 2 b; [&R] TREE two = (((; END;\n";
    const NexusTree tree = ReadTree(Trees("TREE one = (1,2);") + later);
    EXPECT_EQ(Newick(tree), "(1,2)");
    // Tree two is counted although its Newick text is broken: the count goes by TREE commands, not
    // by trees that parse.
    EXPECT_EQ(tree.count, 2u);

    const std::string cut = "#NEXUS\nBEGIN TREES; TREE one = (a,b); TREE two = (";
    // The buffer size is spelled out only because the last argument, which turns counting off,
    // comes after it. With counting off the reader has no reason to go past tree one, so it does
    // not meet the end of the file inside tree two.
    const NexusTree first = ReadTree(cut, {}, NexusReader::NexusTokenizer::kBufferSize, false);
    EXPECT_EQ(Newick(first), "(a,b)");
    // 0 means that the trees were not counted, not that the file has none.
    EXPECT_EQ(first.count, 0u);
}

// A file whose tree reads well but whose later text is faulty. Such a fault is told through the
// tree's own fields, and ReadTree still returns the tree.
struct DamageCase
{
    const char* name;
    std::string text;
    bool cut;
    const char* damage;
};

// A fault after the chosen tree costs the count, not the tree; only the end of the file inside a
// TREES block is a cut, not an end met between blocks or inside another one.
const DamageCase kDamageCases[] = {
    {"the end inside the TREES block", "#NEXUS\nBEGIN TREES; TREE t = (a);\n", true,
     "the file ends inside the TREES block begun at 2:1"},
    {"a BEGIN as the last word after the TREES block", Trees("TREE t = (a);") + "BEGIN", false,
     "5:6: expected a block name after \"BEGIN\", found the end of the file"},
    {"a block's name as the last word after the TREES block",
     Trees("TREE t = (a);") + "BEGIN TREES", false,
     "5:12: expected \";\" after the block name \"TREES\", found the end of the file"},
    {"the end inside a later block of another kind", Trees("TREE t = (a);") + "BEGIN DATA; MATRIX",
     false, "5:19: expected \";\" to end a command of the block, found the end of the file"},
};

TEST(NexusFileReader, TellsACutFromOtherDamageAfterTheTree)
{
    for (const DamageCase& c : kDamageCases)
    {
        SCOPED_TRACE(c.name);
        // Counting is on by default, so the reader goes on to the end of the file after it has
        // tree t. That is what brings it to the faults in these texts.
        const NexusTree tree = ReadTree(c.text);
        EXPECT_EQ(Newick(tree), "(a)");
        EXPECT_EQ(tree.cut, c.cut);
        EXPECT_EQ(tree.damage, c.damage);
    }
}

// The note of skipped blocks names the first eight.
TEST(NexusFileReader, NamesTheFirstEightSkippedBlocks)
{
    // The block names are in lower case here and in upper case in the expected notes, so the check
    // also covers how the reader spells a block name.
    std::string eight = "#NEXUS\n";
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        eight += "BEGIN " + std::string(name) + "; END;\n";
    const std::string nine = eight + "BEGIN i; END;\n";
    // A TREES block goes last so that the read succeeds and gives a tree to carry the notes. It
    // was read and not skipped, so its name must not appear in them. TreesBlock() is used and not
    // Trees(), because the text already starts with "#NEXUS".
    const auto notes = [](const std::string& text)
    { return ReadTree(text + TreesBlock("TREE t = (a);")).notes; };
    // Comparing whole vectors also checks that the skipped blocks share a single note. Eight names
    // fill the list without "..."; the ninth block adds only the dots.
    EXPECT_EQ(notes(eight), std::vector<std::string>{"blocks skipped: A, B, C, D, E, F, G, H"});
    EXPECT_EQ(notes(nine), std::vector<std::string>{"blocks skipped: A, B, C, D, E, F, G, H, ..."});
}

// A Newick tree with the node counts it must produce and the text it must be written back as.
struct ShapeCase
{
    const char* name;
    const char* newick;
    // Inner nodes, the root and unnamed leaves all count. "((a)x:1)y" has the three nodes y, x and
    // a, of which only a is a leaf; "()" has two, the root and one empty leaf.
    std::size_t nodes;
    std::size_t leaves;
    const char* written;
};

// An empty place between parentheses or commas is a leaf without a name, so "(,)" has two leaves.
// Words such as END and tree are plain labels inside a tree: they must neither end the block nor
// start another tree.
const ShapeCase kShapeCases[] = {
    {"one leaf", "a", 1, 1, "a"},
    {"one empty leaf with a length", ":1", 1, 1, ":1"},
    {"one leaf in parentheses", "(a)", 2, 1, "(a)"},
    {"one empty leaf in parentheses", "()", 2, 1, "()"},
    {"two leaves", "(a,b)", 3, 2, "(a,b)"},
    {"two empty leaves", "(,)", 3, 2, "(,)"},
    {"inner nodes of one child each", "((a)x:1)y", 3, 1, "((a)x:1)y"},
    {"inner labels that are command words", "((a)END,(b)tree)", 5, 2, "((a)END,(b)tree)"},
    {"a root labelled END on the line of its \")\"", "(a)END", 2, 1, "(a)END"},
    {"the root's label and length last", "((a,b),c)r:2", 5, 3, "((a,b),c)r:2"},
};

TEST(NexusFileReader, BuildsTreesOfFewNodes)
{
    for (const ShapeCase& c : kShapeCases)
    {
        SCOPED_TRACE(c.name);
        const NexusTree tree = ReadTree(Trees(std::string("TREE t = ") + c.newick + ";"));
        EXPECT_EQ(tree.nodes.size(), c.nodes);
        EXPECT_EQ(tree.leafCount, c.leaves);
        EXPECT_EQ(Newick(tree), c.written);
        // Every node but the root is the child of exactly one node, so the child counts must add
        // up to one less than the number of nodes. For "((a)x:1)y" they are 1, 1 and 0, which
        // makes 2 for 3 nodes. A node attached twice, or not at all, would break the sum.
        std::size_t childCount = 0;
        for (const auto& node : tree.nodes)
            childCount += node.childCount;
        EXPECT_EQ(childCount, c.nodes - 1);
    }
}

// Branch lengths are decimal numbers, signed, with an exponent or not; any other word fails.
TEST(NexusFileReader, TakesBranchLengthsThatAreNumbers)
{
    // Each length must come back as it was typed, so "+4" keeps its sign and "5." its bare point.
    // A reader that turned lengths into numbers and printed them again would fail here.
    const char* const numbers[] = {"0",  "12",     "-3",  "+4",    ".5",
                                   "5.", "-.5e-3", "1e5", "2E+10", "0.000"};
    // These have an exponent without digits, a second point or sign, no digit at all, or letters
    // that do not belong. '1' fails because it is quoted, although the word inside the quotes is a
    // number.
    const char* const others[] = {"e5", "1e", "1e+", "1.2.3", ".",    "-",
                                  "+",  "1x", "--1", "1e5.0", "0x10", "'1'"};
    for (const char* length : numbers)
    {
        SCOPED_TRACE(length);
        EXPECT_EQ(Newick(ReadTree(Trees(std::string("TREE t = (a:") + length + ");"))),
                  std::string("(a:") + length + ")");
    }
    for (const char* length : others)
    {
        SCOPED_TRACE(length);
        const auto error = ReadFailure(Trees(std::string("TREE t = (a:") + length + ");"));
        // ASSERT and not EXPECT: it leaves the test at once when the read did not fail, since the
        // line below would otherwise use an error that is not there.
        ASSERT_TRUE(error);
        // The message shows the word without its quotes, so '1' is expected as "1"; the other
        // words appear as typed.
        const std::string word = length[0] == '\'' ? "1" : length;
        // GetMessage() is the text without the "line:column: " that what() puts before it.
        EXPECT_EQ(error->GetMessage(),
                  "expected a branch length after \":\", found \"" + word + "\"");
    }
}

// A file and a choice that must fail, with the full text of the error.
struct ErrorCase
{
    const char* name;
    std::string text;
    TreeChoice choice;
    // Starts with "line:column: " when the fault has a place in the text, and with "no " when the
    // file as a whole lacks the tree. The test tells the two apart by that start, so a message
    // with a place must not begin with "no ".
    std::string what;
};

const std::string kTaxa = "#NEXUS\nBEGIN TAXA; TAXLABELS P Q; END;\n";

const ErrorCase kErrorCases[] = {
    // Counts of trees and blocks in the message of a file without the tree.
    {"no tree",
     "#NEXUS\nBEGIN TREES; END;",
     {},
     "no TREES block with a tree (1 block read: TREES)"},
    {"one tree, the second asked for",
     Trees("TREE t = (a);"),
     {2, ""},
     "no tree 2 (1 tree in the file)"},
    {"tree 0", Trees("TREE t = (a); TREE u = (a);"), {0, ""}, "no tree 0 (2 trees in the file)"},
    {"the tree after the last", kBlocks, {6, ""}, "no tree 6 (5 trees in the file)"},
    {"tree names are matched as written",
     kBlocks,
     {1, "Last"},
     "no tree named \"Last\" (5 trees in the file)"},
    {"eight blocks named",
     "#NEXUS\nbegin a; end; begin b; end; begin c; end; begin d; end;\n"
     "begin e; end; begin f; end; begin g; end; begin h; end;",
     {},
     "no TREES block with a tree (8 blocks read: A, B, C, D, E, F, G, H)"},
    {"nine blocks, the first eight named",
     "#NEXUS\nbegin a; end; begin b; end; begin c; end; begin d; end;\n"
     "begin e; end; begin f; end; begin g; end; begin h; end; begin i; end;",
     {},
     "no TREES block with a tree (9 blocks read: A, B, C, D, E, F, G, H, ...)"},

    // Taxon numbers past the ends of the TAXA block.
    {"taxon 0",
     kTaxa + TreesBlock("TREE t = (0,1);"),
     {},
     "4:11: expected a taxon number from 1 to 2, found \"0\""},
    {"taxon 00",
     kTaxa + TreesBlock("TREE t = (1,00);"),
     {},
     "4:13: expected a taxon number from 1 to 2, found \"00\""},
    {"taxon N+1 of two digits",
     "#NEXUS\nBEGIN TAXA; TAXLABELS a b c d e f g h i j k l; END;\n" + TreesBlock("TREE t = (13);"),
     {},
     "4:11: expected a taxon number from 1 to 12, found \"13\""},
    {"taxon N+1 with leading zeros",
     kTaxa + TreesBlock("TREE t = (003);"),
     {},
     "4:11: expected a taxon number from 1 to 2, found \"003\""},
    {"a taxon number beyond any integer",
     kTaxa + TreesBlock("TREE t = (99999999999999999999999);"),
     {},
     "4:11: expected a taxon number from 1 to 2, found \"99999999999999999999999\""},
    {"a taxon number in neither table",
     kTaxa + TreesBlock("TRANSLATE 1 a; TREE t = (1,3);"),
     {},
     "4:28: expected a taxon number from 1 to 2 or a TRANSLATE label, found \"3\""},

    // Statements that break the grammar.
    {"a word after END that is not the block's name",
     "#NEXUS\nBEGIN TAXA; TAXLABELS a;\nEND x;\n" + Trees("TREE t = (a);"),
     {},
     "3:5: expected \";\" after \"END\", found \"x\""},
    {"a star without a tree name",
     Trees("TREE * = (a);"),
     {},
     "3:8: expected a tree name after \"TREE\", found \"=\""},
    {"a subtree right after a leaf",
     Trees("TREE t = (a(b));"),
     {},
     "3:12: expected \",\" or \")\" in the tree, found \"(\""},
    {"a word after the root",
     Trees("TREE t = (a)b c;"),
     {},
     "3:15: expected \";\" after the tree, found \"c\""},
    {"a word of 40 bytes shown whole",
     Trees("TREE t = (a 1234567890123456789012345678901234567890);"),
     {},
     "3:13: expected \",\" or \")\" in the tree, found "
     "\"1234567890123456789012345678901234567890\""},
    {"control characters in a word spelled out",
     Trees("TREE t = (a 'b\tc\nd\x7f');"),
     {},
     "3:13: expected \",\" or \")\" in the tree, found \"b\\tc\\nd\\x7f\""},

    // Each statement cut off by the end of the input.
    {"BEGIN",
     "#NEXUS\nBEGIN",
     {},
     "2:6: expected a block name after \"BEGIN\", found the end of the file"},
    {"BEGIN TREES",
     "#NEXUS\nBEGIN TREES",
     {},
     "2:12: expected \";\" after the block name \"TREES\", found the end of the file"},
    {"a command of a skipped block",
     "#NEXUS\nBEGIN DATA; MATRIX a 0",
     {},
     "2:23: expected \";\" to end a command of the block, found the end of the file"},
    {"a command of the TREES block",
     "#NEXUS\nBEGIN TREES; TITLE x",
     {},
     "2:21: expected \";\" to end a command of the TREES block, found the end of the file"},
    {"a command of the TAXA block",
     "#NEXUS\nBEGIN TAXA; TITLE x",
     {},
     "2:20: expected \";\" to end a command of the TAXA block, found the end of the file"},
    {"TAXLABELS",
     "#NEXUS\nBEGIN TAXA; TAXLABELS a b",
     {},
     "2:26: expected a taxon label or \";\" in TAXLABELS, found the end of the file"},
    {"a TRANSLATE label",
     "#NEXUS\nBEGIN TREES; TRANSLATE 1",
     {},
     "2:25: expected a taxon name after the TRANSLATE label \"1\", found the end of the file"},
    {"a TRANSLATE entry",
     "#NEXUS\nBEGIN TREES; TRANSLATE 1 a",
     {},
     "2:27: expected \",\" or \";\" after the TRANSLATE entry \"1\", found the end of the file"},
    {"a TRANSLATE after its \",\"",
     "#NEXUS\nBEGIN TREES; TRANSLATE 1 a,",
     {},
     "2:28: expected a TRANSLATE label or \";\", found the end of the file"},
    {"TREE",
     "#NEXUS\nBEGIN TREES; TREE",
     {},
     "2:18: expected a tree name after \"TREE\", found the end of the file"},
    {"a tree name",
     "#NEXUS\nBEGIN TREES; TREE t",
     {},
     "2:20: expected \"=\" after the tree name, found the end of the file"},
    {"\"=\"",
     "#NEXUS\nBEGIN TREES; TREE t =",
     {},
     "2:22: expected a tree in Newick form after \"=\", found the end of the file"},
    {"a tree after its last \")\"",
     "#NEXUS\nBEGIN TREES; TREE t = (a,b)",
     {},
     "2:28: expected \";\" after the tree, found the end of the file"},
    {"a tree after its root's label",
     "#NEXUS\nBEGIN TREES; TREE t = (a,b)r",
     {},
     "2:29: expected \";\" after the tree, found the end of the file"},
    {"a tree after \":\"",
     "#NEXUS\nBEGIN TREES; TREE t = (a,b):",
     {},
     "2:29: expected a branch length after \":\", found the end of the file"},
    {"a tree after a leaf",
     "#NEXUS\nBEGIN TREES; TREE t = (a",
     {},
     "2:25: expected \",\" or \")\" in the tree, found the end of the file"},
    {"a tree after \"(\"",
     "#NEXUS\nBEGIN TREES; TREE t = ((",
     {},
     "2:25: expected \",\" or \")\" in the tree, found the end of the file"},
};

TEST(NexusFileReader, ReportsCountsAndTheEndOfTheInput)
{
    for (const ErrorCase& c : kErrorCases)
    {
        for (std::size_t bufferSize : kBufferSizes)
        {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            const auto error = ReadFailure(c.text, c.choice, bufferSize);
            // Leaves the whole test, not only this case, when the read gives a tree, because the
            // checks below need an error to look at.
            ASSERT_TRUE(error);
            // Holds for every buffer size, so lines and columns must be counted over the whole
            // input and not from the start of the buffer.
            EXPECT_EQ(error->what(), c.what);
            // A fault of the whole file has no place: line and column are both 0.
            if (c.what.compare(0, 3, "no ") == 0)
            {
                EXPECT_EQ(error->GetLine(), 0u);
                EXPECT_EQ(error->GetColumn(), 0u);
            }
        }
    }
}

// One file written with each kind of line end, read through buffers of every size up to the
// whole file, so that each line end is split by a refill in every way: the same tree, and
// the same place for an error.
TEST(NexusFileReader, ReadsAnyLineEndsAlike)
{
    const std::string lf = "#NEXUS\n[a comment\nover lines]\nBEGIN TAXA;\nTAXLABELS P\nQ;\nEND;\n"
                           "BEGIN TREES;\nTRANSLATE\n1 'a\nb',\n2 c;\nTREE t =\n(1,\n(2,\n"
                           "2)x:1.5e-3);\nTREE u = (1 2);\nEND;\n";
    const auto withLineEnds = [&](const char* first, const char* second)
    {
        std::string text;
        bool odd = true;
        for (char c : lf)
        {
            text += c == '\n' ? (odd ? first : second) : std::string(1, c);
            // Flipped only after the line end has been written; done earlier, the first line would
            // end in `second`. Other characters leave it alone.
            odd = c == '\n' ? !odd : odd;
        }
        return text;
    };
    const std::vector<std::string> texts = {lf, withLineEnds("\r\n", "\r\n"),
                                            withLineEnds("\r", "\r"), withLineEnds("\r", "\r\n"),
                                            withLineEnds("\r\n", "\n")};
    for (std::size_t t = 0; t < texts.size(); ++t)
    {
        // The upper bound follows each text's own length, since the variants with "\r\n" are
        // longer than `lf`. The last size has room for the whole text and one byte more.
        for (std::size_t bufferSize = 4; bufferSize <= texts[t].size() + 1; ++bufferSize)
        {
            SCOPED_TRACE("text " + std::to_string(t) + ", buffer of " + std::to_string(bufferSize));
            // The line end inside the quoted name comes back as "\n" whichever way the file writes
            // it. Both leaves 2 become c, and the length stays 1.5e-3 as typed.
            EXPECT_EQ(Newick(ReadTree(texts[t], {}, bufferSize)), "(a\nb,(c,c)x:1.5e-3)");
            // Tree 2 is u, whose "(1 2)" has no comma. The read above passed over the same tree
            // without failing, as it was not the one chosen.
            const auto error = ReadFailure(texts[t], {2, ""}, bufferSize);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->what(),
                      std::string("17:13: expected \",\" or \")\" in the tree, found \"2\""));
        }
    }
}

} // namespace
