#include "Tools/KivHost/LeafNames.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Tools/KivHost/FetchAhead.h"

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

// Calls visit(leaf) for every leaf, in the tree's order. An inner node is passed over on its kind
// alone, without making its Node: half the nodes of a binary tree.
template <typename Visit> void ForEachLeaf(const Plx::CTree& tree, Visit&& visit)
{
    const auto count = static_cast<std::int32_t>(tree.GetNodeCount());
    for (std::int32_t index = 0; index < count; ++index)
        if (tree.IsLeaf(index))
            visit(tree.GetNode(index));
}

// The decimal number that `label` writes, 1 to `most`, without sign or leading zero; 0 for any
// other label.
std::size_t NumberOf(std::string_view label, std::size_t most)
{
    if (label.empty() || label.size() > 18 || label[0] == '0')
        return 0;
    std::size_t number = 0;
    for (const char c : label)
    {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number <= most ? number : 0;
}

// Calls give(entry, leaves) once for every entry of `table` that names a leaf, with the indices
// of all the leaves whose label is the entry's label; a leaf that no entry names is left out.
// Programs number their taxa, so a leaf whose label is a number (up to the count of leaves and
// entries) is found by that number, in an array of an index a number; the other leaves, and a
// second leaf of one number, are sorted by label and met in a forward walk beside the table's,
// as the table has their order. So a tree of numbered leaves costs one walk along the table and
// no sort.
template <typename Table, typename Give>
void ForEachNamingEntry(const Plx::CTree& tree, Table& table, Give&& give)
{
    const std::size_t most = tree.GetLeafCount() + table.size();
    std::vector<std::int32_t> leafOfNumber(most + 1, -1);
    std::vector<LeafKey> others;

    // The leaves come in the tree's order, their numbers in any.
    struct Numbered
    {
        std::size_t number;
        std::string_view label;
        std::int32_t leafIndex;
    };

    FetchAhead<Numbered> numbering;
    const auto number = [&](const Numbered& leaf)
    {
        std::int32_t& slot = leafOfNumber[leaf.number];
        if (leaf.number != 0 && slot < 0)
            slot = leaf.leafIndex;
        else
            others.push_back(MakeLeafKey(leaf.label, leaf.leafIndex));
    };
    ForEachLeaf(tree,
                [&](const Plx::CTree::Node& leaf)
                {
                    const std::size_t leafNumber = NumberOf(leaf.label, most);
                    numbering.Give({leafNumber, leaf.label, leaf.leafIndex},
                                   &leafOfNumber[leafNumber], number);
                });
    numbering.Finish(number);
    std::sort(others.begin(), others.end());

    std::vector<std::int32_t> leaves;
    auto other = others.begin();
    for (auto entry = table.begin(); entry != table.end(); ++entry)
    {
        leaves.clear();
        const std::int32_t numbered = leafOfNumber[NumberOf(entry->first, most)];
        if (numbered >= 0)
            leaves.push_back(numbered);
        if (other != others.end())
        {
            const std::uint64_t prefix = Prefix(entry->first);
            while (other != others.end() && Compare(prefix, entry->first, *other) > 0)
                ++other;
            for (; other != others.end() && Compare(prefix, entry->first, *other) == 0; ++other)
                leaves.push_back(other->leafIndex);
        }
        if (!leaves.empty())
            give(entry, leaves);
    }
}

} // namespace

std::string_view LeafName(const Plx::CTree::Node& leaf, const Table& table)
{
    return NameOrLabel(table, table.find(std::string(leaf.label)), leaf.label);
}

std::vector<std::string_view> LeafNames(const Plx::CTree& tree, const Table& table)
{
    std::vector<std::string_view> names(tree.GetLeafCount());
    ForEachLeaf(tree, [&](const Plx::CTree::Node& leaf)
                { names[static_cast<std::size_t>(leaf.leafIndex)] = leaf.label; });
    // The leaves' views lie in the leaves' order, not in the table's.
    FetchAhead<std::pair<std::int32_t, Table::const_iterator>> views;
    const auto view = [&](const std::pair<std::int32_t, Table::const_iterator>& give)
    { names[static_cast<std::size_t>(give.first)] = give.second->second; };
    ForEachNamingEntry(
        tree, table,
        [&](Table::const_iterator entry, const std::vector<std::int32_t>& leaves)
        {
            for (const std::int32_t leaf : leaves)
                views.Give({leaf, entry}, &names[static_cast<std::size_t>(leaf)], view);
        });
    views.Finish(view);
    return names;
}

std::vector<std::string> TakeLeafNames(const Plx::CTree& tree, Table& table)
{
    std::vector<std::string> names(tree.GetLeafCount());
    std::vector<bool> named(names.size());
    std::size_t namedCount = 0;
    // The leaves' strings lie in the leaves' order, not in the table's.
    FetchAhead<std::pair<std::int32_t, Table::iterator>> moves;
    const auto move = [&](const std::pair<std::int32_t, Table::iterator>& give)
    { names[static_cast<std::size_t>(give.first)] = std::move(give.second->second); };
    ForEachNamingEntry(
        tree, table,
        [&](Table::iterator entry, const std::vector<std::int32_t>& leaves)
        {
            for (std::size_t i = 1; i < leaves.size(); ++i)
                names[static_cast<std::size_t>(leaves[i])] = entry->second;
            for (const std::int32_t leaf : leaves)
                named[static_cast<std::size_t>(leaf)] = true;
            namedCount += leaves.size();
            moves.Give({leaves[0], entry}, &names[static_cast<std::size_t>(leaves[0])], move);
        });
    moves.Finish(move);
    if (namedCount < names.size())
        ForEachLeaf(tree,
                    [&](const Plx::CTree::Node& leaf)
                    {
                        if (!named[static_cast<std::size_t>(leaf.leafIndex)])
                            names[static_cast<std::size_t>(leaf.leafIndex)] = leaf.label;
                    });
    return names;
}

} // namespace KivHost
