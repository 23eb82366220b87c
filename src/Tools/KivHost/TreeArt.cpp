/*
 * Turns a tree into text in two passes. DrawnDepth counts the nodes at each depth to choose how
 * deep the drawing goes; Draw then walks down from the root with a stack of its own and takes the
 * text of each line from NodeText. NodeText also reports how many leaves its line stands for, and
 * Draw adds these up to tell at the end how many were left out.
 */
#include "Tools/KivHost/TreeArt.h"

#include <vector>

#include "Bedrock/Text.h"
#include "Tools/KivHost/LeafNames.h"
#include "Tools/KivHost/TerminalText.h"
#include "Tools/TreeDrawing/SubtreeSummary.h"

namespace KivHost
{

namespace
{

constexpr std::size_t kMaxTextBytes = 100;

// Printable, and short enough for one line of a terminal; a cut never splits a UTF-8 sequence.
std::string Printable(std::string_view text)
{
    // Cut before masking, so the limit counts bytes of the original text, and "…" is added only
    // when something was cut.
    const std::string_view head = Bedrock::Utf8Head(text, kMaxTextBytes);
    return MaskControls(head) + (head.size() < text.size() ? "…" : "");
}

std::string LengthText(const Plx::CTree::Node& node)
{
    return node.hasBranchLength ? " :" + Printable(node.branchLength) : std::string();
}

} // namespace

TreeArt::TreeArt(const Plx::CTree& tree, const Plx::KivData::TranslateTable& table)
    : m_tree(tree), m_table(table)
{
}

std::int32_t TreeArt::DrawnDepth() const
{
    // Nodes at each depth, parents coming before their children; nothing below kMaxDepth counts.
    const std::size_t count = m_tree.GetNodeCount();
    std::vector<std::int32_t> depth(count, 0);
    std::vector<std::size_t> perDepth(kMaxDepth + 2, 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::int32_t parent = m_tree.GetNode(static_cast<std::int32_t>(i)).parent;
        depth[i] = parent < 0 ? 0 : depth[parent] + 1;
        if (depth[i] <= kMaxDepth)
            ++perDepth[depth[i]];
    }
    std::size_t lines = perDepth[0];
    std::int32_t drawn = 0;
    // Takes a level only when it fits whole. With 1, 2, 4 and 200 nodes at depths 0 to 3, lines
    // grows to 3 and 7, then 207 exceeds kMaxLines, so the result is 2.
    while (drawn < kMaxDepth && perDepth[drawn + 1] > 0 && lines + perDepth[drawn + 1] <= kMaxLines)
        lines += perDepth[++drawn];
    // Even when the root's children alone overflow, they are drawn, up to the line limit.
    return drawn == 0 && perDepth[1] > 0 ? 1 : drawn;
}

std::string TreeArt::NodeText(std::int32_t index, bool collapsed, std::size_t& leaves) const
{
    const Plx::CTree::Node node = m_tree.GetNode(index);
    // Stays 0 for an inner node that is drawn open, since its leaves are counted by the lines
    // below it.
    leaves = 0;
    if (node.children.empty())
    {
        leaves = 1;
        return "─ " + Printable(LeafName(node, m_table)) + LengthText(node);
    }
    if (!collapsed)
        return (node.label.empty() ? "┐" : "┐ " + Printable(node.label)) + LengthText(node);
    const TreeDrawing::SubtreeEnds ends = TreeDrawing::EndsOf(m_tree, index, index);
    leaves = ends.leaves;
    return "┄ " +
           TreeDrawing::SubtreeSummary(leaves, Printable(LeafName(ends.firstLeaf, m_table)),
                                       Printable(LeafName(ends.lastLeaf, m_table)),
                                       Printable(node.label)) +
           LengthText(node);
}

std::string TreeArt::Draw() const
{
    const std::size_t leafCount = m_tree.GetLeafCount();
    std::string out = TreeDrawing::LeafCountText(leafCount) + '\n';
    if (m_tree.IsEmpty())
        return out;

    const std::int32_t drawnDepth = DrawnDepth();
    std::size_t shownLeaves = 0;
    std::size_t leaves = 0;
    const std::int32_t root = m_tree.GetRoot();
    const Plx::CTree::Node rootNode = m_tree.GetNode(root);
    // The root has no branch to draw: its line is the node alone.
    out += NodeText(root, false, leaves) + '\n';
    shownLeaves += leaves;
    // Counts node lines only; the leaf count above and the remainder line below come on top of
    // kMaxLines.
    std::size_t lines = 1;

    struct Frame
    {
        std::int32_t node;
        std::size_t nextChild;
    };

    // The open nodes from the root down to the current parent, so its size is the depth of the
    // child drawn next.
    std::vector<Frame> stack;
    // isLast[d - 1]: whether the node drawn last at depth d is the last child of its parent.
    std::vector<bool> isLast;
    if (!rootNode.children.empty())
        stack.push_back({root, 0});
    while (!stack.empty() && lines < kMaxLines)
    {
        const Plx::CTree::Node parent = m_tree.GetNode(stack.back().node);
        if (stack.back().nextChild == parent.children.size())
        {
            stack.pop_back();
            continue;
        }
        // Advanced before any descent, so that the walk resumes at the next sibling when it comes
        // back to this frame.
        const std::int32_t index = parent.children[stack.back().nextChild++];
        const std::size_t depth = stack.size();
        // Drops the flags of deeper levels after the walk has come back up.
        isLast.resize(depth);
        isLast[depth - 1] = stack.back().nextChild == parent.children.size();

        // One column for each ancestor below the root: a bar while that ancestor has siblings to
        // come, blanks after the last.
        for (std::size_t level = 0; level + 1 < depth; ++level)
            out += isLast[level] ? "  " : "│ ";
        out += isLast[depth - 1] ? "└─" : "├─";
        const Plx::CTree::Node node = m_tree.GetNode(index);
        // An inner node at drawnDepth is not entered; NodeText draws it collapsed, with its leaves
        // counted in that line.
        const bool descend =
            !node.children.empty() && static_cast<std::int32_t>(depth) < drawnDepth;
        out += NodeText(index, !node.children.empty() && !descend, leaves);
        out += '\n';
        shownLeaves += leaves;
        ++lines;
        if (descend)
            stack.push_back({index, 0});
    }
    // True only when the line limit ended the walk. A root with 300 leaf children gets its own
    // line and 119 leaves, which leaves 181 to report.
    if (shownLeaves < leafCount)
    {
        const std::size_t left = leafCount - shownLeaves;
        out += "… and " + std::to_string(left) + (left == 1 ? " more leaf\n" : " more leaves\n");
    }
    return out;
}

} // namespace KivHost
