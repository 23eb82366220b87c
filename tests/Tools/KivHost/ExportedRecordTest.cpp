/*
 * Tests how KivHost::ExportedRecord explains that a record, once written and read, is no longer
 * the same. An empty message stands for no difference, and any other is compared word for word in
 * nearly all cases. CheckRoundTrip sends a record through the real writer and reader, so its table
 * of cases depends on all three agreeing. The later tests skip that path and hand FirstDifference
 * a record made by hand, which lets them place a difference at an exact entry or byte: in small
 * tables, in one large enough to be compared in parts, and in texts that the message must shorten.
 */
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

// Sets both texts directly, without the reader, so a test can also hold what the reader would
// never return for that input, such as a leaf name with a tab.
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
    // Built from the table and Newick text given, not from the written text, so the check has to
    // work out by itself what the writer makes of them.
    const ExportedRecord written(table, newick);
    boost::shared_ptr<Plx::KivData> readBack;
    try
    {
        readBack = KivTest::ReadNexus(out.str());
    }
    catch (const Bedrock::Exception&)
    {
        // An empty answer must not be passed on, as it would look like a record that reads back
        // the same. The replacement text matches no expected verdict, so a refusal that the check
        // cannot explain fails its case.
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
    // Empty where the record reads back the same.
    const char* verdict;
};

// Messages show a name as the writer leaves it, not as the table has it: "WEEKEN'D" loses its
// quote and is reported as WEEKEND, the form in which END appears. An underscore makes the writer
// quote a name, which is why "a_\tb" keeps its tab while "a\tb" is cut at it; quotes do not save
// the semicolon in "a_;b". Where a label is split, as "1 2" is into label 1 and name 2, the
// unexpected entry is reported first and its cause follows the colon.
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
        // Names the case in a failure, as the loop runs on after one and all cases share the same
        // line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckRoundTrip(c.newick, c.table), c.verdict);
    }
}

// A read-back record doctored by hand: the comparison itself, whatever the writer and reader do.
struct DoctoredCase
{
    // Each case is compared with the one record built in the test below, so readBack and newick
    // say only what the reader is supposed to have returned.
    const char* name;
    Table readBack;
    const char* newick;
    const char* difference;
};

// Labels are compared in text order, so 10 stands between 1 and 2: with 10 missing, the walk meets
// 2 where it expects 10 and reports 10 as lost. In the Newick case the texts part at offset 8, the
// last digit of 10 and 11, which the message gives as byte 9 because it counts from one.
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
        // Label 2 is given with a blank although the cases expect beta_gamma: the comparison is
        // with the name as written, where the blank has become an underscore.
        const ExportedRecord written({{"1", "Alpha"}, {"10", "gamma_delta"}, {"2", "beta gamma"}},
                                     "((1,2),10);");
        EXPECT_EQ(written.FirstDifference(*Record(c.newick, c.readBack)), c.difference);
    }
}

// A table this large is compared in parts at once, each from the start of a block of 64 KiB:
// 5461 of these 12-byte entries fill a block, so that however many parts the processors allow,
// each part starts at entry 5461, 10922 or 16383. Each difference is found in any part, at a
// part's start too, and the earliest part's comes first; the Newick text counts only where the
// tables are the same.
TEST(ExportedRecord, FindsTheFirstDifferenceOfALargeRecordInAnyPart)
{
    // Pads to five digits, so 42 gives t00042 and text order is number order; entry i of the table
    // is then the one labelled i. Needs i below 100000: with six digits the unsigned 5 - 6 wraps
    // round and insert throws.
    const auto label = [](int i)
    {
        std::string digits = std::to_string(i);
        return "t" + digits.insert(0, 5 - digits.size(), '0');
    };
    // Gives n00042 for 42. Six bytes of label and six of name make the 12 bytes an entry that the
    // part starts rest on: 5461 entries take 65532 bytes of the 65536. Changing either length
    // moves the starts.
    const auto name = [&](int i) { return "n" + label(i).substr(1); };
    Table table;
    for (int i = 0; i < 20000; ++i)
        table[label(i)] = name(i);
    const std::string newick = "(t00000,t00001);";
    const ExportedRecord written(table, newick);

    // Holds strings of its own, since the loop below builds names and messages from temporaries.
    struct Case
    {
        std::string name;
        std::vector<std::pair<std::string, const char*>> changes; // a null name erases
        std::string difference;
        // The text that was written, so a case names a Newick text only to differ from it.
        std::string newick = "(t00000,t00001);";
    };

    // The message expected when entry i is the first difference and its name was changed to
    // 'other'.
    const auto renamed = [&](int i)
    { return "leaf name '" + name(i) + "' of label " + label(i) + " reads back as 'other'"; };
    // The four renamed entries lie in four different blocks: 100 before 5461, 6000 before 10922,
    // 12000 before 16383, and 19000 after it. They are listed last first, yet 100 must be
    // reported, whichever part finishes first. The label "u" sorts after every "t" label, so it is
    // an addition past the end of the written table.
    std::vector<Case> cases = {
        {"the same", {}, ""},
        {"a name in each part",
         {{label(19000), "other"},
          {label(12000), "other"},
          {label(6000), "other"},
          {label(100), "other"}},
         renamed(100)},
        {"a name in the last part", {{label(19000), "other"}}, renamed(19000)},
        {"the last entry lost",
         {{label(19999), nullptr}},
         "the entry of label t19999, leaf name 'n19999', is lost when read"},
        {"an entry added at the end and a name in the first part",
         {{"u", "x"}, {label(1), "other"}},
         renamed(1)},
        {"an entry added at the end",
         {{"u", "x"}},
         "label u with leaf name 'x' reads back, but was not written"},
        {"another Newick text", {}, "", "(t00001,t00000);"},
        {"another Newick text and a name in the last part",
         {{label(19000), "other"}},
         renamed(19000),
         "(t00001,t00000);"},
    };
    // Puts a difference on each side of every part start, where a part that begins one entry too
    // early or too late would miss it or report it wrongly.
    for (const int start : {5461, 10922, 16383})
    {
        // For 5461 this is t05460x, which sorts after t05460 and before t05461, so the added entry
        // falls exactly between two parts.
        const std::string added = label(start - 1) + "x";
        cases.push_back({"an entry added just before entry " + std::to_string(start),
                         {{added, "x"}},
                         "label " + added + " with leaf name 'x' reads back, but was not written"});
        cases.push_back({"entry " + std::to_string(start) + " lost",
                         {{label(start), nullptr}},
                         "the entry of label " + label(start) + ", leaf name '" + name(start) +
                             "', is lost when read"});
        // Both sides of the start differ, and the entry before it, the last of the earlier part,
        // has to win.
        cases.push_back(
            {"the names of entries " + std::to_string(start - 1) + " and " + std::to_string(start),
             {{label(start), "other"}, {label(start - 1), "other"}},
             renamed(start - 1)});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that no change is carried into the next.
        Table readBack = table;
        for (const auto& [changed, newName] : c.changes)
        {
            if (newName)
                readBack[changed] = newName;
            else
                readBack.erase(changed);
        }
        const std::string difference = written.FirstDifference(*Record(c.newick, readBack));
        // Only the case with another Newick text and an unchanged table takes the else branch. Its
        // difference is left empty, so it is checked just for being about the Newick text; where a
        // name differs as well, the exact message about the name is required.
        if (c.newick == newick || !c.difference.empty())
            EXPECT_EQ(difference, c.difference);
        else
            EXPECT_NE(difference.find("the Newick text reads back as"), std::string::npos)
                << difference;
    }
}

TEST(ExportedRecord, ShortensALongTextInItsMessage)
{
    // Far over the limit: 60 characters are kept and an ellipsis stands for the other 140.
    const std::string longName(200, 'N');
    const ExportedRecord written({{"1", longName}}, "(1);");
    EXPECT_EQ(written.FirstDifference(*Record("(1);", {{"1", "N"}})),
              "leaf name '" + std::string(60, 'N') + "…' of label 1 reads back as 'N'");
    // The cut counts characters: a two-byte character is one, kept whole.
    const ExportedRecord accented({{"1", std::string(59, 'N') + "éx"}}, "(1);");
    // The name has 61 characters in 62 bytes. Keeping 60 characters takes 61 bytes and drops only
    // the x, while a cut after 60 bytes would split the é.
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
        // One copy is 23 bytes and the padding. As the padding grows from 0 to 11, the first copy
        // moves from 24 to 35 bytes before the difference, one byte at a time, while the
        // characters of the second stay where they are.
        const std::string around =
            std::string(pad, 'x') + "\u20ac\U0001F333\u20ac\U0001F333\u20ac\u20ac\u20ac";
        const std::string newick = "(1)'" + around + around + "'";
        const ExportedRecord written({{"1", "a"}}, newick + ";");
        // The texts are equal up to the closing quote; then the written one has the semicolon and
        // the other an x, so the difference comes right after all the long characters.
        const std::string message = written.FirstDifference(*Record(newick + "x;", {{"1", "a"}}));
        // A cut inside a character would leave bytes that are not UTF-8, so the message has to
        // come through widening and narrowing unchanged.
        EXPECT_EQ(Bedrock::NarrowUtf8(Bedrock::WidenUtf8(message)), message);
        // Without this an empty message would pass the check above.
        EXPECT_NE(message.find("' was written (byte"), std::string::npos) << message;
    }
}

} // namespace
