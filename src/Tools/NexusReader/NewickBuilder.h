#pragma once
// NewickBuilder: a NexusTree made node by node, as a Newick text opens, names and closes them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Tools/NexusReader/NexusTree.h"
#include "Tools/NexusReader/TranslateTable.h"

namespace NexusReader
{

// The node that a label or length goes to is the current one: the leaf added last, or the inner
// node closed last. A leaf named through the TRANSLATE table or the TAXA block points into the
// tree's text, which begins with the table's text and then the taxa's, instead of copying the
// name. Names from the table are looked up when the tree is finished, in a loop of their own that
// fetches the entries ahead: a large tree names them in no order, so each is a miss of the cache,
// and there the misses overlap instead of stalling the parse one after the other. The caller keeps
// to the grammar: Open only where CanOpen, Close only where IsOpen; the root is the first node.
class NewickBuilder final
{
public:
    // Starts a tree; `table` (may be null) must outlive Finish and stay as it is.
    void Begin(const TranslateTable* table, std::string_view taxaText, std::size_t reserveNodes);

    bool CanOpen() const { return !m_open.empty() || m_tree.nodes.empty(); }

    bool IsOpen() const { return !m_open.empty(); }

    // Whether a node was added yet, and whether the current one has children and a label.
    bool HasNodes() const { return !m_tree.nodes.empty(); }

    bool IsCurrentInner() const { return !m_tree.nodes[m_current].IsLeaf(); }

    bool CurrentHasLabel() const { return m_tree.nodes[m_current].labelSize != 0; }

    void Open();
    void Leaf();
    void Close();

    void SetLabel(std::string_view label);
    // The label of the current node is the name of the table's `entry`.
    void SetLabelFromTable(std::uint32_t entry);
    // The label of the current node is the taxa text's range [offset, offset + size).
    void SetLabelFromTaxa(std::size_t offset, std::size_t size);
    void SetLength(std::string_view length);
    // The pairs of an annotation's text (what follows "[&") go to the current node.
    void Annotate(std::string_view text);

    // The tree, its leaves named; the builder is empty again.
    NexusTree Finish();

private:
    void Add();
    void GroupAnnotations();
    void KeepOneOfEachKey();

    NexusNode& Current() { return m_tree.nodes[m_current]; }

    struct DeferredLeaf
    {
        std::uint32_t node;
        std::uint32_t entry;
    };

    NexusTree m_tree;
    const TranslateTable* m_table = nullptr;
    std::size_t m_taxaOffset = 0;
    std::uint32_t m_current = 0;
    // Open inner nodes, innermost last.
    std::vector<std::uint32_t> m_open;
    std::vector<DeferredLeaf> m_deferred;

    // Annotations as they come, a node's after all its children's; Finish groups them by node.
    struct NodeRange
    {
        std::uint32_t node;
        AnnotationRange range;
    };

    std::vector<NodeRange> m_annotations;
};

} // namespace NexusReader
