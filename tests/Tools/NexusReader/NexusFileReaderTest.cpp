#include "Tools/NexusReader/NexusFileReader.h"

#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Support/Corpus.h"
#include "Tools/NexusReader/ReadError.h"
#include "Tools/NexusReader/ReaderFixtures.h"

namespace
{

using KivTest::ChoiceCase;
using KivTest::ExpectChosen;
using KivTest::kBufferSizes;
using KivTest::Newick;
using KivTest::ReadFailure;
using KivTest::ReadTree;
using NexusReader::NexusFileReader;
using NexusReader::NexusNode;
using NexusReader::NexusTree;
using NexusReader::ReadError;
using NexusReader::TreeChoice;

struct DialectCase
{
    const char* name;
    const char* text;
    const char* treeName;
    // Lengths are compared as text, so ".5" must come back as ".5" and not as "0.5". An empty
    // string marks a text that must be refused.
    const char* newick;
};

// Some rows fix a choice between possible readings. A TRANSLATE label given twice takes the later
// name, so "1 a, 1 b" turns (1) into (b). A doubled quote stands for one, so 'O''Neil' is O'Neil.
// CR LF inside a quoted word becomes a single LF. A comment separates words, so "a[x]b" is two
// names without a comma and not the name "ab".
const DialectCase kDialectCases[] = {
    {"lower-case keywords, TAXA block, several TRANSLATE pairs a line",
     "#nexus\nbegin taxa;\n  dimensions ntax=3;\n  taxlabels A B C;\nend;\nbegin trees;\n"
     "  translate 1 A, 2 B,\n    3 C;\n  tree STATE_0 = [&U] (1:0.5,(2:1e-3,3:-2)0.95:7);\nend;\n",
     "STATE_0", "(A:0.5,(B:1e-3,C:-2)0.95:7)"},
    {"mixed-case keywords", "#Nexus\nBegin Trees;\n Tree t = (a,b);\nEnd;\n", "t", "(a,b)"},
    {"CR LF line ends", "#NEXUS\r\nBEGIN TREES;\r\nTREE t = (a,\r\nb);\r\nEND;\r\n", "t", "(a,b)"},
    {"lone CR line ends", "#NEXUS\rBEGIN TREES;\rTREE t = (a,\rb);\rEND;\r", "t", "(a,b)"},
    {"byte-order mark and blanks after #NEXUS",
     "\xEF\xBB\xBF#NEXUS  \t\nBEGIN TREES; TREE t = (a,b); END;", "t", "(a,b)"},
    {"#NEXUS left off before the first block", "[from a database]\nBEGIN TREES; TREE t = (a); END;",
     "t", "(a)"},
    {"comments between any two tokens and nested",
     "#NEXUS[a]BEGIN[b]TREES[c];[d]TREE[e]t[f]=[&R][g[h]i](a[x]:[y]1[&z],b)[j];[k]END[l];", "t",
     "(a:1,b)"},
    {"a comment ends a word", "#NEXUS\nBEGIN TREES; TREE t = (a[x]b,c); END;", "t", ""},
    {"quoted words with blanks, doubled quotes and punctuation",
     "#NEXUS\nBEGIN TREES; TREE 'my tree' = ('a b':1,'O''Neil','(x,y);[z]')'inner x'; END;",
     "my tree", "(a b:1,O'Neil,(x,y);[z])inner x"},
    {"any line break in a quoted word as one LF",
     "#NEXUS\nBEGIN TREES; TREE t = ('a\r\nb','c\rd','e\nf'); END;", "t", "(a\nb,c\nd,e\nf)"},
    {"underscores kept as written", "#NEXUS\nBEGIN TREES; TREE t = (Homo_sapiens,'Pan_x'); END;",
     "t", "(Homo_sapiens,Pan_x)"},
    {"TAXA numbers without TRANSLATE",
     "#NEXUS\nBEGIN TAXA; TAXLABELS X 'Y y' Z; END;\nBEGIN TREES; TREE t = (1,(2,3)); END;", "t",
     "(X,(Y y,Z))"},
    {"names directly, no TAXA and no TRANSLATE", "#NEXUS\nBEGIN TREES; TREE t = (1,(2,3)); END;",
     "t", "(1,(2,3))"},
    {"TAXA numbers with leading zeros",
     "#NEXUS\nBEGIN TAXA; TAXLABELS X Y; END;\nBEGIN TREES; TREE t = (01,002); END;", "t", "(X,Y)"},
    {"TAXA names directly beside numbers",
     "#NEXUS\nBEGIN TAXA; TAXLABELS X Y; END;\nBEGIN TREES; TREE t = (X,2); END;", "t", "(X,Y)"},
    {"TRANSLATE to quoted names, label missing from it kept as written",
     "#NEXUS\nBEGIN TREES; TRANSLATE 1 'a b', 2 c_d; TREE t = (1,2,e); END;", "t", "(a b,c_d,e)"},
    {"TRANSLATE with a \",\" before its \";\"",
     "#NEXUS\nBEGIN TREES; TRANSLATE 1 a, 2 b,; TREE t = (1,2); END;", "t", "(a,b)"},
    {"TRANSLATE label given twice keeps the last name",
     "#NEXUS\nBEGIN TREES; TRANSLATE 1 a, 1 b; TREE t = (1); END;", "t", "(b)"},
    {"UTREE and a default-tree star", "#NEXUS\nBEGIN TREES; UTREE * PAUP_1 = (a,b); END;", "PAUP_1",
     "(a,b)"},
    {"other blocks skipped with quotes and comments holding ; and END",
     "#NEXUS\nBEGIN CHARACTERS; [end;] FORMAT symbols='a;b end;'; MATRIX a 01 b 10;\nEND;\n"
     "begin mrbayes; set autoclose=yes; mcmc; end;\nBEGIN TREES; TREE t = (a,b); ENDBLOCK;",
     "t", "(a,b)"},
    {"commands between blocks passed by",
     "#NEXUS\nset warntree=no;\nBEGIN TREES; TREE t = (a,b); END;", "t", "(a,b)"},
    {"branch lengths of every form",
     "#NEXUS\nBEGIN TREES; TREE t = (a:3,b:.5,c:2.,d:1.5E+3,e:-0.25,f:+1e-05); END;", "t",
     "(a:3,b:.5,c:2.,d:1.5E+3,e:-0.25,f:+1e-05)"},
    {"inner labels, support values and a root label with a length",
     "#NEXUS\nBEGIN TREES; TREE t = ((a,b)0.98:1,(c,d)'clade x')root:0.0; END;", "t",
     "((a,b)0.98:1,(c,d)clade x)root:0.0"},
    {"empty leaves", "#NEXUS\nBEGIN TREES; TREE t = (,a,(,)); END;", "t", "(,a,(,))"},
    {"a single leaf", "#NEXUS\nBEGIN TREES; TREE t = a:1; END;", "t", "a:1"},
    {"END as the last word without its \";\"", "#NEXUS\nBEGIN TREES; TREE t = (a,b); END", "t",
     "(a,b)"},
};

TEST(NexusFileReader, ReadsDialects)
{
    for (const DialectCase& c : kDialectCases)
    {
        // Small buffers split keywords, quotes and CR LF pairs between two fills, which must not
        // change the result.
        for (std::size_t bufferSize : kBufferSizes)
        {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            if (*c.newick == '\0')
            {
                EXPECT_TRUE(ReadFailure(c.text, {}, bufferSize));
                // A refused text leaves no tree to compare.
                continue;
            }
            const NexusTree tree = ReadTree(c.text, {}, bufferSize);
            EXPECT_EQ(tree.name, c.treeName);
            EXPECT_EQ(Newick(tree), c.newick);
        }
    }
}

// Three trees over two blocks, each block with a TRANSLATE of its own; the last block has none.
const char kThreeTrees[] = "#NEXUS\n"
                           "BEGIN TAXA; TAXLABELS P Q R; END;\n"
                           "BEGIN TREES;\n"
                           "  TRANSLATE 1 a, 2 b;\n"
                           "  TREE one = (1,2);\n"
                           "  TREE two = (2,(1,1));\n"
                           "END;\n"
                           "BEGIN TREES;\n"
                           "  TREE three = (1,(2,3));\n"
                           "  TREE broken = (((;\n"
                           "END;\n";

// After the choice, the flag says whether to read on and count the trees behind the chosen one;
// without it the count is 0. The count of 4 includes "broken", whose Newick text is faulty, so
// trees that are only counted must not raise errors. A name goes before the index: {1, "three"}
// gives tree 3. That tree's 1 is P from TAXA and not "a", since a TRANSLATE table ends with its
// block.
const ChoiceCase kChoiceCases[] = {
    {"first by default", {}, true, "one", 1, 4, "(a,b)"},
    {"by index", {2, ""}, true, "two", 2, 4, "(b,(a,a))"},
    {"by name, in a later block without TRANSLATE", {1, "three"}, true, "three", 3, 4, "(P,(Q,R))"},
    {"stopping at the chosen tree leaves the count unknown",
     {2, ""},
     false,
     "two",
     2,
     0,
     "(b,(a,a))"},
};

TEST(NexusFileReader, ChoosesTrees)
{
    for (const ChoiceCase& c : kChoiceCases)
    {
        SCOPED_TRACE(c.name);
        // The buffer of 1 MiB holds the whole text, so these rows test the choice alone.
        ExpectChosen(kThreeTrees, c, 1 << 20);
    }
}

// The tree is a million levels deep, so code that called itself once per level could run out of
// stack while reading.
TEST(NexusFileReader, BuildsMillionDeepCaterpillar)
{
    constexpr std::size_t kDepth = 1000000;
    std::string text = "#NEXUS\nBEGIN TREES; TREE deep = ";
    text.append(kDepth, '(');
    text += "a";
    for (std::size_t i = 0; i < kDepth; ++i)
        text += ",b:1)";
    text += "; END;\n";
    const NexusTree tree = ReadTree(text);
    EXPECT_EQ(tree.leafCount, kDepth + 1);
    // Every "(" makes an inner node and there is one leaf more than that, hence 2 * kDepth + 1
    // nodes. They are stored in the order of the text: the brackets take 0 to kDepth - 1, each the
    // child of the one before, and "a" comes next at kDepth. The size is asserted because the
    // lines below index into the vector.
    ASSERT_EQ(tree.nodes.size(), 2 * kDepth + 1);
    EXPECT_EQ(tree.nodes[kDepth - 1].parent, kDepth - 2);
    EXPECT_EQ(tree.GetLabel(tree.nodes[kDepth]), "a");
}

struct ErrorCase
{
    const char* name;
    const char* text;
    std::size_t line;
    std::size_t column;
    const char* message;
};

const ErrorCase kErrorCases[] = {
    {"not a NEXUS file", "hello world", 1, 1,
     "expected \"#NEXUS\" at the start of the file, found \"hello\""},
    {"empty file", "", 1, 1,
     "expected \"#NEXUS\" at the start of the file, found the end of the file"},
    {"tree name without \"=\"", "#NEXUS\nBEGIN TREES;\n  TREE t (a,b);\nEND;", 3, 10,
     "expected \"=\" after the tree name, found \"(\""},
    {"position after CR LF and lone CR", "#NEXUS\r\nBEGIN TREES;\r\rTREE t = (a b);\r\nEND;", 4, 13,
     "expected \",\" or \")\" in the tree, found \"b\""},
    {"tree without a name", "#NEXUS\nBEGIN TREES; TREE = (a); END;", 2, 19,
     "expected a tree name after \"TREE\", found \"=\""},
    {"empty tree", "#NEXUS\nBEGIN TREES; TREE t = ; END;", 2, 23,
     "expected a tree in Newick form after \"=\", found \";\""},
    {"tree cut off by the end", "#NEXUS\nBEGIN TREES; TREE t = (a,(b", 2, 28,
     "expected \",\" or \")\" in the tree, found the end of the file"},
    {"one \")\" too many", "#NEXUS\nBEGIN TREES; TREE t = (a,b)); END;", 2, 28,
     "expected \";\" after the tree, found \")\""},
    {"two trees in one statement", "#NEXUS\nBEGIN TREES; TREE t = (a,b)(c,d); END;", 2, 28,
     "expected \";\" after the tree, found \"(\""},
    {"branch length not a number", "#NEXUS\nBEGIN TREES; TREE t = (a:x,b); END;", 2, 26,
     "expected a branch length after \":\", found \"x\""},
    {"branch length missing", "#NEXUS\nBEGIN TREES; TREE t = (a:,b); END;", 2, 26,
     "expected a branch length after \":\", found \",\""},
    {"TRANSLATE entries without \",\"",
     "#NEXUS\nBEGIN TREES; TRANSLATE 1 a 2 b; TREE t = (1); END;", 2, 28,
     "expected \",\" or \";\" after the TRANSLATE entry \"1\", found \"2\""},
    {"TRANSLATE label without a name", "#NEXUS\nBEGIN TREES; TRANSLATE 1 a, 2; END;", 2, 30,
     "expected a taxon name after the TRANSLATE label \"2\", found \";\""},
    {"taxon number past the TAXA block",
     "#NEXUS\nBEGIN TAXA; TAXLABELS P Q; END;\nBEGIN TREES; TREE t = (1,3); END;", 3, 26,
     "expected a taxon number from 1 to 2, found \"3\""},
    {"other block without END", "#NEXUS\n  begin data; matrix a 0;\n", 3, 1,
     "expected \"END;\" to close the block \"DATA\" begun at 2:3, found the end of the file"},
    {"unclosed comment", "#NEXUS\nBEGIN TREES; [a [b] c\n TREE t = (a); END;", 2, 14,
     "expected \"]\" to close this comment, found the end of the file"},
    {"unclosed quote", "#NEXUS\nBEGIN TREES; TREE t = ('a,b); END;\n", 2, 24,
     "expected \"'\" to close this quoted word, found the end of the file"},
    {"BEGIN without a block name", "#NEXUS\nBEGIN ;", 2, 7,
     "expected a block name after \"BEGIN\", found \";\""},
    {"block name without \";\"", "#NEXUS\nBEGIN TREES TREE t = (a); END;", 2, 13,
     "expected \";\" after the block name \"TREES\", found \"TREE\""},
    {"long word shortened in the message",
     "#NEXUS\nBEGIN TREES; TREE t = (a b123456789012345678901234567890123456789012345); END;", 2,
     26,
     "expected \",\" or \")\" in the tree, found \"b123456789012345678901234567890123456789…\""},
};

TEST(NexusFileReader, ReportsPositionedErrors)
{
    for (const ErrorCase& c : kErrorCases)
    {
        for (std::size_t bufferSize : kBufferSizes)
        {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            const auto error = ReadFailure(c.text, {}, bufferSize);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->GetMessage(), c.message);
            EXPECT_EQ(error->GetLine(), c.line);
            EXPECT_EQ(error->GetColumn(), c.column);
            // The full text is the position followed by the message, so the parts and the whole
            // must agree.
            EXPECT_EQ(std::string(error->what()),
                      std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + c.message);
        }
    }
}

struct FileErrorCase
{
    const char* name;
    const char* text;
    TreeChoice choice;
    const char* message;
};

// Tree names are compared with their case: "Three" does not find "three", nor does the reader fall
// back on index 1. The blocks are listed in the order read, with names in capitals, and a TREES
// block without trees counts too.
const FileErrorCase kFileErrorCases[] = {
    {"blocks without trees",
     "#NEXUS\nBEGIN TAXA; TAXLABELS a; END;\nBEGIN CHARACTERS; MATRIX a 0; END;\n"
     "BEGIN TREES; END;",
     {},
     "no TREES block with a tree (3 blocks read: TAXA, CHARACTERS, TREES)"},
    {"no blocks at all", "#NEXUS\n[nothing]\n", {}, "no TREES block with a tree (0 blocks read)"},
    {"index past the last tree", kThreeTrees, {5, ""}, "no tree 5 (4 trees in the file)"},
    {"no tree of that name",
     kThreeTrees,
     {1, "Three"},
     "no tree named \"Three\" (4 trees in the file)"},
};

TEST(NexusFileReader, ReportsFileWithoutTheTree)
{
    for (const FileErrorCase& c : kFileErrorCases)
    {
        SCOPED_TRACE(c.name);
        const auto error = ReadFailure(c.text, c.choice);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetMessage(), c.message);
        EXPECT_EQ(error->GetLine(), 0u);
        EXPECT_EQ(std::string(error->what()), c.message);
    }
}

// Delivers `size` bytes of text, then fails the way a disk does.
class FailingBuffer final : public std::streambuf
{
public:
    FailingBuffer(std::string text) : m_text(std::move(text))
    {
        // The read pointers go into the member, as the parameter has been moved from by now. The
        // text must stay unchanged while a stream reads it.
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    // Called once the text is used up. The read functions of std::istream catch the exception and
    // set badbit, so a failed read is told from a plain end of file by the state of the stream.
    int_type underflow() override { throw std::ios_base::failure("disk gone"); }

private:
    std::string m_text;
};

TEST(NexusFileReader, ReportsStreamThatFails)
{
    FailingBuffer buffer("#NEXUS\nBEGIN TREES;\n TREE t = (a,");
    std::istream in(&buffer);
    try
    {
        // With a buffer of 4 for 33 bytes of text, the failure comes in the middle of the tree and
        // not at the first fill.
        NexusFileReader(in, 4).Read({});
        ADD_FAILURE() << "threw nothing";
    }
    catch (const ReadError& e)
    {
        EXPECT_EQ(e.GetMessage(), "the file could not be read");
        // Two line breaks come before the failure. Unlike a missing tree, a failed read does
        // report how far it got.
        EXPECT_EQ(e.GetLine(), 3u);
    }
}

class NexusFileReaderCorpus : public testing::TestWithParam<std::string>
{
};

// Every real file gives a tree or one ReadError, and the same with a buffer of a few bytes.
TEST_P(NexusFileReaderCorpus, ReadsTreeOrReportsError)
{
    // An empty name stands for a missing corpus, and the test then shows as skipped instead of
    // passing without having read anything.
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus at " << KivTest::CorpusFolder() << " (KIV_CORPUS_DIR)";
    std::ifstream file(KivTest::CorpusFolder() / GetParam(), std::ios::binary);
    // The extra brackets around the first argument are needed: without them the line would declare
    // a function named text.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::string outcome[2];
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            const NexusTree tree = ReadTree(text, {}, i == 0 ? 1 << 20 : 7);
            ASSERT_FALSE(tree.nodes.empty());
            // A parent is stored before its children, so one pass over the nodes meets each parent
            // first. The root at 0 has no parent to check and is left out.
            for (std::size_t n = 1; n < tree.nodes.size(); ++n)
                ASSERT_LT(tree.nodes[n].parent, n);
            // Name, index and count go in with the tree, so a difference in any of them between
            // the two buffer sizes shows up.
            outcome[i] = tree.name + " " + std::to_string(tree.index) + "/" +
                         std::to_string(tree.count) + " " + Newick(tree);
        }
        catch (const ReadError& e)
        {
            outcome[i] = e.what();
        }
    }
    // If one size gives a tree and the other an error, the strings differ as well.
    EXPECT_EQ(outcome[0], outcome[1]);
    RecordProperty("outcome", outcome[0].substr(0, 200));
}

// Googletest wants test names that are unique and free of characters such as "." or "/", so file
// names are converted first.
INSTANTIATE_TEST_SUITE_P(Corpus, NexusFileReaderCorpus, testing::ValuesIn(KivTest::CorpusFiles()),
                         [](const auto& info) { return KivTest::CorpusTestName(info.param); });

} // namespace
