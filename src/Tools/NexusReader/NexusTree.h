#pragma once
// NexusTree: one tree read from a NEXUS file, its leaves named, its text kept as written.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NexusReader
{

struct NexusNode
{
    static constexpr std::uint32_t kNoParent = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t parent = kNoParent;
    std::uint32_t childCount = 0;
    std::uint32_t labelSize = 0;
    std::uint32_t lengthSize = 0;
    // Where the label and the branch length sit in NexusTree::text.
    std::size_t labelOffset = 0;
    std::size_t lengthOffset = 0;

    bool IsLeaf() const { return childCount == 0; }
};

// One annotation of a node ([&KEY=VALUE]): the key as written, the value's text without its
// double quotes; a list value "{1.2,3.4}" keeps its braces (SplitList gives its items).
struct NodeAnnotation
{
    std::string_view key;
    std::string_view value;
};

// Where an annotation's key and value sit in NexusTree::text.
struct AnnotationRange
{
    std::size_t keyOffset = 0;
    std::size_t valueOffset = 0;
    std::uint32_t keySize = 0;
    std::uint32_t valueSize = 0;
};

// The nodes in the order in which the Newick text opens them: a parent before its children, the
// children in their written order, the root first. A leaf's label is its taxon's name (through
// TRANSLATE or the TAXA block's numbers, or the word itself), an inner node's label the word
// written after its ")", unquoted; underscores stay underscores. A branch length is the text
// written after ":", empty where there was none.
struct NexusTree
{
    std::string name;
    // 1-based among all the trees of the file; count is 0 when reading stopped at the tree.
    std::size_t index = 0;
    std::size_t count = 0;
    std::size_t leafCount = 0;
    std::vector<NexusNode> nodes;
    std::string text;
    // What reading on after the tree, to count the others, found wrong, empty where nothing was:
    // "the file ends inside the TREES block begun at 14:1" (`cut`: a log still being written or
    // cut off) or "12:7: expected ..., found ...". The tree stands; count is then the trees that
    // were complete before the fault.
    std::string damage;
    bool cut = false;
    // What was passed by or read otherwise than the grammar says, one short clause each, for the
    // report: "blocks skipped: CHARACTERS, MRBAYES", ...
    std::vector<std::string> notes;
    // What the reader could not be sure of, in the same form: a statement that runs on into the
    // next block or tree, its ";" left off; a label that two readings give two taxa. Where there
    // is any, a strict reader refuses the tree.
    std::vector<std::string> doubts;
    // Each node's annotations ([&KEY=VALUE] after its label or its length, NHX's [&&NHX:K=V]):
    // node i's are annotations[annotationStart[i]] up to annotationStart[i + 1], in the order of
    // the file; a key written again on the same node keeps its first place and takes the later
    // value. Both are empty where no node has any, so that a tree without them costs nothing.
    std::vector<AnnotationRange> annotations;
    std::vector<std::uint32_t> annotationStart;
    // The keys of the tree's annotations, in byte order, but for TreeChoice::support on inner
    // nodes; and how many inner nodes took that key's value as their label, and how many of them
    // had a label written already.
    std::vector<std::string> droppedKeys;
    std::size_t supportNodes = 0;
    std::size_t supportReplaced = 0;

    std::string_view GetLabel(const NexusNode& node) const
    {
        return std::string_view(text).substr(node.labelOffset, node.labelSize);
    }

    std::string_view GetLength(const NexusNode& node) const
    {
        return std::string_view(text).substr(node.lengthOffset, node.lengthSize);
    }

    std::size_t AnnotationCount(std::size_t node) const
    {
        return annotationStart.empty() ? 0 : annotationStart[node + 1] - annotationStart[node];
    }

    // The `k`th annotation of `node`, k < AnnotationCount(node).
    NodeAnnotation Annotation(std::size_t node, std::size_t k) const
    {
        const AnnotationRange& range = annotations[annotationStart[node] + k];
        const std::string_view all(text);
        return {all.substr(range.keyOffset, range.keySize),
                all.substr(range.valueOffset, range.valueSize)};
    }

    // The value of `key` on `node`; nullopt where the node has no such annotation.
    std::optional<std::string_view> FindAnnotation(std::size_t node, std::string_view key) const
    {
        for (std::size_t k = 0, count = AnnotationCount(node); k < count; ++k)
            if (const NodeAnnotation annotation = Annotation(node, k); annotation.key == key)
                return annotation.value;
        return std::nullopt;
    }
};

} // namespace NexusReader
