#include "Tools/KivHost/LeafNames.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "Tools/KivHost/FetchAhead.h"
#include "Tools/KivHost/SideTask.h"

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

// Calls visit(leaf) for every leaf of the nodes [first, last), or of the tree, in the tree's order.
// An inner node is passed over on its kind alone, without making its Node: half the nodes of a
// binary tree.
template <typename Visit>
void ForEachLeaf(const Plx::CTree& tree, std::int32_t first, std::int32_t last, Visit&& visit)
{
    for (std::int32_t index = first; index < last; ++index)
        if (tree.IsLeaf(index))
            visit(tree.GetNode(index));
}

template <typename Visit> void ForEachLeaf(const Plx::CTree& tree, Visit&& visit)
{
    ForEachLeaf(tree, 0, static_cast<std::int32_t>(tree.GetNodeCount()), visit);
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

// A few leaves' labels from all over the tree, in the table's order: where a walk along the
// table is split, its parts start at these labels, so that each part holds about as many leaves.
std::vector<std::string_view> SplitLabels(const Plx::CTree& tree, std::size_t parts)
{
    constexpr std::size_t kSamplesAPart = 64;
    const std::size_t count = tree.GetNodeCount();
    const std::size_t samples = std::min(kSamplesAPart * parts, count);
    std::vector<std::string_view> sample;
    sample.reserve(samples);
    for (std::size_t i = 0; i < samples; ++i)
    {
        auto index = static_cast<std::int32_t>(i * count / samples);
        while (static_cast<std::size_t>(index) < count && !tree.IsLeaf(index))
            ++index;
        if (static_cast<std::size_t>(index) < count)
            sample.push_back(tree.GetNode(index).label);
    }
    std::sort(sample.begin(), sample.end());
    std::vector<std::string_view> labels;
    if (!sample.empty())
        for (std::size_t part = 1; part < parts; ++part)
            labels.push_back(sample[sample.size() * part / parts]);
    return labels;
}

// Calls give(part, entry, leaves) once for every entry of `table` that names a leaf, with the
// indices of all the leaves whose label is the entry's label; a leaf that no entry names is left
// out. Programs number their taxa, so a leaf whose label is a number (up to the count of leaves
// and entries) is found by that number, in an array of an index a number; the other leaves, and a
// second leaf of one number, are sorted by label and met in a forward walk beside the table's,
// as the table has their order. So a tree of numbered leaves costs one walk along the tree, one
// along the table and no sort. Each walk of a large tree or table is split into parts that run
// at once (PartsOfWalk): the tree's by its nodes, the table's from labels of the tree's
// (SplitLabels). give(part, ...) is called on part's thread, for its entries in the table's
// order, and then done(part); two calls of give never name the same entry or the same leaf.
template <typename Table, typename Give, typename Done>
void ForEachNamingEntry(const Plx::CTree& tree, Table& table, Give&& give, Done&& done)
{
    if (table.empty())
        return;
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

    // A leaf claims the slot of its number, where no other leaf has: the parts of the tree's walk
    // claim at once, so the claim is atomic, and of two leaves of one number either may win. The
    // leaves left over are marked, and gathered after in one list of the size that they need.
    std::vector<unsigned char> unclaimed(tree.GetLeafCount());
    const auto nodeCount = static_cast<std::int32_t>(tree.GetNodeCount());
    const std::size_t treeParts = PartsOfWalk(static_cast<std::size_t>(nodeCount));
    RunParts(treeParts,
             [&](std::size_t part)
             {
                 const auto claim = [&](const Numbered& leaf)
                 {
                     std::int32_t free = -1;
                     if (leaf.number == 0 || !__atomic_compare_exchange_n(
                                                 &leafOfNumber[leaf.number], &free, leaf.leafIndex,
                                                 false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
                         unclaimed[static_cast<std::size_t>(leaf.leafIndex)] = 1;
                 };
                 FetchAhead<Numbered> numbering;
                 const auto first = static_cast<std::int32_t>(nodeCount * part / treeParts);
                 const auto last = static_cast<std::int32_t>(nodeCount * (part + 1) / treeParts);
                 ForEachLeaf(tree, first, last,
                             [&](const Plx::CTree::Node& leaf)
                             {
                                 const std::size_t leafNumber = NumberOf(leaf.label, most);
                                 numbering.Give({leafNumber, leaf.label, leaf.leafIndex},
                                                &leafOfNumber[leafNumber], claim);
                             });
                 numbering.Finish(claim);
             });
    const auto unclaimedCount = static_cast<std::size_t>(
        std::count(unclaimed.begin(), unclaimed.end(), static_cast<unsigned char>(1)));
    if (unclaimedCount > 0)
    {
        others.reserve(unclaimedCount);
        ForEachLeaf(tree,
                    [&](const Plx::CTree::Node& leaf)
                    {
                        if (unclaimed[static_cast<std::size_t>(leaf.leafIndex)] != 0)
                            others.push_back(MakeLeafKey(leaf.label, leaf.leafIndex));
                    });
    }
    std::sort(others.begin(), others.end());

    using Entry = decltype(table.begin());
    const std::size_t parts = PartsOfWalk(table.size());
    std::vector<Entry> firstEntries(parts + 1, table.end());
    std::vector<std::vector<LeafKey>::const_iterator> firstOthers(parts + 1, others.cend());
    firstEntries[0] = table.begin();
    firstOthers[0] = others.cbegin();
    const std::vector<std::string_view> splitLabels = SplitLabels(tree, parts);
    for (std::size_t part = 1; part < parts && part <= splitLabels.size(); ++part)
    {
        const std::string_view label = splitLabels[part - 1];
        firstEntries[part] = table.lower_bound(std::string(label));
        const std::uint64_t prefix = Prefix(label);
        firstOthers[part] = std::lower_bound(others.cbegin(), others.cend(), label,
                                             [&](const LeafKey& other, std::string_view)
                                             { return Compare(prefix, label, other) > 0; });
    }

    const auto walk = [&](std::size_t part)
    {
        std::vector<std::int32_t> leaves;
        auto other = firstOthers[part];
        const auto othersEnd = firstOthers[part + 1];
        for (auto entry = firstEntries[part]; entry != firstEntries[part + 1]; ++entry)
        {
            leaves.clear();
            const std::int32_t numbered = leafOfNumber[NumberOf(entry->first, most)];
            if (numbered >= 0)
                leaves.push_back(numbered);
            if (other != othersEnd)
            {
                const std::uint64_t prefix = Prefix(entry->first);
                while (other != othersEnd && Compare(prefix, entry->first, *other) > 0)
                    ++other;
                for (; other != othersEnd && Compare(prefix, entry->first, *other) == 0; ++other)
                    leaves.push_back(other->leafIndex);
            }
            if (!leaves.empty())
                give(part, entry, leaves);
        }
        done(part);
    };
    RunParts(parts, walk);
}

// The queue of one part of ForEachNamingEntry's walk along the table, on cache lines of its own:
// each part's thread moves its queue on at every entry.
template <typename Item> struct alignas(64) PartQueue
{
    FetchAhead<Item> queue;
};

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
    using View = std::pair<std::int32_t, Table::const_iterator>;
    std::vector<PartQueue<View>> views(kMostParts);
    const auto view = [&](const View& give)
    { names[static_cast<std::size_t>(give.first)] = give.second->second; };
    ForEachNamingEntry(
        tree, table,
        [&](std::size_t part, Table::const_iterator entry, const std::vector<std::int32_t>& leaves)
        {
            for (const std::int32_t leaf : leaves)
                views[part].queue.Give({leaf, entry}, &names[static_cast<std::size_t>(leaf)], view);
        },
        [&](std::size_t part) { views[part].queue.Finish(view); });
    return names;
}

std::vector<std::string> TakeLeafNames(const Plx::CTree& tree, Table& table)
{
    std::vector<std::string> names(tree.GetLeafCount());
    // A byte a leaf, not a bit, as the parts of the walk mark leaves at once.
    std::vector<unsigned char> named(names.size());
    // The leaves' strings lie in the leaves' order, not in the table's.
    using Move = std::pair<std::int32_t, Table::iterator>;
    std::vector<PartQueue<Move>> moves(kMostParts);
    const auto move = [&](const Move& give)
    { names[static_cast<std::size_t>(give.first)] = std::move(give.second->second); };
    ForEachNamingEntry(
        tree, table,
        [&](std::size_t part, Table::iterator entry, const std::vector<std::int32_t>& leaves)
        {
            for (std::size_t i = 1; i < leaves.size(); ++i)
                names[static_cast<std::size_t>(leaves[i])] = entry->second;
            for (const std::int32_t leaf : leaves)
                named[static_cast<std::size_t>(leaf)] = 1;
            moves[part].queue.Give({leaves[0], entry}, &names[static_cast<std::size_t>(leaves[0])],
                                   move);
        },
        [&](std::size_t part) { moves[part].queue.Finish(move); });
    if (std::find(named.begin(), named.end(), static_cast<unsigned char>(0)) != named.end())
        ForEachLeaf(tree,
                    [&](const Plx::CTree::Node& leaf)
                    {
                        if (named[static_cast<std::size_t>(leaf.leafIndex)] == 0)
                            names[static_cast<std::size_t>(leaf.leafIndex)] = leaf.label;
                    });
    return names;
}

} // namespace KivHost
