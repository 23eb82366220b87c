/*
 * Runs NEXUS text through the reader and checks either the Newick text and label-to-name table
 * that land in a Plx::KivData record, or the error raised instead. Tables of cases cover content:
 * whole texts, single entries, block ends and failures. Later tests turn to the stream: read
 * errors, its state on entry, buffer boundaries and large input. ReadNexus returns a finished
 * record; where a test must prepare the stream or the record itself, it passes a NexusTreeReader
 * to record.Accept.
 */
#include "ImportExport/KivImportExport/NexusTreeReader.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/KivData.h"
#include "Stowage/MemoryStreams.h"
#include "Support/KivAssertions.h"
#include "Support/NexusFixtures.h"
#include "Support/WorkedExamples.h"

namespace
{

using namespace KivImportExport;
using KivTest::ExpectKivError;
using KivTest::ReadNexus;
using KivTest::TreesBlock;
using Table = Plx::KivData::TranslateTable;

const std::string& kExample = KivTest::kReadExample;
const std::string& kExampleNewick = KivTest::kReadExampleNewick;
const Table kExampleTable = {{"1", "Alpha"}, {"2", "Beta_1"}, {"3", "Gamma"}};

// The reader's errors come from the reader, from the line that raised them, with code 0.
template <typename Fn>
void ExpectReaderError(Fn&& fn, std::uint32_t id, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE())
{
    // The default arguments for file and line are evaluated where ExpectReaderError is called, so
    // a failure points at the test and not at this helper. ExpectKivError may give back nothing;
    // the return below keeps the later checks from dereferencing it.
    const auto error = ExpectKivError(std::forward<Fn>(fn), id, file, line);
    if (!error)
        return;
    EXPECT_EQ(error->GetSourceName(), "NexusTreeReader") << "from " << file << ":" << line;
    EXPECT_GT(error->GetSourceLine(), 0) << "from " << file << ":" << line;
    EXPECT_EQ(error->GetCode(), 0) << "from " << file << ":" << line;
}

// Replaces each \n by `lineEnd` and copies every other character: "a\nb" with "\r\n" gives
// "a\r\nb". A \r already in the text would stay.
std::string WithLineEnds(const std::string& text, const std::string& lineEnd)
{
    std::string result;
    for (char c : text)
        result += c == '\n' ? lineEnd : std::string(1, c);
    return result;
}

struct ReadCase
{
    const char* name;
    std::string text;
    std::string newick;
    Table table;
};

// Collected lines are joined without their breaks, and the tree runs from the first ( to the first
// ; at or after the last ). With LF CR the empty line turns collecting on, so "TRANSLATE (", "1
// A," and "TREE t = (1);" give "(1 A,TREE t = (1);". Until a line other than TRANSLATE comes,
// nothing is collected, which is why "TRANSLATE 1 Alpha," loses its pair. A continuation line
// without a keyword is read as an entry: "2);" becomes a label with an empty name.
const ReadCase kReadCases[] = {
    // The worked example and the kinds of line break.
    {"worked example, LF", kExample, kExampleNewick, kExampleTable},
    {"worked example, CR LF", WithLineEnds(kExample, "\r\n"), kExampleNewick, kExampleTable},
    {"worked example, lone CR", WithLineEnds(kExample, "\r"), kExampleNewick, kExampleTable},
    {"CR LF is one break, so TRANSLATE stays the first line",
     "BEGIN TREES;\r\nTRANSLATE (\r\n1 A,\r\nTREE t = (1);\r\nEND;\r\n",
     "(1);",
     {{"1", "A"}}},
    {"LF CR is two breaks: the empty line between collects the TRANSLATE line",
     "BEGIN TREES;\n\rTRANSLATE (\n1 A,\nTREE t = (1);\nEND;\n",
     "(1 A,TREE t = (1);",
     {{"1", "A"}}},
    {"a lone CR at the very end completes the END line",
     "BEGIN TREES;\n1 A,\nTREE t = (1);\nEND;\r",
     "(1);",
     {{"1", "A"}}},
    {"the END line is the last, without a line break",
     "BEGIN TREES;\n1 A,\nTREE t = (1);\nEND;",
     "(1);",
     {{"1", "A"}}},
    {"a last END line with a closed comment and no line break",
     "BEGIN TREES;\r\n1 A,\r\nTREE t = (1);\r\nEND[x];",
     "(1);",
     {{"1", "A"}}},
    {"a last BEGIN line without a line break adds nothing",
     TreesBlock({"1 A,"}, "(1);") + "BEGIN NOTES;",
     "(1);",
     {{"1", "A"}}},

    // Comments.
    {"comments do not nest: the first ] closes",
     TreesBlock({"1 A[a [b] c]B,"}, "(1);"),
     "(1);",
     {{"1", "A"}}},
    {"a comment holding a line break ends the line at its ]",
     TreesBlock({"1 Alpha[note\nmore]2 Beta,"}, "(1,2);"),
     "(1,2);",
     {{"1", "Alpha"}, {"2", "Beta"}}},
    {"the same with CR LF inside the comment",
     TreesBlock({"1 Alpha[note\r\nmore]2 Beta,"}, "(1,2);"),
     "(1,2);",
     {{"1", "Alpha"}, {"2", "Beta"}}},
    {"quotes do not protect from a comment",
     TreesBlock({"2 'Beta[1]_x',"}, "(2);"),
     "(2);",
     {{"2", "Beta_x"}}},
    {"a ] outside a comment is kept", TreesBlock({"1 A]B,"}, "(1);"), "(1);", {{"1", "A]B"}}},
    {"comments vanish from the tree",
     TreesBlock({"1 A,"}, "(1[&x],[y]1)[z];"),
     "(1,1);",
     {{"1", "A"}}},

    // Blocks, their headers and the lines around them.
    {"mixed-case header",
     TreesBlock({"1 A,"}, "(1);").replace(7, 12, "Begin Trees;"),
     "(1);",
     {{"1", "A"}}},
    {"a header line that is only BEGIN TREES",
     "BEGIN TREES\n1 A,\nTREE t = (1);\nEND;\n",
     "(1);",
     {{"1", "A"}}},
    {"a comment inside the header",
     "BEGIN [c]TREES\n1 A,\nTREE t = (1);\nEND;\n",
     "(1);",
     {{"1", "A"}}},
    {"BEGIN TREES anywhere in the line",
     "x [c]xbegin treesx\n1 A,\nTREE t = (1);\nEND;\n",
     "(1);",
     {{"1", "A"}}},
    {"lines after the END line are ignored",
     TreesBlock({"1 A,"}, "(1);") + "9 N,\nTREE u = (9);\n",
     "(1);",
     {{"1", "A"}}},
    {"BEGIN TREES inside a skipped block starts nothing, the block after counts",
     "BEGIN DATA;\nBEGIN TREES;\n8 H,\nTREE t = (8);\nEND;\n" + TreesBlock({"1 A,"}, "(1);"),
     "(1);",
     {{"1", "A"}}},

    // The collecting switch.
    {"TRANSLATE after the TREE statement",
     "BEGIN TREES;\nTREE t = (1,2);\nTRANSLATE\n1 A,\n2 B;\nEND;\n",
     "(1,2);",
     {{"1", "A"}, {"2", "B"}}},
    {"leading TRANSLATE lines are not collected",
     "BEGIN TREES;\nTRANSLATE (\nTRANSLATE\n1 A,\nTREE t = (1);\nEND;\n",
     "(1);",
     {{"1", "A"}}},
    {"the pair on the TRANSLATE line is lost",
     "BEGIN TREES;\nTRANSLATE 1 Alpha,\n2 Beta;\nTREE t = (1,2);\nEND;\n",
     "(1,2);",
     {{"2", "Beta"}}},
    {"a second TREES block starts with collecting off",
     "BEGIN TREES;\n1 A,\nEND;\nBEGIN TREES;\nTRANSLATE (x\n2 B,\nTREE u = (1,2);\nEND;\n",
     "(1,2);",
     {{"1", "A"}, {"2", "B"}}},
    {"two TREES blocks join, and a later label replaces the name",
     TreesBlock({"1 A,", "2 B;"}, "(1,2);") +
         "BEGIN TREES;\nTRANSLATE\n2 Beta,\n3 C;\nTREE u = (2,3);\nEND;\n",
     "(1,2);END;2 Beta,3 C;TREE u = (2,3);",
     {{"1", "A"}, {"2", "Beta"}, {"3", "C"}}},
    {"a later name that loses characters replaces a plain one, and a plain one that",
     TreesBlock({"1 Alpha,", "2 Beta,", "1 'A''lpha two',", "2 B;eta,", "2 Gamma;"}, "(1,2);"),
     "(1,2);",
     {{"1", "Alpha two"}, {"2", "Gamma"}}},
    {"two TREE statements give one text",
     TreesBlock({"1 A;"}, "(1);\nTREE second = (1,1);"),
     "(1);TREE second = (1,1);",
     {{"1", "A"}}},
    {"a TREE statement over two lines; its continuation is an entry",
     "BEGIN TREES;\nTRANSLATE\n1 A,\n2 B;\nTREE t = (1,\n2);\nEND;\n",
     "(1,2);",
     {{"1", "A"}, {"2", "B"}, {"2);", ""}}},
    {"blanks at the ends of a TREE statement's lines are trimmed",
     "BEGIN TREES;\nTRANSLATE\n1 A,\n2 B;\nTREE t = (1, \t\n \t2) ;\nEND;\n",
     "(1,2) ;",
     {{"1", "A"}, {"2", "B"}, {"2)", ""}}},
    {"a ) before the first ( of the line where the tree starts",
     "BEGIN TREES;\n1 A)(x,\nTREE t = (1);\nEND;\n",
     "(x,TREE t = (1);",
     {{"1", "A)(x"}}},
    {"a ( ahead of the TREE statement starts the tree",
     TreesBlock({"1 A(1),"}, "(1);"),
     "(1),TREE tree = (1);",
     {{"1", "A(1)"}}},
    {"a repeated label keeps the last name",
     TreesBlock({"1 A,", "1 B,"}, "(1);"),
     "(1);",
     {{"1", "B"}}},
    {"a label repeated after others keeps the last name",
     TreesBlock({"1 A,", "2 B,", "10 J,", "1 C,"}, "(1,2);"),
     "(1,2);",
     {{"1", "C"}, {"10", "J"}, {"2", "B"}}},
    {"labels in numeric order sort as text too",
     TreesBlock({"1 A,", "2 B,", "9 I,", "10 J,", "11 K,", "20 T,", "100 H;"}, "(1);"),
     "(1);",
     {{"1", "A"}, {"10", "J"}, {"100", "H"}, {"11", "K"}, {"2", "B"}, {"20", "T"}, {"9", "I"}}},
    {"labels sort as text",
     TreesBlock({"2 B,", "10 J,", "1 A;"}, "(1,2,10);"),
     "(1,2,10);",
     {{"1", "A"}, {"10", "J"}, {"2", "B"}}},
};

TEST(NexusTreeReader, ReadsRecords)
{
    for (const ReadCase& c : kReadCases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            auto record = ReadNexus(c.text);
            // With two TREES blocks this text spans both, including the first block's END line and
            // the entries between the trees, as in "(1,2);END;2 Beta,3 C;TREE u = (2,3);".
            EXPECT_EQ(record->GetNewick(), c.newick);
            EXPECT_EQ(record->GetTranslateTable(), c.table);
        }
        catch (const Bedrock::Exception& e)
        {
            ADD_FAILURE() << "raised: " << e.what();
        }
    }
}

struct EntryCase
{
    const char* name;
    const char* line;
    const char* label;
    const char* leaf;
};

// The name is cut out first and cleaned afterwards. In "5 'O''Brien x'," the doubled quote does
// not close the name, which is cut as O''Brien x; deleting the quotes leaves OBrien x. In "6 'Eta
// theta, iota" no quote closes it, so the name takes the rest of the line and then loses its
// comma. Without an opening quote the first blank ends the name: "8 Mu nu," gives Mu. Labels are
// not cleaned: "14, Pi" has the label "14,".
const EntryCase kEntryCases[] = {
    {"plain name", "1 Alpha,", "1", "Alpha"},
    {"quoted name", "2 'Beta_1',", "2", "Beta_1"},
    {"quoted name keeps its blank", "4 'Gamma delta',", "4", "Gamma delta"},
    {"quoted name keeps its tab", "4 'Gamma\tdelta',", "4", "Gamma\tdelta"},
    {"a doubled quote does not close, and is then deleted", "5 'O''Brien x',", "5", "OBrien x"},
    {"an unclosed quote runs to the end of the line", "6 'Eta theta, iota", "6", "Eta theta iota"},
    {"the same after a label in quotes", "'6 'Eta theta", "'6", "Eta theta"},
    {"text after the closing quote is ignored", "7 'Iota'kappa lambda", "7", "Iota"},
    {"an empty quoted name", "7 '',", "7", ""},
    {"unquoted name ends at its first blank", "8 Mu nu,", "8", "Mu"},
    {"a quote inside an unquoted name is deleted", "9 A'B,", "9", "AB"},
    {"an underscore stays", "10 Gamma_delta;", "10", "Gamma_delta"},
    {"case stays", "Ab aLPha,", "Ab", "aLPha"},
    {"a tab separates", "11\tXi,", "11", "Xi"},
    {"several blanks separate", "11  \t Xi,", "11", "Xi"},
    {"vertical tab and form feed separate but are not trimmed", "\v12\fOmicron\v", "12", "Omicron"},
    {"a line of a vertical tab holds an empty pair", "\v", "", ""},
    {"a label alone", "13", "13", ""},
    {"a label alone, around a comment", "1[c]3", "13", ""},
    {"the label keeps its punctuation", "14, Pi", "14,", "Pi"},
    {"a ; label", "; 15", ";", "15"},
    {"a lower-case keyword is a name", "16 end;", "16", "end"},
    {"a quote in the label is kept", "'17 Rho'", "'17", "Rho"},
    {"a name of only a comma is empty", "18 ,", "18", ""},
    {"every comma of a name is deleted, not only the last", "19 Sigma,,", "19", "Sigma"},
    {"a ; before the closing comma is deleted", "20 Tau;,", "20", "Tau"},
    {"a label and a comment", "21 [note]", "21", ""},
    {"a label, a comment and a comma", "22 [note],", "22", ""},
    {"a comment between label and name", "23[note] Upsilon,", "23", "Upsilon"},
};

TEST(NexusTreeReader, ReadsTranslateEntries)
{
    for (const EntryCase& c : kEntryCases)
    {
        SCOPED_TRACE(c.name);
        // The entry for 99 follows each line, so a name whose quote stays open must still stop at
        // the end of its own line, and a size of 2 shows that the line gave exactly one entry. No
        // case may use label 99 itself.
        auto record = ReadNexus(TreesBlock({c.line, "99 Omega;"}, "(1,99);"));
        const Table& table = record->GetTranslateTable();
        EXPECT_EQ(table.size(), 2u);
        // Fatal, because at() throws for a missing label.
        ASSERT_EQ(table.count(c.label), 1u);
        EXPECT_EQ(table.at(c.label), c.leaf);
    }
}

// Collected, but no entry: blank and separator-only lines, and keyword lines.
TEST(NexusTreeReader, SkipsLinesThatHoldNoPair)
{
    // Keywords count inside longer words too: STREET holds TREE and FRIEND holds END. In "2
    // FRIEND," a comma follows the END, so the line is dropped as an entry yet does not close the
    // block. Taken as an entry, "1 STREET," would replace Alpha, and "STREET 1" would add a third
    // label.
    const char* const lines[] = {"",          "  \t ",         ";",         ",",
                                 ";,;",       "[a note]",      "1 STREET,", "STREET 1",
                                 "2 FRIEND,", "TRANSLATE 3 C,"};
    for (const char* line : lines)
    {
        SCOPED_TRACE(testing::PrintToString(line));
        auto record = ReadNexus(TreesBlock({"1 Alpha,", line, "2 Beta;"}, "(1,2);"));
        EXPECT_EQ(record->GetTranslateTable(), (Table{{"1", "Alpha"}, {"2", "Beta"}}));
        EXPECT_EQ(record->GetNewick(), "(1,2);");
    }
}

// A line ends a block when its first "END" ends it or is followed by white space, ";" or BLOCK.
// Tried as the end of a skipped block: one that does not end it lets the skip swallow the TREES
// block that follows.
TEST(NexusTreeReader, EndsBlocksAtEndLines)
{
    struct EndCase
    {
        const char* line;
        bool ends;
    };

    // Only the first END in capitals is looked at. "LEGEND END;" ends the block through LEGEND,
    // whose END is followed by a blank; "FRIENDS END;" does not, because an S follows the first
    // END and the second is not tried. "ENDBLOC;" fails because the word after END is not the
    // whole of BLOCK.
    const EndCase cases[] = {
        {"END;", true},     {"END", true},           {"  END;  ", true},  {"ENDBLOCK;", true},
        {"BACKEND;", true}, {"LEGEND END;", true},   {"END\t;", true},    {"END\f", true},
        {"END\vx", true},   {"END BLOCK", true},     {"end;", false},     {"End;", false},
        {"ENDS", false},    {"FRIENDS END;", false}, {"ENDBLOC;", false}, {"END:", false},
    };
    for (const EndCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.line));
        // If the line ends the TAXA block, the header after it is seen and the tree is read. If
        // not, the END line of the TREES block ends the skip instead, and the input runs out with
        // no TREES block found.
        const std::string text =
            "BEGIN TAXA;\n" + std::string(c.line) + "\n" + TreesBlock({"1 A,"}, "(1);");
        if (c.ends)
            EXPECT_EQ(ReadNexus(text)->GetNewick(), "(1);");
        else
            ExpectKivError([&] { ReadNexus(text); }, kNoTreesBlock);
    }
}

struct FailCase
{
    const char* name;
    std::string text;
    std::uint32_t id;
};

// The cases also fix the order of the checks. A block left open is reported even if nothing was
// collected from it. A closed block with no collected line counts as no TREES block. Next comes
// the empty table, and last the cut of the tree: "TREE t = 1;" alone lacks both entry and
// parentheses and raises kNoTranslateEntries. In "5 WEEKEND;" the END before the ; closes the
// block, so entry 1 is kept, the TREE line is not collected and kNoNewickTree follows.
const FailCase kFailCases[] = {
    {"empty input", "", kNoTreesBlock},
    {"no TREES block", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=1;\nEND;\n", kNoTreesBlock},
    {"two blanks in the header", "BEGIN  TREES;\n1 A,\nTREE t = (1);\nEND;\n", kNoTreesBlock},
    {"a header that is BEGIN TREES but for its first letter",
     "SEGIN TREES;\n1 A,\nTREE t = (1);\nEND;\n", kNoTreesBlock},
    {"a tab in the header", "BEGIN\tTREES;\n1 A,\nTREE t = (1);\nEND;\n", kNoTreesBlock},
    {"a skipped block closed by end; swallows the TREES block",
     "BEGIN TAXA;\nend;\n" + TreesBlock({"1 A,"}, "(1);"), kNoTreesBlock},
    {"no line of the block collected, and no entry", "BEGIN TREES;\nTRANSLATE\nTRANSLATE END;\n",
     kNoTreesBlock},
    {"only a TREE statement", "BEGIN TREES;\nTREE t = (1);\nEND;\n", kNoTranslateEntries},
    {"only a TREE statement and an empty line", "BEGIN TREES;\n\nTREE t = (1);\nEND;\n",
     kNoTranslateEntries},
    {"only the ; that closes TRANSLATE", "BEGIN TREES;\nTRANSLATE\n;\nTREE t = (1);\nEND;\n",
     kNoTranslateEntries},
    {"an empty table comes before the cut", "BEGIN TREES;\nTREE t = 1;\nEND;\n",
     kNoTranslateEntries},
    {"a TREES block in lower case is never closed",
     "begin trees;\ntranslate\n1 a,\ntree t = (1);\nend;\n", kTreesBlockNotClosed},
    {"the whole block on a last line without a line break",
     "BEGIN TREES; TRANSLATE 1 A; TREE t = (1); END;", kTreesBlockNotClosed},
    {"a last END line whose comment is still open", "BEGIN TREES;\n1 A,\nTREE t = (1);\nEND; [open",
     kTreesBlockNotClosed},
    {"a last line that is only an open comment", "BEGIN TREES;\n1 A,\nTREE t = (1);\n[END;",
     kTreesBlockNotClosed},
    {"the whole block on the BEGIN line", "BEGIN TREES; TRANSLATE 1 A; TREE t = (1); END;\n",
     kTreesBlockNotClosed},
    {"an unclosed comment swallows the END line",
     "BEGIN TREES;\n1 A,\nTREE t = (1);\n[open\nEND;\n", kTreesBlockNotClosed},
    {"the input ends inside the block", "BEGIN TREES;\n1 A,\n", kTreesBlockNotClosed},
    {"an END in an entry closes the block before the tree",
     TreesBlock({"1 A,", "5 WEEKEND;"}, "(1,5);"), kNoNewickTree},
    {"no ( at all", "BEGIN TREES;\n1 A,\nTREE t = 1;\nEND;\n", kNoNewickTree},
    {"no ) at all", "BEGIN TREES;\n1 A,\nTREE t = (1;\nEND;\n", kNoNewickTree},
    {"the last ) before the first (", "BEGIN TREES;\n1 A),\nTREE t = (1;\nEND;\n", kNoNewickTree},
    {"the last ) before the first ( on one line", "BEGIN TREES;\n1 A)(,\nTREE t = 1;\nEND;\n",
     kNoNewickTree},
    {"no ; at or after the last )", "BEGIN TREES;\n1 A;\nTREE t = (1)\nEND\n", kNoNewickTree},
};

TEST(NexusTreeReader, RejectsInput)
{
    for (const FailCase& c : kFailCases)
    {
        SCOPED_TRACE(c.name);
        ExpectReaderError([&] { ReadNexus(c.text); }, c.id);
    }
}

// The reader's errors carry its source name and line, and the texts of the rows added for them.
TEST(NexusTreeReader, RaisesItsOwnErrors)
{
    // The messages are spelled out instead of looked up by id, so a change in their wording fails
    // the test. The second text has an entry and a closed block, which takes it past the earlier
    // checks to the missing tree.
    const struct
    {
        std::string text;
        const wchar_t* message;
    } cases[] = {
        {"BEGIN TREES;\n1 A,\n", L"The TREES block is not closed by an END line."},
        {"BEGIN TREES;\n1 A,\nEND;\n", L"The TREES block holds no tree in Newick notation."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto error = KivTest::ExpectKivErrorText([&] { ReadNexus(c.text); }, c.message);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetSourceName(), "NexusTreeReader");
        EXPECT_GT(error->GetSourceLine(), 0);
        EXPECT_EQ(error->GetCode(), 0);
    }
    // Without a read error this text would leave its TREES block open; the read error has to win
    // over that.
    KivTest::ExpectKivErrorText([] { KivTest::ReadNexusFailingAfter("BEGIN TREES;\n", 5); },
                                L"Failed to read the file.");
}

// Every read error counts, wherever it falls: the reader always reads on to the end.
TEST(NexusTreeReader, RaisesReadErrors)
{
    const std::string large = std::string(100000, ' ') + "\n" + kExample;

    // The counts for `large` lie just before and at the 4096-byte buffer, at the 64 KiB chunk,
    // nine characters into the example and at the end. A count equal to the size cuts off no text,
    // yet the reader must raise the error and not return a record. `text` is a reference, so the
    // strings must outlive the array.
    const struct
    {
        const std::string& text;
        std::size_t count;
    } cases[] = {
        {kExample, 0}, {kExample, 1}, {kExample, 60}, {kExample, 150}, {kExample, kExample.size()},
        {large, 4095}, {large, 4096}, {large, 65536}, {large, 100010}, {large, large.size()},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        ExpectReaderError([&] { KivTest::ReadNexusFailingAfter(c.text, c.count); }, kReadFailed);
    }
}

// A stream already bad is a read error; one that has merely failed has nothing more to give.
TEST(NexusTreeReader, TakesTheStateOfTheStream)
{
    Plx::KivData record;
    // The stream holds a complete example, so the error can come only from badbit.
    std::istringstream bad(kExample);
    bad.setstate(std::ios::badbit);
    NexusTreeReader badReader(bad);
    ExpectReaderError([&] { record.Accept(badReader); }, kReadFailed);

    // With failbit set, extraction gives no characters, so the result is the same as for empty
    // input, although the buffer holds a complete example.
    std::istringstream failed(kExample);
    failed.setstate(std::ios::failbit);
    NexusTreeReader failedReader(failed);
    ExpectKivError([&] { record.Accept(failedReader); }, kNoTreesBlock);
}

TEST(NexusTreeReader, LeavesTheRecordAloneOnFailure)
{
    Plx::KivData record;
    record.SetNewick("(x);");
    record.SetTranslateTable({{"x", "X"}});
    // Entry 1 comes before the missing END line can be noticed. A reader that stored entries as it
    // went would leave 1 A in the record, so the record may be changed only once the whole text
    // has passed.
    std::istringstream in("BEGIN TREES;\n1 A,\n");
    NexusTreeReader reader(in);
    ExpectKivError([&] { record.Accept(reader); }, kTreesBlockNotClosed);
    EXPECT_EQ(record.GetNewick(), "(x);");
    EXPECT_EQ(record.GetTranslateTable(), (Table{{"x", "X"}}));
}

TEST(NexusTreeReader, ReplacesTheRecordsTable)
{
    Plx::KivData record;
    record.SetNewick("(x);");
    // The example has no label x, and it has label 1 under another name. So x must vanish and 1
    // must become Alpha, which tells replacing the table from merging into it.
    record.SetTranslateTable({{"x", "X"}, {"1", "Old"}});
    std::istringstream in(kExample);
    NexusTreeReader reader(in);
    record.Accept(reader);
    EXPECT_EQ(record.GetNewick(), kExampleNewick);
    EXPECT_EQ(record.GetTranslateTable(), kExampleTable);
}

TEST(NexusTreeReader, ReadsTheStreamToItsEnd)
{
    const std::string text =
        kExample + "BEGIN NOTES;\nTEXT x;\nEND;\ntrailing text without a break";
    // The test keeps its own pointer to the stream, so that the position can be asked after the
    // read. A reader that stopped at the END line of the TREES block would leave it short of
    // text.size().
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(text);
    stream->LimitChunk(7);
    auto record = ReadNexus(stream);
    EXPECT_EQ(record->GetNewick(), kExampleNewick);
    EXPECT_EQ(stream->GetPosition(), text.size());
}

// The reader takes the input in chunks of 64 KiB, through a stream buffer of 4096 bytes; a line
// break, comment or keyword split between two must read as if whole. Shifting a text across a
// boundary puts each of its characters at it once. In the second text each kind of line break
// decides what is read: a CR LF after BEGIN TREES taken for two breaks would collect the line
// "TRANSLATE (a" and start the tree there; the empty line of CR CR LF turns collecting on for
// "TRANSLATE (b"; a lone CR not taken for a break would lose entry 2.
TEST(NexusTreeReader, ReadsTheSameAcrossBufferBoundaries)
{
    const struct
    {
        std::string text;
        std::string newick;
        Table table;
    } cases[] = {
        {"BEGIN TAXA;\r\nEND;\n\r"
         "BEGIN TREES;\r\nTRANSLATE\r\n"
         "1 'Al pha',\r2 Beta[a\r\nb]3 Gamma;\n"
         "TREE t = [&R] (1,(2,3));\r\nEND;\r\n",
         "(1,(2,3));",
         {{"1", "Al pha"}, {"2", "Beta"}, {"3", "Gamma"}}},
        {"BEGIN TREES;\r\n"
         "TRANSLATE (a\r\r\n"
         "TRANSLATE (b\n"
         "1 'A a',\r"
         "2 B,\r\n"
         "3 C[x\r\ny],\n"
         "TREE t = (1,2,3);\n"
         "END;\r",
         "(b1 'A a',2 B,3 C,TREE t = (1,2,3);",
         {{"1", "A a"}, {"2", "B"}, {"3", "C"}}},
    };

    for (const auto& c : cases)
    {
        for (std::size_t boundary : {std::size_t{4096}, std::size_t{65536}})
        {
            // Shift 0 starts the text on the boundary, and a shift of the full size ends it there.
            // The text must stay shorter than the smaller boundary, or the unsigned length of the
            // padding below would wrap around.
            for (std::size_t shift = 0; shift <= c.text.size(); ++shift)
            {
                SCOPED_TRACE(testing::Message() << boundary << " - " << shift);
                // With its line break the padding is boundary - shift characters long, which puts
                // character `shift` of the text at offset `boundary`. For 4096 and 5 that is 4090
                // blanks and a break, 4091 in all, so text[5] falls at offset 4096. The break
                // keeps the blanks off the text's first line.
                const std::string padding = std::string(boundary - shift - 1, ' ') + "\n";
                auto record = ReadNexus(padding + c.text);
                EXPECT_EQ(record->GetNewick(), c.newick);
                EXPECT_EQ(record->GetTranslateTable(), c.table);
            }
        }
    }
}

// A file of 65,537 bytes: the last read of the reader's 64 KiB chunks gives one byte, the last
// of the END line, its CR, or the LF after its CR.
TEST(NexusTreeReader, ReadsALastChunkOfOneByte)
{
    for (const char* end : {"END", "END;\r", "END;\r\n"})
    {
        SCOPED_TRACE(testing::PrintToString(end));
        const std::string block = "BEGIN TREES;\n1 A,\nTREE t = (1);\n";
        const std::string tail = end;
        // The blanks form a line of their own inside the block, after the ; of the tree, so they
        // add neither an entry nor text. `block` has 32 characters; with "END" that leaves 65,501
        // blanks, and 32 + 65,501 + 1 + 3 makes 65,537.
        const std::string text =
            block + std::string(65537 - block.size() - tail.size() - 1, ' ') + "\n" + tail;
        ASSERT_EQ(text.size(), 65537u);
        auto record = ReadNexus(text);
        EXPECT_EQ(record->GetNewick(), "(1);");
        EXPECT_EQ(record->GetTranslateTable(), (Table{{"1", "A"}}));
    }
}

TEST(NexusTreeReader, ReadsALargeTree)
{
    const int leaves = 1000000;
    std::string text = "#NEXUS\nBEGIN TREES;\n  TRANSLATE\n";
    std::string newick = "(";
    for (int i = 1; i <= leaves; ++i)
    {
        const std::string label = std::to_string(i);
        text += "    " + label + " 'Taxon " + label + "',\n";
        newick += label + (i < leaves ? "," : ");");
    }
    text += "  TREE big = " + newick + "\nEND;\n";
    auto record = ReadNexus(text);
    EXPECT_EQ(record->GetNewick(), newick);
    const Table& table = record->GetTranslateTable();
    // The labels are all different, so the size shows that no entry was lost or merged; the
    // lookups then sample the first and the last.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(leaves));
    EXPECT_EQ(table.at("1"), "Taxon 1");
    EXPECT_EQ(table.at("1000000"), "Taxon 1000000");
}

} // namespace
