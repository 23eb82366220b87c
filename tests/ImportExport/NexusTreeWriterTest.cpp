/*
 * Checks the NEXUS text that a writer produces from a record's Newick text and its table of labels
 * and leaf names. Write fills a record, sends the writer through it with Accept and returns what
 * reached the stream, while OneEntryFile builds the expected file around a single table entry. The
 * tests cover the form of leaf names, the order of entries, records that are refused and a stream
 * that has already failed.
 */
#include "ImportExport/KivImportExport/NexusTreeWriter.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/KivData.h"
#include "Support/KivAssertions.h"
#include "Support/WorkedExamples.h"

namespace
{

using namespace KivImportExport;
using Table = Plx::KivData::TranslateTable;

std::string Write(const std::string& newick, const Table& table)
{
    Plx::KivData record;
    record.SetNewick(newick);
    record.SetTranslateTable(table);
    std::ostringstream out;
    NexusTreeWriter writer(out);
    record.Accept(writer);
    return out.str();
}

// The file for a record with `newick` and one entry, label 1 to `line`'s leaf.
std::string OneEntryFile(const std::string& entryLine, const std::string& newick = "(1);")
{
    // No semicolon is added after the tree, so `newick` must bring its own, as the default does.
    return "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t" + entryLine + ";\n\tTREE tree = " + newick +
           "\nEND;\n";
}

TEST(NexusTreeWriter, WritesTheWorkedExample)
{
    const Table table = {{"1", "alpha beta"}, {"10", "gamma_delta"}, {"2", "it's"}};
    EXPECT_EQ(Write(KivTest::kWriteExampleNewick, table), KivTest::kWriteExample);
}

struct EntryCase
{
    const char* name;
    std::string label;
    std::string leaf;
    // The expected entry without its tabs and closing semicolon, which OneEntryFile adds.
    std::string line;
};

// Quotes are removed first. If an underscore is left, the name is quoted and keeps its blanks;
// otherwise each blank becomes an underscore. So "O'Neil_x" becomes ONeil_x and then 'ONeil_x',
// while "'O'Ne il '" becomes ONe_il_. Labels go through none of this.
const EntryCase kEntryCases[] = {
    {"blanks become underscores", "1", "alpha beta", "1 alpha_beta"},
    {"every blank becomes one", "1", " a  b ", "1 _a__b_"},
    {"an underscore quotes the name", "1", "gamma_delta", "1 'gamma_delta'"},
    {"a quoted name keeps its blank", "1", "a_b c", "1 'a_b c'"},
    {"a plain name stays", "1", "plain", "1 plain"},
    {"quotes are dropped", "1", "O'Neil", "1 ONeil"},
    {"quotes are dropped and blanks changed", "1", "'O'Ne il '", "1 ONe_il_"},
    {"quotes are dropped before quoting", "1", "O'Neil_x", "1 'ONeil_x'"},
    {"a name of quotes becomes empty", "1", "'''", "1 "},
    {"a quoted empty name", "1", "'_'", "1 '_'"},
    {"an empty name leaves the label and a blank", "1", "", "1 "},
    {"other characters pass unquoted", "1", "a\t(b),c:d;[e]", "1 a\t(b),c:d;[e]"},
    {"a label is written as it is", "a b'_", "x", "a b'_ x"},
};

TEST(NexusTreeWriter, FormatsLeafNames)
{
    for (const EntryCase& c : kEntryCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write("(1);", {{c.label, c.leaf}}), OneEntryFile(c.line));
    }
}

TEST(NexusTreeWriter, WritesTheTableInLabelOrderAndTheNewickTextAsItIs)
{
    // Labels sort as text, not as numbers, so "10" comes before "2" and the empty label comes
    // first. The tree has no semicolon here, and the output must not gain one.
    const Table table = {{"2", "b"}, {"10", "j"}, {"1", "a"}, {"", "e"}};
    EXPECT_EQ(Write("((1,2),10)", table), "#NEXUS\n"
                                          "BEGIN TREES;\n"
                                          "\tTRANSLATE\n"
                                          "\t\t e,\n"
                                          "\t\t1 a,\n"
                                          "\t\t10 j,\n"
                                          "\t\t2 b;\n"
                                          "\tTREE tree = ((1,2),10)\n"
                                          "END;\n");
}

TEST(NexusTreeWriter, RejectsARecordWithoutTextOrTableBeforeWriting)
{
    struct Case
    {
        const char* name;
        std::string newick;
        Table table;
        std::uint32_t id;
    };

    // The first case lacks both parts, so its expected id fixes which check comes first.
    const Case cases[] = {
        {"neither text nor table: the text is tested first", "", {}, kNoNewickText},
        {"no text", "", {{"1", "a"}}, kNoNewickText},
        {"no table", "(1);", {}, kNoLeafNames},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Plx::KivData record;
        record.SetNewick(c.newick);
        record.SetTranslateTable(c.table);
        std::ostringstream out;
        NexusTreeWriter writer(out);
        const auto error = KivTest::ExpectKivError([&] { record.Accept(writer); }, c.id);
        // Both checks must come before the first write, or a refused record would leave the start
        // of a file in the stream.
        EXPECT_EQ(out.str(), "");
        // Stops here when nothing was raised, since the next lines dereference `error`.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetSourceName(), "NexusTreeWriter");
        EXPECT_EQ(error->GetCode(), 0);
    }
}

TEST(NexusTreeWriter, LeavesAFailedStreamToItsCaller)
{
    Plx::KivData record;
    record.SetNewick("(1);");
    record.SetTranslateTable({{"1", "a"}});
    std::ostringstream out;
    // Output to a stream with badbit set does nothing and raises nothing by default. The writer
    // adds no error of its own, so whoever owns the stream has to test its state afterwards.
    out.setstate(std::ios::badbit);
    NexusTreeWriter writer(out);
    EXPECT_NO_THROW(record.Accept(writer));
    EXPECT_TRUE(out.bad());
}

} // namespace
