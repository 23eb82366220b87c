#pragma once
// TreeView: the read-only tree that the drawings take, whichever reader gave it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Plx/CTree.h"

namespace TreeDrawing
{

// The children of one node, as node indices in their written order: the host's tree model's
// list, which any view can make over an array of its own.
using ChildRange = Plx::CTree::ChildList;

// One annotation of a node as the file writes it ([&KEY=VALUE]): the value's text, unquoted.
struct NodeAnnotation
{
    std::string_view key;
    std::string_view value;
};

// Nodes by index in the order in which the text opens them: node 0 is the root, a parent comes
// before its children, the children keep their written order, and so every subtree is a run of
// indices that ends at its rightmost leaf. What a view hands out stays valid as long as the view
// and the tree behind it do.
class TreeView
{
public:
    virtual ~TreeView() = default;

    virtual std::size_t GetNodeCount() const = 0;

    virtual std::size_t GetLeafCount() const = 0;

    // -1 for the root.
    virtual std::int32_t Parent(std::int32_t node) const = 0;

    virtual ChildRange Children(std::int32_t node) const = 0;

    virtual bool IsLeaf(std::int32_t node) const { return Children(node).empty(); }

    // A leaf's name as the file gives it (its taxon's name), an inner node's own label as
    // written; not yet made fit for display.
    virtual std::string_view Name(std::int32_t node) const = 0;

    // The text after ":" as written, empty where there is none.
    virtual std::string_view Length(std::int32_t node) const = 0;

    virtual bool HasLength(std::int32_t node) const { return !Length(node).empty(); }

    // The node's annotations in the order of the file; none where the reader keeps none.
    virtual std::size_t AnnotationCount(std::int32_t /*node*/) const { return 0; }

    virtual NodeAnnotation Annotation(std::int32_t /*node*/, std::size_t /*k*/) const { return {}; }

protected:
    TreeView() = default;
    TreeView(const TreeView&) = default;
    TreeView& operator=(const TreeView&) = default;
};

} // namespace TreeDrawing
