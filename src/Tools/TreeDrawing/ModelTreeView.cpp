/*
 * Presents the host's tree through the TreeView interface by forwarding each question to the
 * model, except that leaves take their names from the caller's list. The constructor checks the
 * list's length once, which lets Name index it without a check.
 */
#include "Tools/TreeDrawing/ModelTreeView.h"

#include <string>
#include <utility>

#include "Tools/TreeDrawing/DrawingError.h"
#include "Tools/TreeDrawing/SubtreeSummary.h"

namespace TreeDrawing
{

ModelTreeView::ModelTreeView(const Plx::CTree& tree, std::vector<std::string_view> names)
    : m_tree(tree), m_names(std::move(names))
{
    const std::size_t leafCount = m_tree.GetLeafCount();
    // Surplus names are accepted and stay unused.
    if (m_names.size() < leafCount)
        throw DrawingError("the tree has " + LeafCountText(leafCount) + " but " +
                           std::to_string(m_names.size()) + " names were given");
}

ChildRange ModelTreeView::Children(std::int32_t node) const
{
    const Plx::CTree::ChildList children = m_tree.GetNode(node).children;
    return {children.begin(), children.size()};
}

std::string_view ModelTreeView::Name(std::int32_t node) const
{
    const Plx::CTree::Node at = m_tree.GetNode(node);
    // A negative leafIndex means the node has no entry in the names, so its own label serves.
    return at.leafIndex >= 0 ? m_names[static_cast<std::size_t>(at.leafIndex)] : at.label;
}

} // namespace TreeDrawing
