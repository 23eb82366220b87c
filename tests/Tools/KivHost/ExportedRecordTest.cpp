#include "Tools/KivHost/ExportedRecord.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/Text.h"
#include "ImportExport/KivImportExport/NexusTreeWriter.h"
#include "Plx/KivData.h"
#include "Support/NexusFixtures.h"

namespace
{

using KivHost::ExportedRecord;
using Table = Plx::KivData::TranslateTable;

boost::shared_ptr<Plx::KivData> Record(const std::string& newick, const Table& table)
{
    auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick(newick);
    record->SetTranslateTable(table);
    return record;
}

// The record written by the plug-in's writer and read back by its reader, as kivhost convert
// does, then the check's verdict: the first difference, or why the text does not read at all.
std::string CheckRoundTrip(const std::string& newick, const Table& table)
{
    auto record = Record(newick, table);
    std::ostringstream out;
    KivImportExport::NexusTreeWriter writer(out);
    record->Accept(writer);
    const ExportedRecord written(table, newick);
    boost::shared_ptr<Plx::KivData> readBack;
    try
    {
        readBack = KivTest::ReadNexus(out.str());
    }
    catch (const Bedrock::Exception&)
    {
        const std::string why = written.WhyUnreadable();
        return why.empty() ? "unreadable, no cause found" : why;
    }
    return written.FirstDifference(*readBack);
}

struct RoundTripCase
{
    const char* name;
    Table table;
    const char* newick;
    const char* verdict;
};

const RoundTripCase kRoundTripCases[] = {
    {"plain names", {{"1", "Alpha"}, {"2", "Beta"}}, "(1,2);", ""},
    {"the writer's own changes: quotes dropped, blanks as underscores, underscores quoted",
     {{"1", "it's"}, {"2", "alpha beta"}, {"3", "gamma_delta epsilon"}},
     "(1,2,3);",
     ""},
    {"a quote that makes a keyword",
     {{"1", "TR'EE"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'TREE' of label 1 holds TREE, which keeps its line from being read as an entry"},
    {"END in the last entry ends the block",
     {{"1", "Alpha"}, {"2", "WEEKEN'D"}},
     "(1,2);",
     "leaf name 'WEEKEND' of label 2 holds END, which ends the TREES block when read"},
    {"END in another entry hides it",
     {{"1", "WEEKEND"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'WEEKEND' of label 1 holds END, which keeps its line from being read as an "
     "entry"},
    {"TRANSLATE in the first entry",
     {{"1", "TRANSLATE"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'TRANSLATE' of label 1 holds TRANSLATE, which keeps its line from being read as "
     "an entry"},
    {"a tab in a name without an underscore",
     {{"1", "a\tb"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'a\\tb' of label 1 holds a tab, where the name ends when read"},
    {"a tab in a quoted name is kept", {{"1", "a_\tb"}, {"2", "B"}}, "(1,2);", ""},
    {"a form feed",
     {{"1", "a\fb"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'a\\x0cb' of label 1 holds a form feed, where the name ends when read"},
    {"a comma",
     {{"1", "a,b"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'a,b' of label 1 holds \",\", which is dropped when read"},
    {"a semicolon in a quoted name",
     {{"1", "a_;b"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'a_;b' of label 1 holds \";\", which is dropped when read"},
    {"a parenthesis starts the Newick text early",
     {{"1", "A(1)"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'A(1)' of label 1 holds \"(\", where the Newick text starts when read"},
    {"a bracket opens a comment",
     {{"1", "A[x"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'A[x' of label 1 holds \"[\", which opens a comment when read"},
    {"a line break in a name",
     {{"1", "a\nb"}, {"2", "B"}},
     "(1,2);",
     "leaf name 'a\\nb' of label 1 holds a line break, which ends its line when read"},
    {"a label with a blank",
     {{"1 2", "A"}, {"3", "B"}},
     "(1,3);",
     "label 1 with leaf name '2' reads back, but was not written: label '1 2' holds a blank, "
     "where the label ends when read"},
    {"an empty label",
     {{"", "A"}, {"3", "B"}},
     "(3);",
     "the label of leaf name 'A' is empty, so the name is read as the label"},
    {"a Newick text over two lines",
     {{"1", "A"}, {"2", "B"}},
     "(1,\n2);",
     "label 2); with leaf name '' reads back, but was not written: the Newick text holds a line "
     "break, which ends its line when read"},
    {"a Newick text without its semicolon",
     {{"1", "A"}, {"2", "B"}},
     "(1,2)",
     "the Newick text does not end at the first \";\" after its last \")\", where it ends when "
     "read"},
    {"the entries come before the Newick text",
     {{"1", "a\tb"}, {"2", "B"}},
     "(1[x],2);",
     "leaf name 'a\\tb' of label 1 holds a tab, where the name ends when read"},
    {"the first entry's cause comes first",
     {{"1", "a,b"}, {"2", "TREE"}},
     "(1,2);",
     "leaf name 'a,b' of label 1 holds \",\", which is dropped when read"},
    {"a comment in the Newick text",
     {{"1", "A"}, {"2", "B"}},
     "(1[x],2);",
     "the Newick text holds \"[\", which opens a comment when read"},
};

TEST(ExportedRecord, TellsWhyAWrittenRecordReadsBackOtherwise)
{
    for (const RoundTripCase& c : kRoundTripCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckRoundTrip(c.newick, c.table), c.verdict);
    }
}

// A read-back record doctored by hand: the comparison itself, whatever the writer and reader do.
struct DoctoredCase
{
    const char* name;
    Table readBack;
    const char* newick;
    const char* difference;
};

const DoctoredCase kDoctoredCases[] = {
    {"the same record",
     {{"1", "Alpha"}, {"10", "gamma_delta"}, {"2", "beta_gamma"}},
     "((1,2),10);",
     ""},
    {"another name",
     {{"1", "Alpha"}, {"10", "gamma_delta"}, {"2", "beta"}},
     "((1,2),10);",
     "leaf name 'beta_gamma' of label 2 reads back as 'beta'"},
    {"a label lost",
     {{"1", "Alpha"}, {"2", "beta_gamma"}},
     "((1,2),10);",
     "the entry of label 10, leaf name 'gamma_delta', is lost when read"},
    {"a label lost at the end",
     {{"1", "Alpha"}, {"10", "gamma_delta"}},
     "((1,2),10);",
     "the entry of label 2, leaf name 'beta_gamma', is lost when read"},
    {"a label added",
     {{"0", "Zero"}, {"1", "Alpha"}, {"10", "gamma_delta"}, {"2", "beta_gamma"}},
     "((1,2),10);",
     "label 0 with leaf name 'Zero' reads back, but was not written"},
    {"a label added at the end",
     {{"1", "Alpha"}, {"10", "gamma_delta"}, {"2", "beta_gamma"}, {"3", "x\x9b"}},
     "((1,2),10);",
     "label 3 with leaf name 'x\\x9b' reads back, but was not written"},
    {"another Newick text",
     {{"1", "Alpha"}, {"10", "gamma_delta"}, {"2", "beta_gamma"}},
     "((1,2),11);",
     "the Newick text reads back as '((1,2),11);' where '((1,2),10);' was written (byte 9)"},
};

TEST(ExportedRecord, FindsTheFirstDifferenceOfADoctoredRecord)
{
    for (const DoctoredCase& c : kDoctoredCases)
    {
        SCOPED_TRACE(c.name);
        const ExportedRecord written({{"1", "Alpha"}, {"10", "gamma_delta"}, {"2", "beta gamma"}},
                                     "((1,2),10);");
        EXPECT_EQ(written.FirstDifference(*Record(c.newick, c.readBack)), c.difference);
    }
}

// A table this large is compared in two halves at once, the second from label t10000 on: each
// difference is found in either half, at the middle too, and the first half's comes first.
TEST(ExportedRecord, FindsTheFirstDifferenceOfALargeRecordInEitherHalf)
{
    Table table;
    for (int i = 0; i < 20000; ++i)
    {
        std::string label = std::to_string(i);
        label.insert(0, 5 - label.size(), '0');
        table["t" + label] = "n" + std::to_string(i);
    }
    const ExportedRecord written(table, "(t00000,t00001);");

    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, const char*>> changes; // a null name erases
        std::string difference;
    };

    const Case cases[] = {
        {"the same", {}, ""},
        {"a name in each half",
         {{"t15000", "other"}, {"t05000", "other"}},
         "leaf name 'n5000' of label t05000 reads back as 'other'"},
        {"a name in the second half",
         {{"t15000", "other"}},
         "leaf name 'n15000' of label t15000 reads back as 'other'"},
        {"an entry added just before the middle",
         {{"t09999x", "x"}},
         "label t09999x with leaf name 'x' reads back, but was not written"},
        {"the middle entry lost",
         {{"t10000", nullptr}},
         "the entry of label t10000, leaf name 'n10000', is lost when read"},
        {"the last entry lost",
         {{"t19999", nullptr}},
         "the entry of label t19999, leaf name 'n19999', is lost when read"},
        {"an entry added at the end and a name in the first half",
         {{"u", "x"}, {"t00001", "other"}},
         "leaf name 'n1' of label t00001 reads back as 'other'"},
        {"an entry added at the end",
         {{"u", "x"}},
         "label u with leaf name 'x' reads back, but was not written"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Table readBack = table;
        for (const auto& [label, name] : c.changes)
        {
            if (name)
                readBack[label] = name;
            else
                readBack.erase(label);
        }
        EXPECT_EQ(written.FirstDifference(*Record("(t00000,t00001);", readBack)), c.difference);
    }
}

TEST(ExportedRecord, ShortensALongTextInItsMessage)
{
    const std::string longName(200, 'N');
    const ExportedRecord written({{"1", longName}}, "(1);");
    EXPECT_EQ(written.FirstDifference(*Record("(1);", {{"1", "N"}})),
              "leaf name '" + std::string(60, 'N') + "…' of label 1 reads back as 'N'");
    // The cut counts characters: a two-byte character is one, kept whole.
    const ExportedRecord accented({{"1", std::string(59, 'N') + "éx"}}, "(1);");
    EXPECT_EQ(accented.FirstDifference(*Record("(1);", {{"1", "N"}})),
              "leaf name '" + std::string(59, 'N') + "é…' of label 1 reads back as 'N'");
}

TEST(ExportedRecord, ShowsWholeCharactersAroundANewickDifference)
{
    // The difference at each offset, so that the window's ends fall on every byte of the
    // characters of three and four bytes around it.
    for (std::size_t pad = 0; pad < 12; ++pad)
    {
        SCOPED_TRACE(pad);
        const std::string around =
            std::string(pad, 'x') + "\u20ac\U0001F333\u20ac\U0001F333\u20ac\u20ac\u20ac";
        const std::string newick = "(1)'" + around + around + "'";
        const ExportedRecord written({{"1", "a"}}, newick + ";");
        const std::string message = written.FirstDifference(*Record(newick + "x;", {{"1", "a"}}));
        EXPECT_EQ(Bedrock::NarrowUtf8(Bedrock::WidenUtf8(message)), message);
        EXPECT_NE(message.find("' was written (byte"), std::string::npos) << message;
    }
}

} // namespace
