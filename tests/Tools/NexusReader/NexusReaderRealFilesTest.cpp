// kivhost's reader on files as programs write them and as they come damaged: logs cut short,
// faults after the chosen tree, text between blocks, files joined end to end, the dialects of
// block ends and TRANSLATE, and which TAXA block a tree means.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/ReaderFixtures.h"

namespace
{

using KivTest::Newick;
using KivTest::ReadFailure;
using KivTest::ReadTree;
using NexusReader::NexusTree;
using NexusReader::TreeChoice;

const std::size_t kBufferSizes[] = {NexusReader::NexusTokenizer::kBufferSize, 4, 5, 7};

// A MrBayes-like log of three trees, each named by its TRANSLATE label.
const std::string kLog = "#NEXUS\n"
                         "begin trees;\n"
                         "   translate 1 Aa, 2 Bb, 3 Cc;\n"
                         "   tree gen.1 = [&U] (1:0.1,(2:0.2,3:0.3):0.4);\n"
                         "   tree gen.2 = [&U] (2:0.1,(1:0.2,3:0.3):0.4);\n"
                         "   tree gen.3 = [&U] (3:0.1,(1:0.2,2:0.3):0.4);\n";

struct ReadCase
{
    const char* name;
    std::string text;
    TreeChoice choice;
    const char* treeName;
    const char* newick;
    std::size_t count;
    const char* damage;
    bool cut;
    std::vector<std::string> notes;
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
     kCutAt2,
     true,
     {}},
    {"a log cut inside a quoted name",
     kLog + "   tree 'gen.4",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     kCutAt2,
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
     kLog + "   tree gen.4 = (1,2,3)\nend;\n",
     {},
     "gen.1",
     "(Aa:0.1,(Bb:0.2,Cc:0.3):0.4)",
     3,
     "8:1: expected \";\" to end tree 4 before \"end\" (the tree statement has no \";\" of its "
     "own)",
     false,
     {}},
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
};

// Two files joined with cat: the second "#NEXUS" is text between blocks, and each file's trees
// keep their own TAXA block and TRANSLATE table.
const std::string kJoined = "#NEXUS\nbegin taxa; taxlabels A B; end;\n"
                            "begin trees; translate 1 A, 2 B; tree one = (1,2); end;\n"
                            "#NEXUS\nbegin taxa; taxlabels X Y Z; end;\n"
                            "begin trees; tree two = (3,(1,2)); tree three = (1,2,3); end;\n";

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
};

void ExpectRead(const ReadCase& c)
{
    for (std::size_t bufferSize : kBufferSizes)
    {
        SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
        const NexusTree tree = ReadTree(c.text, c.choice, bufferSize);
        EXPECT_EQ(tree.name, c.treeName);
        EXPECT_EQ(Newick(tree), c.newick);
        EXPECT_EQ(tree.count, c.count);
        EXPECT_EQ(tree.damage, c.damage);
        EXPECT_EQ(tree.cut, c.cut);
        EXPECT_EQ(tree.notes, c.notes);
    }
}

TEST(NexusFileReader, ReadsFilesAsProgramsWriteAndDamageThem)
{
    for (const ReadCase& c : kReadCases)
        ExpectRead(c);
}

TEST(NexusFileReader, GivesEveryTreeOfJoinedFiles)
{
    for (const ReadCase& c : kJoinedCases)
        ExpectRead(c);
}

struct FailureCase
{
    const char* name;
    std::string text;
    TreeChoice choice;
    const char* what;
};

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
         choice.number = "99999999999999999999";
         return choice;
     }(),
     "no tree 99999999999999999999 (3 trees in the file)"},
    {"the chosen tree without its \";\" before END",
     "#NEXUS\nbegin trees; tree t = (a,b)\nend;\n",
     {},
     "3:1: expected \";\" after the tree (the tree statement has no \";\" of its own), found "
     "\"end\""},
    {"LINK TAXA to a block that is not there",
     "#NEXUS\nbegin taxa; title A; taxlabels P; end;\nbegin trees; link taxa = B; tree t = (1);"
     " end;\n",
     {},
     "3:26: expected the title of a TAXA block read before, found \"B\""},
    {"a label after a support value",
     "#NEXUS\nbegin trees; tree t = ((a,b)x::96,c); end;\n",
     {},
     "2:31: expected a branch length after \":\", found \":\""},
};

TEST(NexusFileReader, ReportsWhatCostsTheTree)
{
    for (const FailureCase& c : kFailureCases)
    {
        SCOPED_TRACE(c.name);
        const auto error = ReadFailure(c.text, c.choice);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->what(), std::string(c.what));
    }
}

} // namespace
