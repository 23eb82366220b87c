// kivhost's reader on files as programs write them and as they come damaged: logs cut short,
// faults after the chosen tree, text between blocks, files joined end to end, the dialects of
// block ends and TRANSLATE, and which TAXA block a tree means.

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/NexusReader/Annotation.h"
#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/NexusTokenizer.h"
#include "Tools/NexusReader/ReaderFixtures.h"

namespace
{

using KivTest::kBufferSizes;
using KivTest::Newick;
using KivTest::ReadFailure;
using KivTest::ReadTree;
using NexusReader::NexusTree;
using NexusReader::TreeChoice;

// A MrBayes-like log of three trees, each named by its TRANSLATE label.
const std::string kLog = "#NEXUS\n"
                         "begin trees;\n"
                         "   translate 1 Aa, 2 Bb, 3 Cc;\n"
                         "   tree gen.1 = [&U] (1:0.1,(2:0.2,3:0.3):0.4);\n"
                         "   tree gen.2 = [&U] (2:0.1,(1:0.2,3:0.3):0.4);\n"
                         "   tree gen.3 = [&U] (3:0.1,(1:0.2,2:0.3):0.4);\n";

// One row of the tables for files that can be read: the text, the tree asked for, and what the
// resulting NexusTree must hold. Rows are filled by position, so a new field in the middle would
// shift the values of every row. doubts stands last with a default, which lets rows that expect
// none leave it out.
struct ReadCase
{
    // Only shown in the trace of a failed check. It has no part in what is read.
    const char* name;
    std::string text;
    // Empty braces ask for the first tree of the text. {3, ""} asks for the third in file order,
    // and {0, "gen.5"} asks by name. A cut tree still takes a number: in kJoinedAfterCut the tree
    // "cut" is number 2, so "two" is asked for as 3.
    TreeChoice choice;
    const char* treeName;
    // The tree with its leaves already named, so a wrong TRANSLATE table or TAXA block shows up
    // here as wrong names.
    const char* newick;
    // Trees counted over the whole text, before and after the chosen one. One that the end of the
    // file cuts is left out, while one that runs on into the next command is counted. Counting
    // stops at damage: after a DATA block without END, gen.4 is not reached and the count stays 3.
    std::size_t count;
    // The full message, with its line:column, of the fault that stopped the reading after the
    // chosen tree was complete. It is empty when the reader got through to the end.
    const char* damage;
    // True where the text ends inside the TREES block itself. A file that ends inside a later
    // block, such as the MRBAYES one, has damage but is not cut, and a log whose last word is
    // "end" counts as closed and has neither.
    bool cut;
    // Remarks that do not put the tree in question, such as skipped blocks or stray text. They are
    // compared as a whole list, so an extra note, a missing one or another order fails the row.
    std::vector<std::string> notes;
    // What --strict refuses the tree for.
    std::vector<std::string> doubts = {};
};

const char kCutAt2[] = "the file ends inside the TREES block begun at 2:1";

const ReadCase kReadCases[] = {
    // Logs cut short: the trees complete before the cut count, one cut in the middle does not.
    {"a log cut between trees",
     kLog,
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     kCutAt2,
     true,
     {}},
    {"a log cut inside a tree",
     kLog + "   tree gen.4 = [&U] (3:0.1,(1:0.2",
     {3, ""},
     "gen.3",
     "(Cc:0.1,(Aa:0.2,Bb:0.3):0.4)",
     3,
     kCutAt2,
     true,
     {}},
    {"a log cut inside an annotation",
     kLog + "   tree gen.4 = [&U] (3[&rate=0.",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     "the file ends inside the comment begun at 7:24, in the TREES block begun at 2:1",
     true,
     {}},
    {"a log cut inside a quoted name",
     kLog + "   tree 'gen.4",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     "the file ends inside the quoted word begun at 7:9, in the TREES block begun at 2:1",
     true,
     {}},
    {"a log cut after END's word",
     kLog + "end",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     "",
     false,
     {}},
    // Damage after the chosen tree costs the count, not the tree.
    {"a tree statement broken after the chosen tree",
     kLog + "   tree gen.4 (1,2,3);\nend;\n",
     {2, ""},
     "gen.2",
     "(Bb:0.1,(Aa:0.2,Cc:0.3):0.4)",
     3,
     "7:15: expected \"=\" after the tree name, found \"(\"",
     false,
     {}},
    {"a block cut off after the trees",
     kLog + "end;\nbegin mrbayes;\n  mcmc ngen=",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     "9:13: expected \";\" to end a command of the block, found the end of the file",
     false,
     {"blocks skipped: MRBAYES"}},
    {"a skipped tree without its \";\" before END",
     kLog + "   tree gen.4 = (1,2,3)\nend;\nbegin trees; tree gen.5 = (a,b); end;\n",
     {5, ""},
     "gen.5",
     "(a,b)",
     5,
     "",
     false,
     {},
     {"tree 4 has no \";\": it runs on into \"end\" at 8:1"}},
    {"a skipped tree without its \";\" before an indented END and its block's name",
     kLog + "   tree gen.4 = (1,2,3)\n  end  trees ;",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     4,
     "",
     false,
     {},
     {"tree 4 has no \";\": it runs on into \"end trees\" at 8:3"}},
    {"a block without END after the chosen tree",
     kLog + "end;\nbegin data; matrix a 0;\nbegin trees; tree gen.4 = (1,2); end;\n",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     "9:1: expected \"END;\" to close the block \"DATA\" begun at 8:1, found \"begin\"",
     false,
     {"blocks skipped: DATA"}},
    // Text between blocks is passed by a token at a time, and named.
    {"a stray \")\" between blocks",
     "#NEXUS\nbegin taxa; taxlabels P Q; end;\n)\nbegin trees; tree t = (1,2); end;\n",
     {},
     "t",
     "(P,Q)",
     1,
     "",
     false,
     {"text outside the blocks skipped at 3:1"}},
    {"a \",\" after #NEXUS",
     "#NEXUS,\nbegin trees; tree t = (a,b); end;\n",
     {},
     "t",
     "(a,b)",
     1,
     "",
     false,
     {"text outside the blocks skipped at 1:7"}},
    {"a command between blocks and a stray word after them",
     "#NEXUS\nset warntree=no;\nbegin trees; tree t = (a,b); end;\nx\n",
     {},
     "t",
     "(a,b)",
     1,
     "",
     false,
     {"text outside the blocks skipped at 2:1 (and 1 more place)"}},
    {"other blocks named",
     "#NEXUS\nbegin data; matrix a 0;\nend;\nbegin trees; tree t = (a,b);"
     " end;\nbegin paup; quit; end;\n",
     {},
     "t",
     "(a,b)",
     1,
     "",
     false,
     {"blocks skipped: DATA, PAUP"}},
    // Block ends and TRANSLATE as programs write them.
    {"END TREES;",
     "#NEXUS\nbegin trees; tree t = (a,b);\nEND TREES;\n",
     {},
     "t",
     "(a,b)",
     1,
     "",
     false,
     {}},
    {"ENDBLOCK;",
     "#NEXUS\nbegin trees; tree t = (a,b);\nENDBLOCK;\n",
     {},
     "t",
     "(a,b)",
     1,
     "",
     false,
     {}},
    // A command whose ";" was left off ends where a line begins the next tree or the block's END.
    {"a tree without its \";\" before the next tree",
     kLog + "   tree gen.4 = (1,(2,3))\n   tree gen.5 = (2,(1,3));\nend;\n",
     {5, ""},
     "gen.5",
     "(Bb,(Aa,Cc))",
     5,
     "",
     false,
     {},
     {"tree 4 has no \";\": it runs on into \"tree gen.5\" at 8:4"}},
    {"the tree after one without its \";\", by name",
     kLog + "   tree gen.4 = (1,(2,3))\n   tree gen.5 = (2,(1,3));\nend;\n",
     {0, "gen.5"},
     "gen.5",
     "(Bb,(Aa,Cc))",
     5,
     "",
     false,
     {},
     {"tree 4 has no \";\": it runs on into \"tree gen.5\" at 8:4"}},
    {"a private block of commands without \";\", one a line",
     "#NEXUS\nbegin trees; tree t = (a,b); end;\nbegin vis;\n  drawtype pie\n  legend on\nEnd;\n"
     "begin trees; tree u = (c,d); end;\n",
     {2, ""},
     "u",
     "(c,d)",
     2,
     "",
     false,
     {"blocks skipped: VIS",
      "the command \"drawtype\" of the VIS block has no \";\": it runs on into \"End\" at 6:1"}},
    {"a command of the TREES block without \";\" before a tree",
     "#NEXUS\nbegin trees;\n  title Untitled\n  tree t = (a,b);\nend;\n",
     {},
     "t",
     "(a,b)",
     1,
     "",
     false,
     {"the command \"title\" of the TREES block has no \";\": it runs on into \"tree t\" at 4:3"}},
    {"a TRANSLATE without \";\" before a tree",
     "#NEXUS\nbegin trees; translate 1 A, 2 B\n tree t = (1,2);\nend;\n",
     {},
     "t",
     "(A,B)",
     1,
     "",
     false,
     {"the TRANSLATE command has no \";\": it runs on into \"tree t\" at 3:2"}},
    {"labels BEGIN and TREE that begin lines but no header",
     "#NEXUS\nbegin taxa; taxlabels\n A\n Begin\n Zed\n;\nend;\n"
     "begin trees; translate\n 1 A,\n tree Begin,\n 3 Zed\n;\ntree t = (1,tree,3); end;\n",
     {},
     "t",
     "(A,Begin,Zed)",
     1,
     "",
     false,
     {}},
    {"TRANSLATE pairs one a line without commas",
     "#NEXUS\nbegin trees;\ntranslate\n1 A/Hokkaido/30-1-a/2013\n2 A/New_York/334/2004\n;\n"
     "tree t = (1,2);\nend;\n",
     {},
     "t",
     "(A/Hokkaido/30-1-a/2013,A/New_York/334/2004)",
     1,
     "",
     false,
     {"TRANSLATE pairs without \",\" read one a line, from 5:1"}},
    {"support after an empty length",
     "#NEXUS\nbegin trees; tree t = ((a:1,b:2)::96,c)::100;"
     " end;\n",
     {},
     "t",
     "((a:1,b:2)96,c)100",
     1,
     "",
     false,
     {}},
    // Which taxa a TREES block means, in any letter case.
    {"LINK TAXA picks the block by its title",
     "#NEXUS\nbegin taxa; title First; taxlabels P Q; end;\n"
     "begin taxa; title Second; taxlabels X Y; end;\n"
     "begin trees; link taxa = first; tree t = (2,1); end;\n",
     {},
     "t",
     "(Q,P)",
     1,
     "",
     false,
     {}},
    {"without LINK the last TAXA block",
     "#NEXUS\nbegin taxa; title First; taxlabels P Q; end;\n"
     "begin taxa; title Second; taxlabels X Y; end;\n"
     "begin trees; tree t = (2,1); end;\n",
     {},
     "t",
     "(Y,X)",
     1,
     "",
     false,
     {}},
    {"LINK TAXA to a block that the file does not hold, TRANSLATE naming the leaves",
     "#NEXUS\nbegin trees;\n  link taxa = Untitled_Block_of_Taxa;\n  translate 1 Aa, 2 Bb;\n"
     "  tree t = (1,2);\nend;\n",
     {},
     "t",
     "(Aa,Bb)",
     1,
     "",
     false,
     {},
     {"LINK TAXA names \"Untitled_Block_of_Taxa\" at 3:15, a TAXA block that the file does not "
      "hold: the leaves are named by TRANSLATE alone"}},
    {"LINK TAXA to a block that is not there, no other block naming the leaves",
     "#NEXUS\nbegin taxa; title A; taxlabels P; end;\nbegin trees; link taxa = B; tree t = (1);"
     " end;\n",
     {},
     "t",
     "(1)",
     1,
     "",
     false,
     {},
     {"LINK TAXA names \"B\" at 3:26, a TAXA block that the file does not hold: the leaves are "
      "named as written"}},
    {"leaf words take the TAXLABELS spelling",
     "#NEXUS\nbegin taxa; taxlabels Homo_sapiens Pan; end;\n"
     "begin trees; tree t = (HOMO_SAPIENS,pan,Gorilla); end;\n",
     {},
     "t",
     "(Homo_sapiens,Pan,Gorilla)",
     1,
     "",
     false,
     {}},
    {"TRANSLATE names take the TAXLABELS spelling",
     "#NEXUS\nbegin taxa; taxlabels Homo_sapiens Pan; end;\n"
     "begin trees; translate 1 pan, 2 homo_Sapiens, 3 Gorilla; tree t = (1,2,3); end;\n",
     {},
     "t",
     "(Pan,Homo_sapiens,Gorilla)",
     1,
     "",
     false,
     {}},
    {"labels that differ only in case keep their own spelling",
     "#NEXUS\nbegin taxa; taxlabels Aa AA b; end;\nbegin trees; tree t = (Aa,(AA,B)); end;\n",
     {},
     "t",
     "(Aa,(AA,b))",
     1,
     "",
     false,
     {},
     {"TAXLABELS \"Aa\" and \"AA\" differ only in letter case: a name is matched to the label "
      "of its own spelling, to neither in another"}},
    {"leaves that differ only in case and name one label are said to",
     "#NEXUS\nbegin taxa; taxlabels Homo Pan; end;\nbegin trees; tree t = (homo,(Homo,pan)); "
     "end;\n",
     {},
     "t",
     "(Homo,(Homo,Pan))",
     1,
     "",
     false,
     {},
     {"leaves \"homo\" and \"Homo\" differ only in letter case, and both are TAXLABELS \"Homo\""}},
    {"TRANSLATE names that differ only in case are not merged",
     "#NEXUS\nbegin taxa; taxlabels Homo Pan; end;\n"
     "begin trees; translate 1 homo, 2 Homo, 3 pan; tree t = (1,(2,3)); end;\n",
     {},
     "t",
     "(homo,(Homo,Pan))",
     1,
     "",
     false,
     {},
     {"TRANSLATE names \"Homo\" and \"homo\" differ only in letter case: each keeps its own, "
      "not merged into TAXLABELS \"Homo\""}},
    {"TAXLABELS that are other taxa's numbers are labels",
     "#NEXUS\nbegin taxa; taxlabels 3 1 2; end;\nbegin trees; tree t = ((1,2),3); end;\n",
     {},
     "t",
     "((1,2),3)",
     1,
     "",
     false,
     {},
     {"leaf \"1\" read as the TAXLABELS label \"1\" (taxon 2), not as taxon 1 (\"3\") (and 2 "
      "more)"}},
    {"TAXLABELS that are numbers beyond the count are labels",
     "#NEXUS\nbegin taxa; taxlabels 1001 1002 1003; end;\n"
     "begin trees; tree t = ((1001,1002),3); end;\n",
     {},
     "t",
     "((1001,1002),1003)",
     1,
     "",
     false,
     {}},
};

// Two files joined with cat: the second "#NEXUS" is text between blocks, and each file's trees
// keep their own TAXA block and TRANSLATE table.
const std::string kJoined = "#NEXUS\nbegin taxa; taxlabels A B; end;\n"
                            "begin trees; translate 1 A, 2 B; tree one = (1,2); end;\n"
                            "#NEXUS\nbegin taxa; taxlabels X Y Z; end;\n"
                            "begin trees; tree two = (3,(1,2)); tree three = (1,2,3); end;\n";

const std::string kJoinedAfterCut =
    "#NEXUS\nbegin trees; translate 1 A, 2 B; tree one = (1,2); tree cut = ((1,\n"
    "#NEXUS\nbegin trees; translate 1 X, 2 Y; tree two = (2,1); end;\n";
const char kRunsOn[] = "tree 2 is cut short: it runs on into \"begin trees\" at 4:1";

// A log cut inside a tree, and another joined after it whose own TAXA block names its leaves.
const std::string kCutBeforeTaxa =
    "#NEXUS\nbegin taxa; taxlabels Homo Pan Gorilla; end;\n"
    "begin trees; tree one = (1,(2,3)); tree cut = ((1,#NEXUS\n"
    "begin taxa; taxlabels Mus Rattus Cavia; end;\nbegin trees; tree two = (1,(2,3)); end;\n";

// A file that ends "end" without ";" or a line break, and another joined after it.
const std::string kEndBeforeJoin = "#NEXUS\nbegin taxa; taxlabels Homo Pan Gorilla; end;\n"
                                   "begin trees; tree one = (1,(2,3));\nend#NEXUS\n"
                                   "begin taxa; taxlabels Mus Rattus Cavia; end;\n"
                                   "begin trees; tree two = (1,(2,3)); end;\n";

// The count covers the trees of both files. Choosing the first file's tree leaves the second TAXA
// block unread, hence "blocks skipped: TAXA", while choosing a later tree does not give that note.
// Where the second file has no TAXA block, its leaves must stay numbers: (2,1) and not (B,A). Some
// rows end the "#NEXUS" line with a tab, with a blank and CR LF, or write it in small letters, and
// these must still count as joins.
const ReadCase kJoinedCases[] = {
    {"the first file's tree",
     kJoined,
     {},
     "one",
     "(A,B)",
     3,
     "",
     false,
     {"blocks skipped: TAXA", "text outside the blocks skipped at 4:1"}},
    {"the second file's tree",
     kJoined,
     {2, ""},
     "two",
     "(Z,(X,Y))",
     3,
     "",
     false,
     {"text outside the blocks skipped at 4:1"}},
    {"the second file's tree by name",
     kJoined,
     {0, "three"},
     "three",
     "(X,Y,Z)",
     3,
     "",
     false,
     {"text outside the blocks skipped at 4:1"}},
    // A log cut inside a tree, and a file joined after it: the cut tree runs on into the second
    // file's header, and is named; the second file's trees are read with its own table.
    {"the first file's tree, before a cut one",
     kJoinedAfterCut,
     {},
     "one",
     "(A,B)",
     3,
     "",
     false,
     {},
     {kRunsOn}},
    {"the second file's tree, after a cut one",
     kJoinedAfterCut,
     {3, ""},
     "two",
     "(Y,X)",
     3,
     "",
     false,
     {},
     {kRunsOn}},
    {"the second file's tree, after one cut before its TAXA block",
     kCutBeforeTaxa,
     {3, ""},
     "two",
     "(Mus,(Rattus,Cavia))",
     3,
     "",
     false,
     {},
     {"tree 2 is cut short: it runs on into \"begin taxa\" at 4:1"}},
    {"the first file's tree, before one cut before a TAXA block",
     kCutBeforeTaxa,
     {},
     "one",
     "(Homo,(Pan,Gorilla))",
     3,
     "",
     false,
     {"blocks skipped: TAXA"},
     {"tree 2 is cut short: it runs on into \"begin taxa\" at 4:1"}},
    {"the second file's tree, after an END without \";\" or a line break",
     kEndBeforeJoin,
     {2, ""},
     "two",
     "(Mus,(Rattus,Cavia))",
     2,
     "",
     false,
     {},
     {"the command \"end#NEXUS\" of the TREES block is cut short: it runs on into \"begin "
      "taxa\" at 5:1"}},
    {"a TRANSLATE cut short by the header of a joined file",
     "#NEXUS\nbegin taxa; taxlabels A B; end;\nbegin trees; translate 1 A,\n 2 B#NEXUS\n"
     "begin taxa; taxlabels X Y; end;\nbegin trees; tree two = (2,1); end;\n",
     {},
     "two",
     "(Y,X)",
     1,
     "",
     false,
     {},
     {"the TRANSLATE command is cut short: it runs on into \"begin taxa\" at 5:1"}},
    {"TAXLABELS cut short by the header of a joined file",
     "#NEXUS\nbegin taxa; taxlabels A B#NEXUS\nbegin trees; tree t = (1,2); end;\n",
     {},
     "t",
     "(1,2)",
     1,
     "",
     false,
     {},
     {"the TAXLABELS command is cut short: it runs on into \"begin trees\" at 3:1"}},
    // The line of "#NEXUS" is a join whichever buffer cuts its first word, which may be a
    // command's, so that the BEGIN after ";" on the next line opens the joined file's block.
    {"a skipped command cut short by a joined file that starts after a \";\"",
     "#NEXUS\nbegin assumptions;\n  options\nEx#NEXUS\n; begin trees; tree t = (a,b); end;\n",
     {},
     "t",
     "(a,b)",
     1,
     "",
     false,
     {"blocks skipped: ASSUMPTIONS"},
     {}},
    {"a block header cut short by the header of a joined file",
     "#NEXUS\nbegin taxa; taxlabels A B; end;\nBEGIN TRE#NEXUS\nbegin trees; tree t = (1,2); "
     "end;\n",
     {},
     "t",
     "(1,2)",
     1,
     "",
     false,
     {},
     {"the block header \"BEGIN TRE#NEXUS\" at 3:1 is cut short: it runs on into \"begin "
      "trees\" at 4:1"}},
    {"a word between blocks cut short by a joined file",
     "#NEXUS\nbegin taxa; taxlabels A B; end;\nBEG#NEXUS\nbegin trees; tree t = (1,2); end;\n",
     {},
     "t",
     "(1,2)",
     1,
     "",
     false,
     {"text outside the blocks skipped at 3:1"},
     {"the text \"BEG#NEXUS\" outside the blocks at 3:1 is cut short by a joined file"}},
    {"a joined file without a TAXA block does not take the first file's",
     "#NEXUS\nbegin taxa; taxlabels A B; end;\nbegin trees; tree one = (1,2); end;\n"
     "#NEXUS\nbegin trees; tree two = (2,1); end;\n",
     {2, ""},
     "two",
     "(2,1)",
     2,
     "",
     false,
     {"text outside the blocks skipped at 4:1"}},
    {"a file joined after a cut tree does not take the first file's TAXA block",
     "#NEXUS\nbegin taxa; taxlabels A B; end;\nbegin trees; tree one = (1,2); tree cut = ((1,#NEXUS"
     "\t\nbegin trees; tree two = (2,1); end;\n",
     {3, ""},
     "two",
     "(2,1)",
     3,
     "",
     false,
     {},
     {"tree 2 is cut short: it runs on into \"begin trees\" at 4:1"}},
    {"the second file's tree, after a cut in a tree's head",
     "#NEXUS\nbegin trees; translate 1 A, 2 B; tree one = (1,2);\n  tree #NEXUS\n"
     "begin trees; tree two = (2,1); end;\n",
     {3, ""},
     "two",
     "(2,1)",
     3,
     "",
     false,
     {},
     {"tree 2 is cut short: it runs on into \"begin trees\" at 4:1"}},
    {"the second file's tree, after a cut inside a comment between commands",
     "#NEXUS\nbegin taxa; taxlabels A B; end;\nbegin trees; tree one = (1,2);\n[cut#NEXUS \r\n"
     "begin trees; tree two = (2,1); end;\n",
     {2, ""},
     "two",
     "(2,1)",
     2,
     "",
     false,
     {},
     {"the comment begun at 4:1 is cut short: it runs on into \"#NEXUS\" at 4:5"}},
    {"the second file's tree, after a cut inside a comment",
     kLog + "   tree gen.4 = [&U] (3[&rate=0.#NEXUS\nbegin trees; tree two = (a,b); end;\n",
     {5, ""},
     "two",
     "(a,b)",
     5,
     "",
     false,
     {},
     {"the comment begun at 7:24 is cut short: it runs on into \"#NEXUS\" at 7:33",
      "tree 4 is cut short: it runs on into \"begin trees\" at 8:1"}},
    {"the second file's tree, after a cut inside a quoted name",
     kLog + "   tree gen.4 = (3,'Homo sa#nexus\r\nbegin trees; tree two = (a,b); end;\n",
     {5, ""},
     "two",
     "(a,b)",
     5,
     "",
     false,
     {},
     {"the quoted word begun at 7:20 is cut short: it runs on into \"#NEXUS\" at 7:28",
      "tree 4 is cut short: it runs on into \"begin trees\" at 8:1"}},
};

// Reads one row once for each buffer size and compares every field that the row describes. The
// checks are of the EXPECT kind, which go on after a mismatch, so one run shows all the fields
// that differ.
void ExpectRead(const ReadCase& c)
{
    // A small buffer can end in the middle of a word, a comment, a "#NEXUS" or a line break. The
    // outcome must not depend on where that happens, so the same expectations, places included,
    // hold for each size.
    for (std::size_t bufferSize : kBufferSizes)
    {
        // The checks below are the same lines for every row and size, so the trace is what tells
        // which row failed. It lasts until the end of this turn of the loop.
        SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
        const NexusTree tree = ReadTree(c.text, c.choice, bufferSize);
        EXPECT_EQ(tree.name, c.treeName);
        EXPECT_EQ(Newick(tree), c.newick);
        EXPECT_EQ(tree.count, c.count);
        // Compares the whole message, so a change to its wording or to the way places are counted
        // must be made in the tables too.
        EXPECT_EQ(tree.damage, c.damage);
        EXPECT_EQ(tree.cut, c.cut);
        EXPECT_EQ(tree.notes, c.notes);
        // Compared for rows without doubts as well: their list is empty by default, so a doubt
        // raised without need fails the row.
        EXPECT_EQ(tree.doubts, c.doubts);
    }
}

// Single files, apart from the damaged ones that give no tree, which have their own test. A failed
// row does not stop the ones after it.
TEST(NexusFileReader, ReadsFilesAsProgramsWriteAndDamageThem)
{
    for (const ReadCase& c : kReadCases)
        ExpectRead(c);
}

// The same checks on texts made of two files, where names, tables and counts must not leak from
// one to the other in the wrong way.
TEST(NexusFileReader, GivesEveryTreeOfJoinedFiles)
{
    for (const ReadCase& c : kJoinedCases)
        ExpectRead(c);
}

// A row whose chosen tree cannot be given, so there is an error to compare and no tree.
struct FailureCase
{
    const char* name;
    std::string text;
    TreeChoice choice;
    // The whole text of the error. Where the fault has a place in the file, the message starts
    // with its line and column.
    const char* what;
};

// Some of these faults also stand in kReadCases, where they fall on another tree and cost only a
// doubt. The missing ";" of gen.4 is one: asking for tree 5 reads it and reports the doubt, asking
// for tree 4 fails at 8:4. Columns count from 1: in "   tree gen.4 = (3,(1" the last character is
// at 21, so the end of the file is found at 7:22. A number beyond the last tree names the cut if
// there is one, and otherwise just the number of trees.
const FailureCase kFailureCases[] = {
    {"a tree beyond the cut",
     kLog,
     {5, ""},
     "no tree 5 (3 trees complete; the file ends inside the TREES block begun at 2:1)"},
    {"the chosen tree cut in the middle",
     kLog + "   tree gen.4 = (3,(1",
     {4, ""},
     "7:22: expected \",\" or \")\" in the tree, found the end of the file"},
    {"a tree of a number too large for any file", kLog + "end;\n",
     []
     {
         TreeChoice choice;
         // Given as digits because no 64-bit integer can hold it: the largest unsigned one is
         // 18446744073709551615, about a fifth of this. The error must repeat the digits as they
         // were asked for, without wrapping round to a small number that might name a real tree.
         choice.number = "99999999999999999999";
         return choice;
     }(),
     "no tree 99999999999999999999 (3 trees in the file)"},
    {"the chosen tree without its \";\" before END",
     "#NEXUS\nbegin trees; tree t = (a,b)\nend;\n",
     {},
     "3:1: expected \";\" after the tree (the tree statement has no \";\" of its own), found "
     "\"end\""},
    {"a TAXA block without END before the trees",
     "#NEXUS\nbegin taxa; taxlabels A B;\nbegin trees; tree t = (1,2); end;\n",
     {},
     "3:1: expected \"END;\" to close the TAXA block begun at 2:1, found \"begin\""},
    {"the chosen tree without its \";\" before the next tree",
     kLog + "   tree gen.4 = (1,(2,3))\n   tree gen.5 = (2,(1,3));\nend;\n",
     {4, ""},
     "8:4: expected \";\" after the tree (the tree statement has no \";\" of its own), found "
     "\"tree\""},
    {"a label after a support value",
     "#NEXUS\nbegin trees; tree t = ((a,b)x::96,c); end;\n",
     {},
     "2:31: expected a branch length after \":\", found \":\""},
};

// Unlike the tests that read trees, this one runs each row once and leaves the buffer size to the
// fixture.
TEST(NexusFileReader, ReportsWhatCostsTheTree)
{
    for (const FailureCase& c : kFailureCases)
    {
        SCOPED_TRACE(c.name);
        const auto error = ReadFailure(c.text, c.choice);
        // ASSERT, not EXPECT, because the next line looks inside error. If the text was read after
        // all, the test ends here and the remaining rows are not tried.
        ASSERT_TRUE(error);
        // The std::string makes this a comparison of characters. Between two char pointers
        // EXPECT_EQ would compare the addresses.
        EXPECT_EQ(error->what(), std::string(c.what));
    }
}

} // namespace

namespace
{

// As MrBayes writes a consensus tree (.con.tre): annotations after a node and after its length.
const std::string kConsensus =
    "#NEXUS\n[ID: 9409050143]\nbegin taxa;\n\tdimensions ntax=4;\n\ttaxlabels\n\t\tA_a\n\t\tB_b\n"
    "\t\tC_c\n\t\tD_d\n\t\t;\nend;\nbegin trees;\n\ttranslate\n\t\t1\tA_a,\n\t\t2\tB_b,\n"
    "\t\t3\tC_c,\n\t\t4\tD_d\n\t\t;\n"
    "   tree con_50_majrule = [&U] (1[&prob=1.0e+00,prob_stddev=0.0e+00,"
    "prob_range={1.0e+00,1.0e+00},prob(percent)=\"100\",prob+-sd=\"100+-0\"]:1.5e-01"
    "[&length_mean=1.5e-01,length_95%HPD={1.0e-01,2.0e-01}],"
    "2[&prob=1.0e+00]:2.0e-01,(3[&prob=1.0e+00]:1.0e-01,4[&prob=1.0e+00]:1.0e-01)"
    "[&prob=9.8e-01,prob(percent)=\"98\"]:5.0e-02[&length_mean=5.0e-02]);\nend;\n";

// As TreeAnnotator writes a maximum clade credibility tree.
const std::string kMcc =
    "#NEXUS\n\nBegin taxa;\n\tDimensions ntax=4;\n\tTaxlabels\n\t\tA\n\t\tB\n\t\tC\n\t\tD\n"
    "\t\t;\nEnd;\n\nBegin trees;\n\tTranslate\n\t\t1 A,\n\t\t2 B,\n\t\t3 C,\n\t\t4 D\n;\n"
    "tree TREE1 = [&R] ((1[&height=0.0,height_95%_HPD={0.0,0.0},posterior=1.0]:0.5,"
    "2[&height=0.0,posterior=1.0]:0.5)[&height=0.5,posterior=0.98,rate=1.2]:0.5,"
    "(3:1.0,4:1.0)x[&posterior=0.7]:0.0)[&height=1.0,posterior=1.0];\nEnd;\n";

// A key before and after a length, twice in one comment and on a leaf.
const std::string kRepeated = "#NEXUS\nbegin trees;\ntree t = ((A[&p=0.5]:1,B:1)x[&p=0.9]:1"
                              "[&p=0.8],(C,D)[&p=0.7,q=1,p=0.7],E)[&p=1];\nend;\n";

// A row asks for one annotation key as the support value and gives the tree, the keys and the two
// counts that must result.
struct SupportCase
{
    const char* name;
    // A reference, since several rows ask different things of the same long text. It needs a
    // string that lives as long as the table, such as the constants above.
    const std::string& text;
    // The key whose value becomes the label of inner nodes. Empty asks for none, and the labels
    // stay as they were written.
    const char* support;
    const char* newick;
    // Every key found in the tree's annotations, once each and in byte order, so "(" sorts before
    // "+" and both before "_". The key taken as support is listed too, and the list is the same
    // whichever key is asked for.
    std::vector<std::string> droppedKeys;
    // Inner nodes that got a label from the key, the root included. Leaves are not counted and
    // keep their names: in kConsensus all four leaves carry prob, but only the one annotated inner
    // node counts, which gives 1.
    std::size_t supportNodes;
    // How many of those nodes had a label in the file that the value took the place of. In kMcc
    // that is the node written "x", whose label becomes 0.7.
    std::size_t supportReplaced;
};

// In kRepeated, "x" carries p=0.9 before its length and p=0.8 after it. The later value wins, so
// the label is 0.8, and the node counts once in each total. The nodes with p are then x, the
// parent of C and D, and the root, which makes 3, while leaf A keeps its name despite p=0.5. When
// no node carries the key, as with prob in kMcc, the written "x" must survive.
const SupportCase kSupportCases[] = {
    {"a consensus tree, annotations dropped",
     kConsensus,
     "",
     "(A_a:1.5e-01,B_b:2.0e-01,(C_c:1.0e-01,D_d:1.0e-01):5.0e-02)",
     {"length_95%HPD", "length_mean", "prob", "prob(percent)", "prob+-sd", "prob_range",
      "prob_stddev"},
     0,
     0},
    {"a consensus tree's prob as inner labels",
     kConsensus,
     "prob",
     "(A_a:1.5e-01,B_b:2.0e-01,(C_c:1.0e-01,D_d:1.0e-01)9.8e-01:5.0e-02)",
     {"length_95%HPD", "length_mean", "prob", "prob(percent)", "prob+-sd", "prob_range",
      "prob_stddev"},
     1,
     0},
    {"a quoted value without its quotes",
     kConsensus,
     "prob(percent)",
     "(A_a:1.5e-01,B_b:2.0e-01,(C_c:1.0e-01,D_d:1.0e-01)98:5.0e-02)",
     {"length_95%HPD", "length_mean", "prob", "prob(percent)", "prob+-sd", "prob_range",
      "prob_stddev"},
     1,
     0},
    {"an MCC tree's posterior, replacing a written label",
     kMcc,
     "posterior",
     "((A:0.5,B:0.5)0.98:0.5,(C:1.0,D:1.0)0.7:0.0)1.0",
     {"height", "height_95%_HPD", "posterior", "rate"},
     3,
     1},
    {"a key written twice on a node counts the node once, its later value",
     kRepeated,
     "p",
     "((A:1,B:1)0.8:1,(C,D)0.7,E)1",
     {"p", "q"},
     3,
     1},
    {"a key that no node carries",
     kMcc,
     "prob",
     "((A:0.5,B:0.5):0.5,(C:1.0,D:1.0)x:0.0)",
     {"height", "height_95%_HPD", "posterior", "rate"},
     0,
     0},
};

TEST(NexusFileReader, TakesSupportFromAnnotations)
{
    for (const SupportCase& c : kSupportCases)
    {
        for (std::size_t bufferSize : kBufferSizes)
        {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            TreeChoice choice;
            // Only the key is set, so the first tree is still the one that is read.
            choice.support = c.support;
            const NexusTree tree = ReadTree(c.text, choice, bufferSize);
            // Without its second argument Newick leaves the annotations out, so this shows names,
            // labels and lengths alone.
            EXPECT_EQ(Newick(tree), c.newick);
            EXPECT_EQ(tree.droppedKeys, c.droppedKeys);
            EXPECT_EQ(tree.supportNodes, c.supportNodes);
            EXPECT_EQ(tree.supportReplaced, c.supportReplaced);
        }
    }
}

std::string TreesOf(const std::string& newick)
{
    return "#NEXUS\nbegin trees;\ntree t = " + newick + "\nend;\n";
}

// One node with many keys, one of them written again: "(A[&k0=0,...,k19=19,k3=x],B)".
std::string ManyKeys(bool asRead)
{
    // Builds both sides of one case, the file and the expected tree, so that they cannot drift
    // apart. The file has k0=0 to k19=19 and then k3=x at the end. The expected tree has no
    // twenty-first pair: x stands in k3's old place, fourth in the list.
    std::string pairs;
    // The first pair has no separator before it. The rest are joined with "," as in a file, or
    // with "|" as KivTest::Newick prints them.
    for (int i = 0; i < 20; ++i)
        pairs += (i == 0   ? ""
                  : asRead ? "|"
                           : ",") +
                 ("k" + std::to_string(i)) + "=" + (asRead && i == 3 ? "x" : std::to_string(i));
    // For the file, k3 is written in the loop with its value 3 and again here with x. That makes
    // the repeat come after many other keys, so finding the earlier one takes more than a look at
    // the last pair.
    return asRead ? "(A[" + pairs + "],B)" : TreesOf("(A[&" + pairs + ",k3=x],B);");
}

// A text of one tree and the same tree printed with each node's annotations, which shows which
// node every pair went to.
struct AnnotationCase
{
    const char* name;
    std::string text;
    // The tree as KivTest::Newick gives it with its annotations.
    std::string annotated;
};

// Pairs are printed after the node's name and before its length, wherever they stood:
// A[&x=1]:0.1[&y=2] becomes A[x=1|y=2]:0.1. One written before "(" belongs to the inner node that
// opens there, so in [&d=4]([&e=5]C,D)[&f=6] d joins f and e goes to C. Quotes round a whole value
// are dropped, but those inside braces stay, because they are needed to split the list later.
// Comments without pairs, such as [&U], leave no trace.
const AnnotationCase kAnnotationCases[] = {
    {"a MrBayes consensus tree, after nodes and after lengths", kConsensus,
     "(A_a[prob=1.0e+00|prob_stddev=0.0e+00|prob_range={1.0e+00,1.0e+00}|prob(percent)=100|"
     "prob+-sd=100+-0|length_mean=1.5e-01|length_95%HPD={1.0e-01,2.0e-01}]:1.5e-01,"
     "B_b[prob=1.0e+00]:2.0e-01,(C_c[prob=1.0e+00]:1.0e-01,D_d[prob=1.0e+00]:1.0e-01)"
     "[prob=9.8e-01|prob(percent)=98|length_mean=5.0e-02]:5.0e-02)"},
    {"a TreeAnnotator tree, leaves too, beside a written label", kMcc,
     "((A[height=0.0|height_95%_HPD={0.0,0.0}|posterior=1.0]:0.5,B[height=0.0|posterior=1.0]:"
     "0.5)[height=0.5|posterior=0.98|rate=1.2]:0.5,(C:1.0,D:1.0)x[posterior=0.7]:0.0)"
     "[height=1.0|posterior=1.0]"},
    {"a BEAST discrete trait with its sets and an HPD range",
     "#NEXUS\nbegin taxa;\n\tdimensions ntax=3;\n\ttaxlabels 'EBOV|G3686|2014-06-05' EBOV_2 "
     "EBOV_3;\nend;\nbegin trees;\n\ttranslate 1 'EBOV|G3686|2014-06-05', 2 EBOV_2, 3 EBOV_3;\n"
     "tree TREE1 = [&R] ((1[&location=\"Sierra Leone\",height=0.0]:0.5,2[&location=Guinea]:0.5)"
     "[&location=\"Sierra Leone\",location.set={\"Sierra Leone\",\"Guinea\"},location.set.prob="
     "{0.75,0.25},height_95%_HPD={1.2,3.4}]:0.5,3[&location=Liberia]:1.0)[&location=Guinea,"
     "posterior=1.0];\nend;\n",
     "((EBOV|G3686|2014-06-05[location=Sierra Leone|height=0.0]:0.5,EBOV_2[location=Guinea]:0.5)"
     "[location=Sierra Leone|location.set={\"Sierra Leone\",\"Guinea\"}|location.set.prob="
     "{0.75,0.25}|height_95%_HPD={1.2,3.4}]:0.5,EBOV_3[location=Liberia]:1.0)[location=Guinea|"
     "posterior=1.0]"},
    {"FigTree's colours and names, its block after the trees",
     TreesOf("[&R] ((A[&!color=#ff0000]:1,B:1)[&!color=#00ff00,!name=\"clade 1\"]:1,C:2);") +
         "begin figtree;\n\tset appearance.backgroundColorAttribute=\"Default\";\nend;\n",
     "((A[!color=#ff0000]:1,B:1)[!color=#00ff00|!name=clade 1]:1,C:2)"},
    {"NHX after lengths and after a label",
     TreesOf("(A:0.1[&&NHX:S=human:E=1.1.1.1],B:0.2[&&NHX:S=mouse:D=Y])root[&&NHX:B=100:D=N];"),
     "(A[S=human|E=1.1.1.1]:0.1,B[S=mouse|D=Y]:0.2)root[B=100|D=N]"},
    {"before and after a length, and between its colon and its number",
     TreesOf("(A[&x=1]:0.1[&y=2],B:[&z=3]0.2);"), "(A[x=1|y=2]:0.1,B[z=3]:0.2)"},
    {"before a node, after \"(\" or \",\": the node's that begins there",
     TreesOf("([&a=1]A,[&b=2]B[&c=3],[&d=4]([&e=5]C,D)[&f=6]);"),
     "(A[a=1],B[b=2|c=3],(C[e=5],D)[d=4|f=6])"},
    {"lists empty, nested and quoted", TreesOf("(A[&a={},b={{1,2},{3}},c={\"x,y\",z}],B);"),
     "(A[a={}|b={{1,2},{3}}|c={\"x,y\",z}],B)"},
    {"quoted values with commas, brackets and an equals sign",
     TreesOf("(A[&name=\"a, b [1]\",note=\"x=y\"],B[&name=\"\"]);"),
     "(A[name=a, b [1]|note=x=y],B[name=])"},
    {"a key again on a node: its first place, its later value",
     TreesOf("(A[&x=1]:1[&x=2,y=3],B[&x=1,x=4]);"), "(A[x=2|y=3]:1,B[x=4])"},
    {"many keys on a node, one again", ManyKeys(false), ManyKeys(true)},
    {"comments without pairs, and the tree's own", TreesOf("[&R] (A[&W 0.5],B[&U][plain]);"),
     "(A,B)"},
    {"a value that looks like markup stays text",
     TreesOf("(A[&x=\"<script>alert(1)</script>\"],B);"), "(A[x=<script>alert(1)</script>],B)"},
    {"pairs over lines", TreesOf("(A[&a=1,\r\n b = 2\n],B);"), "(A[a=1|b=2],B)"},
};

// Annotations must be kept for leaves and inner nodes alike, with no key asked for as support.
TEST(NexusFileReader, KeepsEveryNodesAnnotations)
{
    for (const AnnotationCase& c : kAnnotationCases)
    {
        for (std::size_t bufferSize : kBufferSizes)
        {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            const NexusTree tree = ReadTree(c.text, {}, bufferSize);
            // The true asks for the annotations in the output. Order counts in the comparison:
            // pairs must appear as first met on the node.
            EXPECT_EQ(Newick(tree, true), c.annotated);
        }
    }
}

// A drawing asks for one key at a node; a tree without annotations has none anywhere.
TEST(NexusTree, FindsAnAnnotationByKey)
{
    // The nodes come parent first, then each child with all that lies below it. In kMcc, 0 is the
    // root, 1 the parent of A and B, and 2 the leaf A, which is what the numbers below rely on.
    const NexusTree tree = ReadTree(kMcc);
    EXPECT_EQ(tree.FindAnnotation(0, "posterior"), "1.0");
    EXPECT_EQ(tree.FindAnnotation(2, "height_95%_HPD"), "{0.0,0.0}");
    // The rate stands on node 1, A's parent. A key is looked for at the node itself and not
    // further up, and a missing one gives no value, which is not the same as an empty one.
    EXPECT_EQ(tree.FindAnnotation(2, "rate"), std::nullopt);
    const NexusTree plain = ReadTree(TreesOf("((A,B),C);"));
    // A plain tree stores nothing for its annotations, not even a row of zero starts. Code that
    // reads annotationStart directly must allow for that.
    EXPECT_TRUE(plain.annotations.empty() && plain.annotationStart.empty());
    // Asking for the count must therefore work while annotationStart is empty, for every node up
    // to the last.
    for (std::size_t i = 0; i < plain.nodes.size(); ++i)
        EXPECT_EQ(plain.AnnotationCount(i), 0u);
}

// The text is what stands inside the comment after "[&". That is why the NHX rows begin with
// "&NHX": in the file they are written "[&&NHX:".
struct SplitCase
{
    const char* text;
    // The views point into string literals, which last as long as the program, so the table needs
    // no storage of its own for them.
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
};

// Commas part the pairs only outside quotes and braces, and blanks round a key or value go. A
// piece without "=" or without a key gives nothing, while "k=" gives an empty value. An open quote
// or brace takes in all that follows: a="x,b=1 is one pair whose value keeps its quote. After
// "&NHX", in capitals, ":" parts the pairs instead. In small letters it is no mark, so "&nhx:S=a"
// is one plain pair with the key "&nhx:S".
const SplitCase kSplitCases[] = {
    {"prob=0.98", {{"prob", "0.98"}}},
    {"height_95%_HPD={1.2,3.4},posterior=1", {{"height_95%_HPD", "{1.2,3.4}"}, {"posterior", "1"}}},
    {"name=\"a,b\", rate = 2 ", {{"name", "a,b"}, {"rate", "2"}}},
    {"set={{1,2},{3}},x=1", {{"set", "{{1,2},{3}}"}, {"x", "1"}}},
    {"U", {}},
    {"W 0.5", {}},
    {"=1,k=", {{"k", ""}}},
    {"", {}},
    {",a=1", {{"a", "1"}}},
    {"a=\"\"", {{"a", ""}}},
    {"a=\"", {{"a", "\""}}},
    {"a=\"x,b=1", {{"a", "\"x,b=1"}}},
    {"a={1,b=1", {{"a", "{1,b=1"}}},
    {"&NHX:S=human:B=100", {{"S", "human"}, {"B", "100"}}},
    {"&NHX", {}},
    {"&NHX:T=9606:x", {{"T", "9606"}}},
    {"&nhx:S=a", {{"&nhx:S", "a"}}},
};

TEST(SplitAnnotation, GivesKeysAndValues)
{
    // The input is printed on a failure, since the line is the same for each row.
    for (const SplitCase& c : kSplitCases)
        EXPECT_EQ(NexusReader::SplitAnnotation(c.text), c.pairs) << c.text;
}

// A value as SplitAnnotation gives it, braces included, and the items that it must fall into.
struct ListCase
{
    const char* value;
    std::vector<std::string_view> items;
};

// Only the outer braces are taken off, so {{1,2},{3}} gives {1,2} and {3}, which can be split
// again. Quoted items lose their quotes and keep their commas. Braces with nothing but blanks give
// no items, yet {1,,2} keeps its empty middle one. A value that is not a closed list comes back
// whole as one item: "0.98", the empty text, and also "{1,2" with its brace left open.
const ListCase kListCases[] = {
    {"{1.2,3.4}", {"1.2", "3.4"}},
    {" { 1.2 , 3.4 } ", {"1.2", "3.4"}},
    {"{}", {}},
    {"{ }", {}},
    {"{{1,2},{3}}", {"{1,2}", "{3}"}},
    {"{\"Sierra Leone\",\"a,b\",c}", {"Sierra Leone", "a,b", "c"}},
    {"{1,,2}", {"1", "", "2"}},
    {"0.98", {"0.98"}},
    {"", {""}},
    {"{1,2", {"{1,2"}},
};

TEST(SplitList, GivesTheItemsOfAListValue)
{
    // A plain value gives a list of one, so a caller can treat single values and lists alike.
    for (const ListCase& c : kListCases)
        EXPECT_EQ(NexusReader::SplitList(c.value), c.items) << c.value;
}

// Annotations are tokens of their own only while they are kept; other comments never are.
TEST(NexusTokenizer, GivesAnnotationsWhileKept)
{
    for (std::size_t bufferSize : kBufferSizes)
    {
        SCOPED_TRACE(bufferSize);
        // The text has an annotation right against a word, a plain comment, an annotation with a
        // nested comment and a CR LF inside, and one more after keeping is switched off. Reading
        // uses the stream up, so each buffer size gets a new one.
        std::istringstream in("a[&x=1]b [c] [&y=[n]\r\nz] ; [&skipped] d");
        NexusReader::NexusTokenizer tokenizer(in, bufferSize);
        EXPECT_EQ(tokenizer.Next().text, "a");
        // Switched on after "a" has been given but before the comment that touches it. The change
        // must hold from the very next token, even if the buffer already contains that text.
        tokenizer.SetKeepAnnotations(true);
        const NexusReader::Token& first = tokenizer.Next();
        EXPECT_EQ(first.kind, NexusReader::TokenKind::Annotation);
        EXPECT_EQ(first.text, "x=1");
        // Columns count from 1, and the place is that of the "[", not of the text after "[&".
        EXPECT_EQ(first.column, 2u);
        EXPECT_EQ(tokenizer.Next().text, "b");
        // Skips "[c]" on the way: it has no "&", so it is no token even while annotations are
        // kept.
        const NexusReader::Token& second = tokenizer.Next();
        EXPECT_EQ(second.kind, NexusReader::TokenKind::Annotation);
        // The nested "[n]" stays in the text and its "]" does not end the annotation. The CR LF
        // becomes a single "\n", also when the buffer ends between the two characters.
        EXPECT_EQ(second.text, "y=[n]\nz");
        EXPECT_EQ(tokenizer.Next().text, ";");
        // From here on an annotation is passed over like any other comment, so the next token is
        // "d" and not "skipped".
        tokenizer.SetKeepAnnotations(false);
        EXPECT_EQ(tokenizer.Next().text, "d");
        EXPECT_EQ(tokenizer.Next().kind, NexusReader::TokenKind::End);
    }
}

} // namespace
