#pragma once
// ModelTreeView: the host's tree model as a TreeView, its leaves named by leaf index.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Plx/CTree.h"
#include "Tools/TreeDrawing/TreeView.h"

namespace TreeDrawing
{

// Keeps `tree` by reference and the views of `names`, so both must outlive it. The model keeps
// no annotations, so a node has none.
class ModelTreeView final : public TreeView
{
public:
    // `names[i]` is the name of leaf i. Throws DrawingError when fewer names than leaves are given.
    ModelTreeView(const Plx::CTree& tree, std::vector<std::string_view> names);

    std::size_t GetNodeCount() const override { return m_tree.GetNodeCount(); }

    std::size_t GetLeafCount() const override { return m_tree.GetLeafCount(); }

    std::int32_t Parent(std::int32_t node) const override { return m_tree.Parent(node); }

    ChildRange Children(std::int32_t node) const override;

    bool IsLeaf(std::int32_t node) const override { return m_tree.IsLeaf(node); }

    std::string_view Name(std::int32_t node) const override;

    std::string_view Length(std::int32_t node) const override
    {
        return m_tree.GetNode(node).branchLength;
    }

    bool HasLength(std::int32_t node) const override
    {
        return m_tree.GetNode(node).hasBranchLength;
    }

private:
    const Plx::CTree& m_tree;
    std::vector<std::string_view> m_names;
};

} // namespace TreeDrawing
