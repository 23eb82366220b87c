/*
 * Checks a lookup of taxon labels that ignores the case of a to z and takes a position as a hint.
 * The hint may save work but must not hide a label: each table row pairs a hint with the expected
 * position. The second test mixes adding, finding and clearing, so an index built by one lookup
 * has to follow later changes.
 */
#include "Tools/NexusReader/TaxonLabels.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using NexusReader::TaxonLabels;

struct FindCase
{
    const char* name;
    const char* label;
    std::size_t previous;
    std::size_t found;
};

constexpr std::size_t kNone = TaxonLabels::kNone;

// Labels: Homo_sapiens, Pan, PAN, Gorilla.
const FindCase kFindCases[] = {
    {"the label after the one before", "PAN", 1, 2},
    {"the label before the one before, as in a table in reverse", "Pan", 2, 1},
    {"the first label at the start", "Homo_sapiens", kNone, 0},
    {"the last label at the start", "Gorilla", kNone, 3},
    {"neither neighbour, found by the index", "Gorilla", 0, 3},
    {"another letter case", "homo_SAPIENS", 1, 0},
    {"labels that differ only in case: the first, through the index", "pan", 3, 1},
    {"a walk beyond the labels", "Gorilla", 99, 3},
    {"no such label", "Pongo", 3, kNone},
    {"letters beyond a to z keep their case", "Gorilla\xc3\xa9", kNone, kNone},
};

TEST(TaxonLabels, FindsLabelsInAnyLetterCase)
{
    TaxonLabels labels;
    for (const char* label : {"Homo_sapiens", "Pan", "PAN", "Gorilla"})
        labels.Add(label);
    // With hint 3, the neighbour 2 holds "PAN", which equals "pan" but for case. The expected 1
    // shows that a neighbour counts only on an exact match.
    for (const FindCase& c : kFindCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels.FindNext(c.label, c.previous), c.found);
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
    labels.Clear();
    labels.Add("Gamma");
    // An index kept across the clear would still find Alpha at 0, where Gamma now stands.
    EXPECT_EQ(labels.Find("alpha"), TaxonLabels::kNone);
    EXPECT_EQ(labels.Find("GAMMA"), 0u);
    EXPECT_EQ(labels.GetLabel(0), "Gamma");
}

} // namespace
