#pragma once
// TranslateTable: the label -> taxon name pairs of a TREES block's TRANSLATE command.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

namespace NexusReader
{

// The pairs in their written order, their text in one string. Lookups need Index() first, after
// the last Add: most programs label the table 1..N, and then a label's number is its entry (in
// order) or its slot (in any other order), with no hashing; any other table is indexed by a hash
// map. A label given twice finds its last entry. Invariant: while indexed, m_text does not change,
// so the map's keys, views into it, stay valid; Add and Clear drop the index.
class TranslateTable final
{
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Range
    {
        std::size_t offset;
        std::size_t size;
    };

    void Clear();
    void Add(std::string_view label, std::string_view name);

    std::size_t GetSize() const { return m_entries.size(); }

    // Every label and name, which the ranges of GetName point into.
    const std::string& GetText() const { return m_text; }

    void Index();
    // The entry of `label`, or kNone.
    std::uint32_t Find(std::string_view label) const;

    Range GetName(std::uint32_t entry) const { return m_entries[entry].name; }

    std::string_view GetNameText(std::uint32_t entry) const
    {
        return std::string_view(m_text).substr(m_entries[entry].name.offset,
                                               m_entries[entry].name.size);
    }

    // Gives `entry` another name; drops the index, as Add does.
    void Rename(std::uint32_t entry, std::string_view name);

    // Asks the processor for an entry that is read soon, so that a walk over entries in no order
    // overlaps its cache misses.
    void Prefetch(std::uint32_t entry) const { __builtin_prefetch(&m_entries[entry]); }

private:
    struct Entry
    {
        Range label;
        Range name;
    };

    enum class IndexKind
    {
        kNone,
        kInOrder, // labels 1..N in their order: entry = number - 1
        kSlots,   // labels 1..N in another order: m_slots[number] = entry
        kHashed   // anything else: m_hashed
    };

    std::string_view LabelOf(const Entry& entry) const
    {
        return std::string_view(m_text).substr(entry.label.offset, entry.label.size);
    }

    std::string m_text;
    std::vector<Entry> m_entries;
    IndexKind m_index = IndexKind::kNone;
    std::vector<std::uint32_t> m_slots;
    absl::flat_hash_map<std::string_view, std::uint32_t> m_hashed;
};

} // namespace NexusReader
