#include "Tools/KivHost/LeafNames.h"

#include <algorithm>
#include <cstdint>

namespace KivHost
{

namespace
{

using Table = Plx::KivData::TranslateTable;

std::string_view NameOrLabel(const Table& table, Table::const_iterator entry,
                             std::string_view label)
{
    return entry != table.end() && entry->first == label ? std::string_view(entry->second) : label;
}

// A label's first eight bytes as one number, zero bytes padding a shorter one: most labels
// differ there, so most comparisons read no text.
std::uint64_t Prefix(std::string_view label)
{
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < label.size() ? static_cast<unsigned char>(label[i]) : 0u);
    return prefix;
}

// A leaf's label as a sort key. Equal numbers leave the order to the texts.
struct LeafKey
{
    std::uint64_t prefix;
    const char* label;
    std::uint32_t size;
    std::int32_t leafIndex;

    std::string_view Label() const { return std::string_view(label, size); }

    bool operator<(const LeafKey& other) const
    {
        return prefix != other.prefix ? prefix < other.prefix : Label() < other.Label();
    }
};

LeafKey MakeLeafKey(std::string_view label, std::int32_t leafIndex)
{
    return {Prefix(label), label.data(), static_cast<std::uint32_t>(label.size()), leafIndex};
}

// The order of a table label against a leaf's key: below zero when the label comes first. The
// leaf's text, which lies wherever the tree put it, is read only when the prefixes cannot tell:
// equal prefixes of labels no longer than eight bytes differ only in their lengths.
int Compare(std::uint64_t tablePrefix, std::string_view tableLabel, const LeafKey& key)
{
    if (tablePrefix != key.prefix)
        return tablePrefix < key.prefix ? -1 : 1;
    if (tableLabel.size() <= 8 && key.size <= 8)
        return tableLabel.size() < key.size ? -1 : tableLabel.size() > key.size ? 1 : 0;
    return tableLabel.compare(key.Label());
}

// The name of every leaf, by leaf index, as `Name` (a view or a copy).
template <typename Name> std::vector<Name> NamesByLeaf(const Plx::CTree& tree, const Table& table)
{
    std::vector<LeafKey> keys;
    keys.reserve(tree.GetLeafCount());
    for (const Plx::CTree::Node& node : tree.GetNodes())
        if (node.leafIndex >= 0)
            keys.push_back(MakeLeafKey(node.label, node.leafIndex));
    std::sort(keys.begin(), keys.end());

    // The table has the keys' order, so one forward walk finds every entry.
    std::vector<Name> names(keys.size());
    auto entry = table.begin();
    std::uint64_t entryPrefix = entry != table.end() ? Prefix(entry->first) : 0;
    for (const LeafKey& key : keys)
    {
        int order = -1;
        while (entry != table.end() && (order = Compare(entryPrefix, entry->first, key)) < 0)
        {
            if (++entry != table.end())
                entryPrefix = Prefix(entry->first);
        }
        names[key.leafIndex] =
            entry != table.end() && order == 0 ? std::string_view(entry->second) : key.Label();
    }
    return names;
}

} // namespace

std::string_view LeafName(const Plx::CTree::Node& leaf, const Table& table)
{
    return NameOrLabel(table, table.find(std::string(leaf.label)), leaf.label);
}

std::vector<std::string_view> LeafNames(const Plx::CTree& tree, const Table& table)
{
    return NamesByLeaf<std::string_view>(tree, table);
}

std::vector<std::string> LeafNameCopies(const Plx::CTree& tree, const Table& table)
{
    return NamesByLeaf<std::string>(tree, table);
}

} // namespace KivHost
