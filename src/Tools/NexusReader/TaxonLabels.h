#pragma once
// TaxonLabels: the TAXLABELS of one TAXA block, found by number or by label in any letter case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

namespace NexusReader
{

// Labels are matched as written first, and then without regard to the letter case of a to z, as
// the NEXUS standard asks: a name takes the label of its own spelling, else the only label that
// it is in another letter case; labels that differ only in case are never taken for one another.
// FindExactNext serves a walk over names listed mostly in the TAXA block's order, or in its
// reverse (a TRANSLATE table): it tries the labels next to the one found before, byte for byte,
// so that a table in either order needs no index at all. Only the first name that they miss
// builds the indexes, of the labels as written and in capitals. Invariant: the indexes, once
// built, hold every label, and m_text does not change until Clear or Add, which drop them.
class TaxonLabels final
{
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // FindLeaf: digits that are no label, and no taxon's number either.
    static constexpr std::size_t kNoSuchNumber = static_cast<std::size_t>(-2);

    void Clear();
    void Add(std::string_view label);

    bool IsEmpty() const { return m_labels.empty(); }

    std::size_t GetSize() const { return m_labels.size(); }

    const std::string& GetText() const { return m_text; }

    // The range of label `i` (0-based) in GetText().
    std::size_t GetOffset(std::size_t i) const { return m_labels[i].offset; }

    std::size_t GetLength(std::size_t i) const { return m_labels[i].size; }

    std::string_view GetLabel(std::size_t i) const
    {
        return std::string_view(m_text).substr(m_labels[i].offset, m_labels[i].size);
    }

    // The label that is `name`: the one of its spelling, else the only one in another letter
    // case; kNone where there is neither.
    std::size_t Find(std::string_view name) const;

    // The label of `name`'s own spelling, where `previous` is what the walk found for the name
    // before (kNone at its start, or where it found nothing).
    std::size_t FindExactNext(std::string_view name, std::size_t previous) const;

    // The only label that is `name` in another letter case, or kNone.
    std::size_t FindOtherCase(std::string_view name) const;

    // The taxon that a leaf of a tree names by the word `word`: the label that it is (Find), and
    // only where it is no label, digits not quoted as the taxon of that number (1-based, leading
    // zeros tolerated); kNone for a word that is neither, kNoSuchNumber for digits beyond the
    // taxa. Where a label that is a number stands at another place than its number, the label is
    // taken, and the conflict is noted among the doubts; so are two leaves of a tree that name
    // one label, one of them in another letter case.
    std::size_t FindLeaf(std::string_view word, bool quoted) const;

    // What the lookups met that a strict reader refuses, one clause each: two labels that
    // differ only in letter case (once the indexes are built), a leaf whose number names another
    // taxon than the label that it is.
    void AppendDoubts(std::vector<std::string>& doubts) const;

private:
    struct Range
    {
        std::size_t offset;
        std::size_t size;
    };

    static constexpr std::uint32_t kSeveral = 0xFFFFFFFFu;

    void BuildIndexes() const;

    std::string m_text;
    std::vector<Range> m_labels;
    // Whether a label is all digits, so that only then a leaf's number is looked up as a label.
    bool m_numberLabels = false;
    // Built on first need: the labels as written, and in capitals (their text in m_upperText),
    // to their index; kSeveral for capitals that labels of several spellings share.
    mutable std::string m_upperText;
    mutable absl::flat_hash_map<std::string_view, std::uint32_t> m_exact;
    mutable absl::flat_hash_map<std::string_view, std::uint32_t> m_upper;
    // How the leaves found each label (kAsWritten, kInOtherCase bits), and the first word that
    // found one in another case.
    static constexpr unsigned char kAsWritten = 1;
    static constexpr unsigned char kInOtherCase = 2;
    void NoteLeaf(std::size_t label, std::string_view word, unsigned char how) const;
    mutable std::vector<unsigned char> m_leafFound;
    mutable absl::flat_hash_map<std::uint32_t, std::string> m_otherCaseWord;
    mutable std::string m_mergeDoubt;
    mutable std::string m_caseDoubt;
    mutable std::string m_numberDoubt;
    mutable std::size_t m_moreNumberDoubts = 0;
};

} // namespace NexusReader
