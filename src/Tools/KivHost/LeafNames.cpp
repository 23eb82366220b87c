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

// A leaf's label as a sort key: its first eight bytes as one number, so that most comparisons
// read no text. Zero bytes pad a shorter label, so equal numbers leave the order to the texts.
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
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < label.size() ? static_cast<unsigned char>(label[i]) : 0u);
    return {prefix, label.data(), static_cast<std::uint32_t>(label.size()), leafIndex};
}

} // namespace

std::string_view LeafName(const Plx::CTree::Node& leaf, const Table& table)
{
    return NameOrLabel(table, table.find(std::string(leaf.label)), leaf.label);
}

std::vector<std::string_view> LeafNames(const Plx::CTree& tree, const Table& table)
{
    std::vector<LeafKey> keys;
    keys.reserve(tree.GetLeafCount());
    for (const Plx::CTree::Node& node : tree.GetNodes())
        if (node.leafIndex >= 0)
            keys.push_back(MakeLeafKey(node.label, node.leafIndex));
    std::sort(keys.begin(), keys.end());

    // The table has the keys' order, so one forward walk finds every entry.
    std::vector<std::string_view> names(keys.size());
    auto entry = table.begin();
    for (const LeafKey& key : keys)
    {
        while (entry != table.end() && std::string_view(entry->first) < key.Label())
            ++entry;
        names[key.leafIndex] = NameOrLabel(table, entry, key.Label());
    }
    return names;
}

} // namespace KivHost
