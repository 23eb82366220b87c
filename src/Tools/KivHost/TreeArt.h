#pragma once
// The dendrogram of a host tree as text for a person: one line a node, names from the table.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Plx/CTree.h"
#include "Plx/KivData.h"

namespace KivHost
{

// Draws the tree's leaf count, then the tree from the root down, one line a node: leaves with
// their names (LeafName), inner nodes with their labels, and branch lengths where the tree has
// them. A big tree is summarised: the drawing stops at the deepest level at which it still fits in
// kMaxLines lines and shows each subtree below as one line with its number of leaves; a node
// with more children than that fits is cut off with a count of the leaves left out. Control
// characters are shown as "?" and long names are shortened. Iterative: any depth, and the time
// is linear in the tree's size.
class TreeArt final
{
public:
    static constexpr std::size_t kMaxLines = 120;
    static constexpr std::int32_t kMaxDepth = 32;

    // Keeps both by reference; they must outlive the object.
    TreeArt(const Plx::CTree& tree, const Plx::KivData::TranslateTable& table);

    std::string Draw() const;

private:
    std::int32_t DrawnDepth() const;
    // The line of node `index` after its branch; `leaves` is set to the leaves that the line
    // stands for.
    std::string NodeText(std::int32_t index, bool collapsed, std::size_t& leaves) const;

    const Plx::CTree& m_tree;
    const Plx::KivData::TranslateTable& m_table;
};

} // namespace KivHost
