#include "Tools/KivHost/TreeArt.h"

#include <vector>

#include "Bedrock/ShownText.h"
#include "Tools/KivHost/LeafNames.h"
#include "Tools/KivHost/TerminalText.h"
#include "Tools/TreeDrawing/SubtreeSummary.h"

namespace KivHost
{

namespace
{

std::string Printable(std::string_view text)
{
    return Bedrock::ShownText(text, Bedrock::kTerminalText);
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
    // Level by level from the root, as long as the next level fits: each level below is counted
    // from the children of the one above, so only nodes that are drawn are visited, never the
    // whole tree.
    std::vector<std::int32_t> level{m_tree.GetRoot()};
    std::vector<std::int32_t> below;
    std::size_t lines = 1;
    std::int32_t drawn = 0;
    while (drawn < kMaxDepth)
    {
        std::size_t count = 0;
        for (const std::int32_t node : level)
            count += m_tree.GetNode(node).children.size();
        if (count == 0)
            break;
        // Even when the root's children alone overflow, they are drawn, up to the line limit.
        if (lines + count > kMaxLines)
            return drawn == 0 ? 1 : drawn;
        lines += count;
        ++drawn;
        below.clear();
        for (const std::int32_t node : level)
        {
            const Plx::CTree::ChildList children = m_tree.GetNode(node).children;
            below.insert(below.end(), children.begin(), children.end());
        }
        level.swap(below);
    }
    return drawn;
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
    std::size_t lines = 1;

    struct Frame
    {
        std::int32_t node;
        std::size_t nextChild;
    };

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
        const std::int32_t index = parent.children[stack.back().nextChild++];
        const std::size_t depth = stack.size();
        isLast.resize(depth);
        isLast[depth - 1] = stack.back().nextChild == parent.children.size();

        for (std::size_t level = 0; level + 1 < depth; ++level)
            out += isLast[level] ? "  " : "│ ";
        out += isLast[depth - 1] ? "└─" : "├─";
        const bool inner = !m_tree.IsLeaf(index);
        const bool descend = inner && static_cast<std::int32_t>(depth) < drawnDepth;
        out += NodeText(index, inner && !descend, leaves);
        out += '\n';
        shownLeaves += leaves;
        ++lines;
        if (descend)
            stack.push_back({index, 0});
    }
    if (shownLeaves < leafCount)
    {
        const std::size_t left = leafCount - shownLeaves;
        out += "… and " + std::to_string(left) + (left == 1 ? " more leaf\n" : " more leaves\n");
    }
    return out;
}

} // namespace KivHost
