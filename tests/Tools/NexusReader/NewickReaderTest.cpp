/*
 * Checks how the Newick part of a tree statement is read, from the first token after "=" to the
 * closing ";". Each table row goes through ReadNewick, which builds the name sources, runs a
 * NewickReader over a NexusTokenizer and turns the outcome into one string: the tree written out
 * again, or the error's text. The test can therefore compare good and faulty input in the same
 * way, and it repeats each row for several buffer sizes.
 */
#include "Tools/NexusReader/NewickReader.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Tools/NexusReader/ReadError.h"
#include "Tools/NexusReader/ReaderFixtures.h"

namespace
{

using KivTest::kBufferSizes;
using KivTest::Newick;
using NexusReader::NewickReader;
using NexusReader::NexusTokenizer;
using NexusReader::NexusTree;
using NexusReader::ReadError;
using NexusReader::TaxonLabels;
using NexusReader::TranslateTable;

// What a tree's names may come from: TRANSLATE (1 Alpha, 2 Beta, x Gamma) and TAXA (Ape, Bat,
// Cat), either, or none.
enum Names
{
    // Neither source is passed to the reader, so names stand as written.
    kWords,
    kTable,
    kTaxa,
    kBoth
};

struct NewickCase
{
    const char* name;
    Names names;
    const char* text;
    // The tree as Newick text again, or "LINE:COLUMN: message" of the error.
    const char* result;
    // Stays 0 in the rows of errors, as a read that throws sets no count.
    std::size_t leafCount = 0;
};

// Names are looked up in TRANSLATE first, then in TAXA. With both, "(1,x,3,cat)" gives Alpha and
// Gamma from the table; 3 is no label there, so it is the third taxon, Cat, and "cat" finds Cat
// whatever its case. Leading zeros do not matter (002 is Bat), but a quoted '1' is a name and not
// a number. The value after "::" becomes the node's label, so "(A,B)::96" comes back as "(A,B)96".
const NewickCase kNewickCases[] = {
    {"leaves and inner nodes", kWords, "((A,B),C);", "((A,B),C)", 3},
    {"lengths, inner labels and a rooted label", kWords, "((A:1,B:2.5e-3)x:0.1,C:-1)root:0;",
     "((A:1,B:2.5e-3)x:0.1,C:-1)root:0", 3},
    {"a single leaf", kWords, "A:1;", "A:1", 1},
    {"empty leaves", kWords, "(,(,A):1,);", "(,(,A):1,)", 4},
    {"quoted names keep blanks and brackets", kWords, "('A b','c[1]':2);", "(A b,c[1]:2)", 2},
    {"support after an empty length", kWords, "((A,B)::96,C);", "((A,B)96,C)", 3},
    {"a length then nothing after the double colon", kWords, "((A,B):1,C);", "((A,B):1,C)", 3},
    {"comments anywhere", kWords, "[c]([x]A[y]:[z]1,B)[w];", "(A:1,B)", 2},
    {"tree annotations before the root", kWords, "[&R] [&lnP=-3] (A,B);", "(A,B)", 2},
    {"names through TRANSLATE", kTable, "((1,2),x,3);", "((Alpha,Beta),Gamma,3)", 4},
    {"numbers and labels of the TAXA block", kTaxa, "((3,'1'),bat,Dog,002);",
     "((Cat,1),Bat,Dog,Bat)", 5},
    {"TRANSLATE before TAXA", kBoth, "(1,x,3,cat);", "(Alpha,Gamma,Cat,Cat)", 4},
    {"no tree", kWords, ";", "1:1: expected a tree in Newick form after \"=\", found \";\""},
    {"the input ends", kWords, "",
     "1:1: expected a tree in Newick form after \"=\", found the "
     "end of the file"},
    {"no semicolon", kWords, "(A,B)",
     "1:6: expected \";\" after the tree, found the end of the file"},
    {"a node after the root", kWords, "(A,B)C D;",
     "1:8: expected \";\" after the tree, found \"D\""},
    {"a second tree", kWords, "(A,B)(C);", "1:6: expected \";\" after the tree, found \"(\""},
    {"one \")\" too many", kWords, "(A,B));", "1:6: expected \";\" after the tree, found \")\""},
    {"a tree left open", kWords, "((A,B);",
     "1:7: expected \",\" or \")\" in the tree, found \";\""},
    {"two names without a comma", kWords, "(A B);",
     "1:4: expected \",\" or \")\" in the tree, found \"B\""},
    {"a length that is no number", kWords, "(A:x,B);",
     "1:4: expected a branch length after \":\", found \"x\""},
    {"a quoted length", kWords, "(A:'1',B);",
     "1:4: expected a branch length after \":\", found \"1\""},
    {"nothing after the double colon", kWords, "((A,B)::,C);",
     "1:9: expected a support value after \"::\", found \",\""},
    {"the block's end on the line after the root", kWords, "(A,B)\nend;",
     "2:1: expected \";\" after the tree (the tree statement has no \";\" of its own), found "
     "\"end\""},
    {"the next tree after a root label", kWords, "(A,B)x TREE t = (C);",
     "1:8: expected \";\" after the tree (the tree statement has no \";\" of its own), found "
     "\"TREE\""},
    {"a taxon number beyond the block", kTaxa, "(1,4);",
     "1:4: expected a taxon number from 1 to 3, found \"4\""},
    {"a taxon number that is no TRANSLATE label", kBoth, "(1,0);",
     "1:4: expected a taxon number from 1 to 3 or a TRANSLATE label, found \"0\""},
};

// Reads `text` as the Newick part of a tree statement; a word after its ";" is left to the caller.
std::string ReadNewick(const NewickCase& c, std::size_t bufferSize, std::size_t* leafCount)
{
    TranslateTable table;
    table.Add("1", "Alpha");
    table.Add("2", "Beta");
    table.Add("x", "Gamma");
    table.Index();
    TaxonLabels taxa;
    for (const char* label : {"Ape", "Bat", "Cat"})
        taxa.Add(label);
    const bool withTable = c.names == kTable || c.names == kBoth;
    const bool withTaxa = c.names == kTaxa || c.names == kBoth;
    const std::string text = c.text;
    // A text that ends in ";" gets one more word behind it, to show that the reader stops right
    // after the semicolon. Other texts stay as they are, because their errors depend on where the
    // input ends. The test for empty comes first, as back() needs at least one character.
    const bool whole = !text.empty() && text.back() == ';';
    std::istringstream in(whole ? text + " after" : text);
    NexusTokenizer tokenizer(in, bufferSize);
    NewickReader reader(tokenizer);
    try
    {
        // A null pointer tells the reader that the file has no such source of names.
        const NexusTree tree =
            reader.Read(withTable ? &table : nullptr, withTaxa ? &taxa : nullptr, "");
        if (whole)
        {
            EXPECT_EQ(tokenizer.Next().text, "after");
        }
        *leafCount = tree.leafCount;
        return Newick(tree);
    }
    catch (const ReadError& error)
    {
        // The text already starts with "LINE:COLUMN: ", the form that the table's error rows hold.
        return error.what();
    }
}

TEST(NewickReader, ReadsNodesLabelsLengthsAndFaults)
{
    for (const NewickCase& c : kNewickCases)
    {
        // A buffer may end in the middle of a word, number or comment, and neither the tree nor
        // the error position may depend on where.
        for (std::size_t bufferSize : kBufferSizes)
        {
            SCOPED_TRACE(std::string(c.name) + ", buffer of " + std::to_string(bufferSize));
            std::size_t leafCount = 0;
            EXPECT_EQ(ReadNewick(c, bufferSize, &leafCount), c.result);
            EXPECT_EQ(leafCount, c.leafCount);
        }
    }
}

} // namespace
