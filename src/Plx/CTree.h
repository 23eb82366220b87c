#pragma once
// The host's rooted tree, set up from Newick text and written back as Newick text.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Plx/NodeKinds.h"
#include "Plx/PackedText.h"
#include "Plx/PlxExport.h"

namespace Plx
{

class TextCursor;

// Newick text as read by SetupFromNewick:
// - one tree, ended by ";"; after it only blanks and comments may follow;
// - blanks (space, tab, line feed, vertical tab, form feed, carriage return) and [comments] may
//   stand between any two tokens; a comment ends at the first "]" (comments do not nest) and one
//   left open makes the text malformed;
// - a label is either quoted, '...' with '' for a quote inside, holding any bytes, or an unquoted
//   run of bytes other than blanks and ( ) [ ] ' : ; , kept as it is (an underscore stays an
//   underscore); every node may carry one label or none; a leaf without a label is still a leaf,
//   so "(,);" has two leaves and ";" has one;
// - a branch length is ":" and a decimal number (an optional sign, digits with an optional point,
//   an optional exponent) on any node, the root included; its text is kept as written.
// Anything else is malformed: unbalanced parentheses, two labels or two lengths on one node, a
// missing ";", a stray character.
//
// Newick text as written by WriteNewickTreeBlock: no blanks, no comments, nodes in the order of
// the text that was read; every leaf is written as its bound label, never as its own label. A
// label that is empty or holds none of the bytes above is written as it is; one that does is
// quoted, '...', each quote inside doubled. A tree that was never set up writes "": it has no
// Newick representation.
class PLX_EXPORT CTree
{
public:
    // The children of one node, as indices into the tree's nodes, in the order of the text.
    class ChildList
    {
    public:
        ChildList() = default;

        ChildList(const std::int32_t* first, std::size_t count) : m_first(first), m_count(count) {}

        const std::int32_t* begin() const { return m_first; }

        const std::int32_t* end() const { return m_first + m_count; }

        std::size_t size() const { return m_count; }

        bool empty() const { return m_count == 0; }

        std::int32_t operator[](std::size_t i) const { return m_first[i]; }

        std::int32_t front() const { return m_first[0]; }

        std::int32_t back() const { return m_first[m_count - 1]; }

    private:
        const std::int32_t* m_first = nullptr;
        std::size_t m_count = 0;
    };

    // One node, made on demand as a small value that points into its tree: it stays valid until
    // the tree is set up again, assigned or destroyed. Nodes are kept in one compact table rather
    // than as objects, so that a tree of millions of leaves stays small.
    struct Node
    {
        std::int32_t parent = -1; // -1 for the root
        ChildList children;       // empty for a leaf
        std::string_view label;   // the node's own label from the text, unquoted; empty if none
        std::string_view branchLength; // the text after ":", as written; empty if none
        bool hasBranchLength = false;
        std::int32_t leafIndex = -1; // 0, 1, 2, ... for leaves in text order; -1 for inner nodes
    };

    // All nodes, by index: node 0 is the root and a parent comes before its children (the order
    // of the text). Iterating gives Node values, so bind them as `const auto&` or by value.
    class NodeList
    {
    public:
        class Iterator
        {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = Node;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = Node;

            Iterator(const CTree* tree, std::int32_t index) : m_tree(tree), m_index(index) {}

            Node operator*() const { return m_tree->GetNode(m_index); }

            Iterator& operator++()
            {
                ++m_index;
                return *this;
            }

            bool operator==(const Iterator& other) const { return m_index == other.m_index; }

            bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

        private:
            const CTree* m_tree;
            std::int32_t m_index;
        };

        explicit NodeList(const CTree& tree) : m_tree(&tree) {}

        std::size_t size() const { return m_tree->GetNodeCount(); }

        bool empty() const { return size() == 0; }

        Node operator[](std::size_t i) const
        {
            return m_tree->GetNode(static_cast<std::int32_t>(i));
        }

        Iterator begin() const { return Iterator(m_tree, 0); }

        Iterator end() const { return Iterator(m_tree, static_cast<std::int32_t>(size())); }

    private:
        const CTree* m_tree;
    };

    CTree();
    virtual ~CTree();

    // Parses one Newick tree (conventions above) and binds leaf i, in text order, to labels[i].
    // Returns 0 on success; non-zero, with the tree unchanged, when the text is malformed, when
    // its number of leaves differs from `count`, or when `newick`, `labels` or one of the first
    // `count` labels is null or `count` is negative. Texts of 2^31 - 1 bytes or more are refused,
    // since nodes and texts are indexed with 32 bits, and so are labels of 2^32 bytes or more in
    // all.
    // Iterative: any depth, time linear in the text.
    virtual std::int16_t SetupFromNewick(const char* newick, char** labels, std::int32_t count);

    // The tree in Newick text ending in ";" (conventions above): with `withBranchLengths`, every
    // branch length that was read, as read; with `withInternalLabels`, the inner nodes' own
    // labels. Iterative, linear.
    virtual std::string WriteNewickTreeBlock(bool withBranchLengths, bool withInternalLabels) const;

    bool IsEmpty() const { return m_nodes.empty(); }

    std::int32_t GetRoot() const { return m_nodes.empty() ? -1 : 0; }

    std::size_t GetNodeCount() const { return m_nodes.size(); }

    // Node `index`, 0 <= index < GetNodeCount(); see Node for how long it stays valid.
    Node GetNode(std::int32_t index) const;

    NodeList GetNodes() const { return NodeList(*this); }

    // What GetNode(index) tells of the node's kind and parent, without making the Node:
    // 0 <= index < GetNodeCount().
    bool IsLeaf(std::int32_t index) const { return !IsInner(index); }

    std::int32_t Parent(std::int32_t index) const
    {
        return m_nodes[static_cast<std::size_t>(index)].parent;
    }

    std::size_t GetLeafCount() const { return m_boundStart.empty() ? 0 : m_boundStart.size() - 1; }

    // The label bound to leaf i by SetupFromNewick; valid as long as a Node is.
    std::string_view GetBoundLabel(std::size_t leafIndex) const
    {
        return std::string_view(m_boundText)
            .substr(m_boundStart[leafIndex], m_boundStart[leafIndex + 1] - m_boundStart[leafIndex]);
    }

    // Exchanges the whole content of two trees; never fails.
    void Swap(CTree& other) noexcept;

private:
    // 8 bytes a node, and 2 of its TextLengths; children, texts and kinds live in the shared
    // arrays below.
    struct NodeRecord
    {
        std::int32_t parent;
        std::uint32_t textStart; // in m_text: the label, then the branch length
    };

    // As PackedText's short lengths, in an array of their own, where a record of both would be
    // padded to 12 bytes.
    struct TextLengths
    {
        std::uint8_t label;
        std::uint8_t branchLength; // 0 when the node has no branch length
    };

    bool IsInner(std::int32_t index) const
    {
        return m_kinds.IsInner(static_cast<std::size_t>(index));
    }

    // A node's own label, and the text of its branch length, which follows the label in m_text.
    std::string_view LabelOf(std::int32_t index) const
    {
        const auto at = static_cast<std::size_t>(index);
        return PackedText::View(m_text.get() + m_nodes[at].textStart, m_lengths[at].label);
    }

    std::string_view BranchLengthOf(std::int32_t index, std::string_view label) const
    {
        return PackedText::View(label.data() + label.size(),
                                m_lengths[static_cast<std::size_t>(index)].branchLength);
    }

    // The steps of SetupFromNewick, on a tree that is still empty. ParseNodes reads the nodes and
    // their texts in one pass in text order, and counts each inner node's children; false for a
    // malformed text or one without `count` leaves. ReadNodeText reads one node's label and branch
    // length at `p`, copying them to `out` (offsets from `text`), and the blanks after them.
    // PlaceChildren lists each inner node's children from the parent links; BindLabels copies the
    // leaves' labels, `length` bytes in all.
    bool ParseNodes(const char* newick, std::size_t length, std::int32_t count);
    static bool ReadNodeText(const char*& p, char*& out, const char* text, NodeRecord& record,
                             TextLengths& lengths);
    void PlaceChildren();
    void BindLabels(char** labels, std::int32_t count, std::size_t length);

    // The steps of WriteNewickTreeBlock: the length of the text without quotes, the room that it
    // starts with; ":" and a node's branch length; ")" with the label and length of an inner
    // node (nothing for a leaf).
    std::size_t WrittenLength(bool withBranchLengths, bool withInternalLabels) const;
    void PutLength(TextCursor& out, std::int32_t node, bool withBranchLengths) const;
    void PutClose(TextCursor& out, std::int32_t node, bool withBranchLengths,
                  bool withInternalLabels) const;

    std::vector<NodeRecord> m_nodes;
    std::vector<TextLengths> m_lengths;
    // Inner nodes and leaves: a leaf's index is the count of leaves before it; the children of the
    // inner node with k inner nodes before it are m_childList[start[k], start[k + 1]), start
    // being m_childStart.
    NodeKinds m_kinds;
    std::vector<std::int32_t> m_childStart;
    std::vector<std::int32_t> m_childList;
    // Every node's label and branch length, unquoted, back to back (PackedText), in a block with
    // room for the most that the parser could have copied from the text: room that the texts do
    // not fill is never written, so its pages are never touched.
    std::unique_ptr<char[]> m_text;
    // The bound labels back to back, leaf i at [m_boundStart[i], m_boundStart[i + 1]): a million
    // short labels cost a few megabytes this way, not one string object each, and 32-bit starts
    // half of what a size_t each would.
    std::string m_boundText;
    std::vector<std::uint32_t> m_boundStart;
};

} // namespace Plx
