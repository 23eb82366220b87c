/*
 * Turns the reader's parent links into child lists, once, in the constructor, so that a later
 * lookup of a parent or of the children only reads arrays.
 */
#include "Tools/KivHost/NexusTreeView.h"

#include <limits>

#include "Tools/KivHost/HostError.h"

namespace KivHost
{

NexusTreeView::NexusTreeView(const NexusReader::NexusTree& tree) : m_tree(tree)
{
    const std::size_t count = tree.nodes.size();
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw HostError("kivhost: a tree of " + std::to_string(count) +
                        " nodes is more than a drawing holds");
    // Running sums of the child counts: counts 2, 0, 0 give starts 0, 2, 2, 2. The extra last slot
    // lets the final node's range end like the others.
    m_childStart.resize(count + 1);
    for (std::size_t i = 0; i < count; ++i)
        m_childStart[i + 1] = m_childStart[i] + tree.nodes[i].childCount;
    m_children.resize(count == 0 ? 0 : count - 1);
    // The nodes come parent first, children in their written order, so filling each parent's
    // slots in node order keeps that order.
    std::vector<std::uint32_t> next(m_childStart.begin(), m_childStart.end() - 1);
    // Node 0, the root, has no parent to index by and takes no slot, hence the start at 1 and the
    // count - 1 slots.
    for (std::size_t i = 1; i < count; ++i)
        m_children[next[tree.nodes[i].parent]++] = static_cast<std::int32_t>(i);
}

std::int32_t NexusTreeView::Parent(std::int32_t node) const
{
    const std::uint32_t parent = m_tree.nodes[static_cast<std::size_t>(node)].parent;
    return parent == NexusReader::NexusNode::kNoParent ? -1 : static_cast<std::int32_t>(parent);
}

TreeDrawing::ChildRange NexusTreeView::Children(std::int32_t node) const
{
    const std::size_t i = static_cast<std::size_t>(node);
    return {m_children.data() + m_childStart[i], m_childStart[i + 1] - m_childStart[i]};
}

} // namespace KivHost
