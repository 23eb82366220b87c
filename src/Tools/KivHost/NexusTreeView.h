#pragma once
// NexusTreeView: a tree of kivhost's own reader as the drawings take it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Tools/NexusReader/NexusTree.h"
#include "Tools/TreeDrawing/TreeView.h"

namespace KivHost
{

// Keeps `tree` by reference, so it must outlive the view. Every name is as the file has it: a
// leaf's its taxon's name, an inner node's its own label, neither fitted to the plug-in's form,
// which is for what normalize writes, not for pictures. Each node has its annotations as read.
class NexusTreeView final : public TreeDrawing::TreeView
{
public:
    // Throws HostError for a tree of more nodes than a node index holds.
    explicit NexusTreeView(const NexusReader::NexusTree& tree);

    std::size_t GetNodeCount() const override { return m_tree.nodes.size(); }

    std::size_t GetLeafCount() const override { return m_tree.leafCount; }

    std::int32_t Parent(std::int32_t node) const override;

    TreeDrawing::ChildRange Children(std::int32_t node) const override;

    std::string_view Name(std::int32_t node) const override
    {
        return m_tree.GetLabel(m_tree.nodes[static_cast<std::size_t>(node)]);
    }

    std::string_view Length(std::int32_t node) const override
    {
        return m_tree.GetLength(m_tree.nodes[static_cast<std::size_t>(node)]);
    }

    bool IsLeaf(std::int32_t node) const override
    {
        return m_tree.nodes[static_cast<std::size_t>(node)].IsLeaf();
    }

    std::size_t AnnotationCount(std::int32_t node) const override
    {
        return m_tree.AnnotationCount(static_cast<std::size_t>(node));
    }

    TreeDrawing::NodeAnnotation Annotation(std::int32_t node, std::size_t k) const override
    {
        const NexusReader::NodeAnnotation annotation =
            m_tree.Annotation(static_cast<std::size_t>(node), k);
        return {annotation.key, annotation.value};
    }

private:
    const NexusReader::NexusTree& m_tree;
    // The children of node i are m_children[m_childStart[i]] up to m_childStart[i + 1]: the
    // tree keeps only each node's parent and count of children.
    std::vector<std::uint32_t> m_childStart;
    std::vector<std::int32_t> m_children;
};

} // namespace KivHost
