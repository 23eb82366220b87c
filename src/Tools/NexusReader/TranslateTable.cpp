/*
 * Maps labels to entries whose labels and names are ranges of one string. Index picks one of three
 * lookup forms by the look of the labels, and Find answers through it. Add and Rename drop the
 * index, so Index must run after the last change and before Find.
 */
#include "Tools/NexusReader/TranslateTable.h"

#include <cassert>

namespace NexusReader
{

namespace
{

// The value of `text` when it is a number from 1 to `limit` written without sign or leading
// zeros; otherwise 0.
std::size_t NumberOf(std::string_view text, std::size_t limit)
{
    // Ten digits at most keep the value within a 64-bit size_t. A leading zero gives 0, so 07 does
    // not stand for 7.
    if (text.empty() || text.front() == '0' || text.size() > 10)
        return 0;
    std::size_t number = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number <= limit ? number : 0;
}

} // namespace

void TranslateTable::Clear()
{
    m_text.clear();
    m_entries.clear();
    m_index = IndexKind::kNone;
    m_slots = {};
    m_hashed = {};
}

void TranslateTable::Add(std::string_view label, std::string_view name)
{
    m_index = IndexKind::kNone;
    m_hashed.clear();
    Entry entry{{m_text.size(), label.size()}, {m_text.size() + label.size(), name.size()}};
    m_text += label;
    m_text += name;
    m_entries.push_back(entry);
}

void TranslateTable::Rename(std::uint32_t entry, std::string_view name)
{
    m_index = IndexKind::kNone;
    m_hashed.clear();
    // The new name goes at the end and the old bytes stay unused, so no other entry's range moves.
    m_entries[entry].name = {m_text.size(), name.size()};
    m_text += name;
}

void TranslateTable::Index()
{
    const std::size_t size = m_entries.size();
    // Numbers start at 1, hence the extra slot. Labels 3, 1, 2 put entries 0, 1, 2 in slots 3, 1,
    // 2. A repeated number keeps its last entry, as a repeated label does in the hash map below.
    m_slots.assign(size + 1, kNone);
    bool numeric = true;
    bool inOrder = true;
    for (std::size_t i = 0; i < size && numeric; ++i)
    {
        const std::size_t number = NumberOf(LabelOf(m_entries[i]), size);
        numeric = number != 0;
        inOrder = inOrder && number == i + 1;
        if (numeric)
            m_slots[number] = static_cast<std::uint32_t>(i);
    }
    if (numeric)
    {
        // Labels 1, 2, 3 in that order need no slots, as the entry is the number less one. An
        // empty table counts as in order too, and Find then gives kNone for any label.
        m_index = inOrder ? IndexKind::kInOrder : IndexKind::kSlots;
        if (inOrder)
            m_slots = {};
        return;
    }
    m_slots = {};
    m_hashed.clear();
    m_hashed.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        m_hashed.insert_or_assign(LabelOf(m_entries[i]), static_cast<std::uint32_t>(i));
    m_index = IndexKind::kHashed;
}

std::uint32_t TranslateTable::Find(std::string_view label) const
{
    switch (m_index)
    {
    case IndexKind::kInOrder:
    {
        const std::size_t number = NumberOf(label, m_entries.size());
        return number == 0 ? kNone : static_cast<std::uint32_t>(number - 1);
    }
    case IndexKind::kSlots:
    {
        const std::size_t number = NumberOf(label, m_entries.size());
        // A number within the limit may have no entry: labels 1, 1 leave slot 2 at kNone.
        return number == 0 ? kNone : m_slots[number];
    }
    case IndexKind::kHashed:
    {
        const auto found = m_hashed.find(label);
        return found == m_hashed.end() ? kNone : found->second;
    }
    case IndexKind::kNone:
        break;
    }
    assert(m_entries.empty() && "Index() comes before Find()");
    return kNone;
}

} // namespace NexusReader
