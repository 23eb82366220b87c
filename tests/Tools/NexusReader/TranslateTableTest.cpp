/*
 * Checks the table that turns the labels of a tree file into names. Entries are added, then
 * indexed, and only then looked up. The rows are chosen by the shape of their labels, from 1..N in
 * order to plain names, since the answers must be the same whichever way the table is indexed.
 * Results are compared by name and not by entry number, so the order in which entries are stored
 * stays free.
 */
#include "Tools/NexusReader/TranslateTable.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using NexusReader::TranslateTable;

// A name is an offset and a size into the text the table holds, so it is cut out here. The entry
// must be a real one: callers that may get kNone test for it first.
std::string NameOf(const TranslateTable& table, std::uint32_t entry)
{
    const TranslateTable::Range name = table.GetName(entry);
    return table.GetText().substr(name.offset, name.size);
}

struct TableCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> pairs;
    // Each label looked up, and the name it finds ("" for none).
    std::vector<std::pair<const char*, const char*>> lookups;
};

// Labels count as text even when they look like numbers: "01" and "+1" must not find "1", and
// 99999999999, which does not fit 32 bits, must not wrap round to an entry.
const TableCase kTableCases[] = {
    {"1..N in order",
     {{"1", "a"}, {"2", "b"}, {"3", "c"}},
     {{"1", "a"}, {"3", "c"}, {"0", ""}, {"4", ""}, {"01", ""}, {"", ""}, {"99999999999", ""}}},
    {"1..N in another order",
     {{"3", "c"}, {"1", "a"}, {"2", "b"}},
     {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", ""}, {"+1", ""}}},
    {"a number given twice keeps its last name, the one left out finds nothing",
     {{"1", "a"}, {"1", "b"}, {"3", "c"}},
     {{"1", "b"}, {"2", ""}, {"3", "c"}}},
    {"numbers beyond the table's size",
     {{"1", "a"}, {"5", "e"}},
     {{"1", "a"}, {"5", "e"}, {"2", ""}}},
    {"a leading zero is a label of its own",
     {{"01", "a"}, {"2", "b"}},
     {{"01", "a"}, {"1", ""}, {"2", "b"}}},
    {"names as labels, one given twice",
     {{"Homo", "Homo sapiens"}, {"Pan", "Pan troglodytes"}, {"Homo", "H. sapiens"}},
     {{"Homo", "H. sapiens"}, {"Pan", "Pan troglodytes"}, {"homo", ""}, {"Gorilla", ""}}},
    {"an empty table", {}, {{"1", ""}, {"a", ""}}},
};

TEST(TranslateTable, FindsEveryLabelWhateverItsIndex)
{
    for (const TableCase& c : kTableCases)
    {
        SCOPED_TRACE(c.name);
        TranslateTable table;
        for (const auto& [label, name] : c.pairs)
            table.Add(label, name);
        // Indexing comes after the last Add of a round, and the lookups below rely on it.
        table.Index();
        for (const auto& [label, name] : c.lookups)
        {
            SCOPED_TRACE(label);
            const std::uint32_t entry = table.Find(label);
            // An empty name in a row stands for "finds nothing", so a row cannot expect a label
            // whose name is empty.
            if (*name == '\0')
                EXPECT_EQ(entry, TranslateTable::kNone);
            else if (entry == TranslateTable::kNone)
                ADD_FAILURE() << "not found";
            else
                EXPECT_EQ(NameOf(table, entry), name);
        }
    }
}

TEST(TranslateTable, IndexesAgainAfterMoreEntriesOrAClear)
{
    TranslateTable table;
    table.Add("1", "a");
    table.Index();
    // A second entry that is no number turns the table from numbers to names.
    table.Add("x", "b");
    table.Index();
    EXPECT_EQ(NameOf(table, table.Find("x")), "b");
    EXPECT_EQ(NameOf(table, table.Find("1")), "a");
    table.Clear();
    // The numbers come back in falling order: "1" is now the second entry, so a position left from
    // before the clear would give the wrong name.
    table.Add("2", "c");
    table.Add("1", "d");
    table.Index();
    EXPECT_EQ(table.Find("x"), TranslateTable::kNone);
    EXPECT_EQ(NameOf(table, table.Find("1")), "d");
}

TEST(TranslateTable, FindsEachOfManyNames)
{
    TranslateTable table;
    const std::size_t count = 100000;
    for (std::size_t i = 0; i < count; ++i)
        table.Add("t" + std::to_string(i), "name" + std::to_string(i));
    table.Index();
    // The step of 997 samples 101 labels, from t0 to t99700, which keeps the test short while it
    // reaches across the whole table.
    for (std::size_t i = 0; i < count; i += 997)
        EXPECT_EQ(NameOf(table, table.Find("t" + std::to_string(i))), "name" + std::to_string(i));
    // t100000 is one past the last label added, t99999.
    EXPECT_EQ(table.Find("t" + std::to_string(count)), TranslateTable::kNone);
}

} // namespace
