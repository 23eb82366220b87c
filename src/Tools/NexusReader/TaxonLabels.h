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

// Labels are matched without regard to the letter case of a to z, as the NEXUS standard asks.
// FindNext serves a walk over names listed mostly in the TAXA block's order, or in its reverse
// (a TRANSLATE table): it tries the labels next to the one found before, byte for byte, so that a
// table in either order needs no index at all. Only the first name that they miss builds the
// index, of the labels in capitals. Invariant: the index, once built, holds every label, and
// m_text does not change until Clear or Add, which drop it.
class TaxonLabels final
{
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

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

    // The label that is `name` in any letter case, or kNone; the first such label where two
    // differ only in case.
    std::size_t Find(std::string_view name) const;

    // The same, where `previous` is what the walk found for the name before (kNone at its
    // start, or where it found nothing).
    std::size_t FindNext(std::string_view name, std::size_t previous) const;

private:
    struct Range
    {
        std::size_t offset;
        std::size_t size;
    };

    std::string m_text;
    std::vector<Range> m_labels;
    // Built on first need: the labels in capitals (their text in m_upperText), to their index.
    mutable std::string m_upperText;
    mutable absl::flat_hash_map<std::string_view, std::uint32_t> m_index;
};

} // namespace NexusReader
