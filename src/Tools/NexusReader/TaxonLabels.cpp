/*
 * Finds the taxon label that a word in a tree means, by exact spelling, by spelling in another
 * letter case, or by taxon number. Labels lie end to end in one string, and the lookup indexes
 * over them are built on first need and dropped when a label is added. Lookups also note readings
 * that are open to doubt, which AppendDoubts hands over afterwards.
 */
#include "Tools/NexusReader/TaxonLabels.h"

#include "Bedrock/Text.h"
#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

bool IsDigits(std::string_view text)
{
    // An empty word is no number; without this test the loop would accept it.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of a taxon number: digits, leading zeros tolerated (007); 0 when it is 0 or beyond
// `limit`.
std::size_t TaxonNumber(std::string_view digits, std::size_t limit)
{
    std::size_t number = 0;
    for (char c : digits)
    {
        number = number * 10 + static_cast<std::size_t>(c - '0');
        // Testing after each digit keeps the product from overflowing on a long run of digits.
        // With a limit of 12, "13" goes 1, 13 and gives 0.
        if (number > limit)
            return 0;
    }
    return number;
}

} // namespace

void TaxonLabels::Clear()
{
    m_text.clear();
    m_labels.clear();
    m_numberLabels = false;
    m_upperText = {};
    m_exact = {};
    m_upper = {};
    m_leafFound.clear();
    m_otherCaseWord.clear();
    m_mergeDoubt.clear();
    m_caseDoubt.clear();
    m_numberDoubt.clear();
    m_moreNumberDoubts = 0;
}

void TaxonLabels::Add(std::string_view label)
{
    m_labels.push_back({m_text.size(), label.size()});
    m_text += label;
    // Stays set until Clear, and lets FindLeaf pass over the label lookup for digits when no label
    // is a number.
    m_numberLabels = m_numberLabels || IsDigits(label);
    // These were sized or built for the labels so far, so the next lookup has to make them anew.
    m_leafFound.clear();
    m_upperText = {};
    m_exact = {};
    m_upper = {};
}

void TaxonLabels::BuildIndexes() const
{
    if (!m_exact.empty() || m_labels.empty())
        return;
    // The offsets in m_labels are used on this copy too, so upper-casing must keep every label's
    // length in bytes.
    m_upperText = Bedrock::ToUpper(m_text);
    m_exact.reserve(m_labels.size());
    m_upper.reserve(m_labels.size());
    for (std::size_t i = 0; i < m_labels.size(); ++i)
    {
        const auto index = static_cast<std::uint32_t>(i);
        m_exact.emplace(GetLabel(i), index);
        // The first label with a given upper-case form holds the entry. A second one spelled
        // differently, as "HOMO" after "Homo", turns it into kSeveral, which is no index and so is
        // tested before GetLabel.
        const auto [upper, added] = m_upper.emplace(
            std::string_view(m_upperText).substr(m_labels[i].offset, m_labels[i].size), index);
        // A label given twice in the same spelling is still one label.
        if (added || upper->second == kSeveral || GetLabel(upper->second) == GetLabel(i))
            continue;
        if (m_caseDoubt.empty())
            m_caseDoubt = "TAXLABELS " + Quoted(GetLabel(upper->second)) + " and " +
                          Quoted(GetLabel(i)) +
                          " differ only in letter case: a name is matched to the label of its own "
                          "spelling, to neither in another";
        upper->second = kSeveral;
    }
}

std::size_t TaxonLabels::FindExactNext(std::string_view name, std::size_t previous) const
{
    // Tries the labels on either side of the previous match before the index, so names in label
    // order need no hashing: after label 4 it tries 5, then 3. With no previous match it tries the
    // first and the last. Where `before` wraps below zero, near < size rejects it.
    const std::size_t size = m_labels.size();
    const std::size_t after = previous == kNone ? 0 : previous + 1;
    const std::size_t before = previous == kNone ? size - 1 : previous - 1;
    for (const std::size_t near : {after, before})
        if (near < size && GetLabel(near) == name)
            return near;
    if (m_labels.empty())
        return kNone;
    BuildIndexes();
    const auto found = m_exact.find(name);
    return found == m_exact.end() ? kNone : found->second;
}

std::size_t TaxonLabels::FindOtherCase(std::string_view name) const
{
    if (m_labels.empty())
        return kNone;
    BuildIndexes();
    const auto found = m_upper.find(Bedrock::ToUpper(std::string(name)));
    // An upper-case form shared by differently spelled labels matches none of them, rather than an
    // arbitrary one.
    return found == m_upper.end() || found->second == kSeveral ? kNone : found->second;
}

std::size_t TaxonLabels::Find(std::string_view name) const
{
    if (m_labels.empty())
        return kNone;
    BuildIndexes();
    const auto found = m_exact.find(name);
    return found != m_exact.end() ? found->second : FindOtherCase(name);
}

void TaxonLabels::NoteLeaf(std::size_t label, std::string_view word, unsigned char how) const
{
    if (m_leafFound.empty())
        m_leafFound.assign(m_labels.size(), 0);
    unsigned char& found = m_leafFound[label];
    const auto index = static_cast<std::uint32_t>(label);
    if (how == kInOtherCase && !(found & kInOtherCase))
        m_otherCaseWord.emplace(index, word);
    // True only on the call that brings the second of the two ways together, so it must be worked
    // out before `found` is updated. With the label "Homo", a leaf "homo" followed by a leaf
    // "Homo" sets it.
    const bool merged = (found | how) == (kAsWritten | kInOtherCase) && found != (found | how);
    found |= how;
    if (merged && m_mergeDoubt.empty())
        m_mergeDoubt = "leaves " + Quoted(m_otherCaseWord[index]) + " and " +
                       Quoted(GetLabel(label)) + " differ only in letter case, and both are " +
                       "TAXLABELS " + Quoted(GetLabel(label));
}

std::size_t TaxonLabels::FindLeaf(std::string_view word, bool quoted) const
{
    if (quoted || !IsDigits(word))
    {
        // A leaf that takes a label in another letter case where another leaf is that label as
        // written merges two leaves into one taxon: said so, as no rule can tell them apart.
        const std::size_t label = Find(word);
        if (label != kNone)
            NoteLeaf(label, word, GetLabel(label) == word ? kAsWritten : kInOtherCase);
        return label;
    }
    // Taxon numbers count from 1 and labels from 0, hence the number - 1 below; 0 stands for a
    // number that fits no taxon.
    const std::size_t number = TaxonNumber(word, m_labels.size());
    // A label that is a number is that label, as DendroPy and Biopython read it (NCL refuses
    // the file); only digits that are no label are a taxon's number.
    const std::size_t label = m_numberLabels ? Find(word) : kNone;
    if (label == kNone)
        return number == 0 ? kNoSuchNumber : number - 1;
    // With labels "3", "1", "2", the word "1" is label index 1 but taxon number 1 is index 0, so
    // the two readings differ. A number of 0 has no second reading, and GetLabel(number - 1) would
    // be out of range.
    if (number != 0 && number - 1 != label)
    {
        if (m_numberDoubt.empty())
            m_numberDoubt = "leaf " + Quoted(word) + " read as the TAXLABELS label " +
                            Quoted(GetLabel(label)) + " (taxon " + std::to_string(label + 1) +
                            "), not as taxon " + std::to_string(number) + " (" +
                            Quoted(GetLabel(number - 1)) + ")";
        else
            ++m_moreNumberDoubts;
    }
    return label;
}

void TaxonLabels::AppendDoubts(std::vector<std::string>& doubts) const
{
    // Filled only once BuildIndexes has run, so call this after the leaves are looked up.
    if (!m_caseDoubt.empty())
        doubts.push_back(m_caseDoubt);
    if (!m_mergeDoubt.empty())
        doubts.push_back(m_mergeDoubt);
    // Only the first such leaf is spelled out; later ones are just counted, so three give the
    // first and "(and 2 more)".
    if (!m_numberDoubt.empty())
        doubts.push_back(m_moreNumberDoubts == 0
                             ? m_numberDoubt
                             : m_numberDoubt + " (and " + std::to_string(m_moreNumberDoubts) +
                                   " more)");
}

} // namespace NexusReader
