/*
 * Checks how a list of taxon labels turns a name into a zero-based index. Labels are added in
 * order, then looked up by exact spelling, by spelling with letter case set aside, or as a leaf of
 * a tree, where a bare number may stand for a taxon. Readings that could surprise a user are
 * collected as doubts, which the tests fetch after the lookups. The last test mixes additions,
 * lookups and a clear on one object, so that a lookup cannot rest on an outdated index.
 */
#include "Tools/NexusReader/TaxonLabels.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using NexusReader::TaxonLabels;

// Two different failures: kNone is for a word that matches no label, kNoSuchNumber for an unquoted
// number outside 1 to the count of taxa.
constexpr std::size_t kNone = TaxonLabels::kNone;
constexpr std::size_t kNoSuchNumber = TaxonLabels::kNoSuchNumber;

TaxonLabels Labels(const std::vector<const char*>& labels)
{
    TaxonLabels taxa;
    for (const char* label : labels)
        taxa.Add(label);
    return taxa;
}

struct FindCase
{
    const char* name;
    const char* label;
    // Where the walk stands: kNone means before the first label, and 99, beyond the four labels,
    // must still lead to Gorilla at 3.
    std::size_t previous;
    std::size_t exact;
    std::size_t found;
};

// Labels: Homo_sapiens, Pan, PAN, Gorilla. `exact` is FindExactNext's answer after `previous`,
// `found` Find's.
const FindCase kFindCases[] = {
    {"the label after the one before", "PAN", 1, 2, 2},
    {"the label before the one before, as in a table in reverse", "Pan", 2, 1, 1},
    {"the first label at the start", "Homo_sapiens", kNone, 0, 0},
    {"the last label at the start", "Gorilla", kNone, 3, 3},
    {"neither neighbour, found by the index", "Gorilla", 0, 3, 3},
    {"the only label in another letter case", "homo_SAPIENS", 1, kNone, 0},
    {"two labels that differ only in case, neither as written", "pan", 3, kNone, kNone},
    {"a walk beyond the labels", "Gorilla", 99, 3, 3},
    {"no such label", "Pongo", 3, kNone, kNone},
    {"letters beyond a to z keep their case", "Gorilla\xc3\xa9", kNone, kNone, kNone},
};

TEST(TaxonLabels, FindsTheOwnSpellingFirstAndAnotherCaseOnlyWhereUnique)
{
    const TaxonLabels labels = Labels({"Homo_sapiens", "Pan", "PAN", "Gorilla"});
    for (const FindCase& c : kFindCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels.FindExactNext(c.label, c.previous), c.exact);
        EXPECT_EQ(labels.Find(c.label), c.found);
    }
    std::vector<std::string> doubts;
    labels.AppendDoubts(doubts);
    EXPECT_EQ(doubts, std::vector<std::string>{
                          "TAXLABELS \"Pan\" and \"PAN\" differ only in letter case: a name is "
                          "matched to the label of its own spelling, to neither in another"});
}

struct LeafCase
{
    const char* name;
    std::vector<const char*> labels;
    const char* word;
    bool quoted;
    // A zero-based index, while numbers in a tree count from 1: "2" gives 1.
    std::size_t taxon;
    std::vector<std::string> doubts;
};

const LeafCase kLeafCases[] = {
    {"a number", {"A", "B"}, "2", false, 1, {}},
    {"a number with leading zeros", {"A", "B"}, "002", false, 1, {}},
    {"0", {"A", "B"}, "0", false, kNoSuchNumber, {}},
    {"a number beyond the taxa", {"A", "B"}, "3", false, kNoSuchNumber, {}},
    {"a quoted number is a word", {"A", "B"}, "2", true, kNone, {}},
    {"a label of digits beyond the count is the label", {"1001", "1002"}, "1002", false, 1, {}},
    {"a number among labels of digits that it is not", {"1001", "1002"}, "2", false, 1, {}},
    {"a label that is its own number", {"1", "2"}, "2", false, 1, {}},
    {"a label that is another taxon's number: the label, and said so",
     {"3", "1", "2"},
     "1",
     false,
     1,
     {"leaf \"1\" read as the TAXLABELS label \"1\" (taxon 2), not as taxon 1 (\"3\")"}},
    {"the same, quoted: a word with no other reading", {"3", "1", "2"}, "1", true, 1, {}},
};

TEST(TaxonLabels, TakesALeafForALabelBeforeANumber)
{
    for (const LeafCase& c : kLeafCases)
    {
        SCOPED_TRACE(c.name);
        const TaxonLabels labels = Labels(c.labels);
        EXPECT_EQ(labels.FindLeaf(c.word, c.quoted), c.taxon);
        // The doubts are fetched after FindLeaf because they depend on that call: labels 3, 1, 2
        // with the word 1 give a doubt when it is unquoted and none when it is quoted.
        std::vector<std::string> doubts;
        labels.AppendDoubts(doubts);
        EXPECT_EQ(doubts, c.doubts);
    }
}

TEST(TaxonLabels, IndexesAgainAfterMoreLabelsOrAClear)
{
    TaxonLabels labels;
    EXPECT_EQ(labels.Find("a"), TaxonLabels::kNone);
    labels.Add("Alpha");
    EXPECT_EQ(labels.Find("ALPHA"), 0u);
    labels.Add("Beta");
    EXPECT_EQ(labels.Find("beta"), 1u);
    labels.Add("BETA");
    // The same lookup gave 1 a moment ago. Now Beta and BETA both match it in another case, so
    // neither is taken.
    EXPECT_EQ(labels.Find("beta"), kNone);
    labels.Clear();
    labels.Add("Gamma");
    EXPECT_EQ(labels.Find("alpha"), TaxonLabels::kNone);
    EXPECT_EQ(labels.Find("GAMMA"), 0u);
    EXPECT_EQ(labels.GetLabel(0), "Gamma");
    // Beta and BETA would have raised a doubt before the clear, so an empty list shows that it
    // went with them.
    std::vector<std::string> doubts;
    labels.AppendDoubts(doubts);
    EXPECT_TRUE(doubts.empty());
}

} // namespace
