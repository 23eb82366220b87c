/*
 * Words a subtree as one line of text and finds its two end leaves by stepping down first children
 * on the left and last children on the right, one step a level.
 */
#include "Tools/TreeDrawing/SubtreeSummary.h"

namespace TreeDrawing
{

std::string LeafCountText(std::size_t count)
{
    return std::to_string(count) + " " + (count == 1 ? kLeafWord : kLeavesWord);
}

std::string SubtreeSummary(std::size_t leaves, std::string_view first, std::string_view last,
                           std::string_view label)
{
    std::string text = LeafCountText(leaves) + kAfterCount;
    text += first;
    if (leaves > 1)
        (text += kBetweenEnds) += last;
    if (!label.empty())
        ((text += kLabelOpen) += label) += kLabelClose;
    return text;
}

SubtreeEnds EndsOf(const Plx::CTree& tree, std::int32_t first, std::int32_t last)
{
    // `lastNode` starts as `last`, which is already right when that node is a leaf and the second
    // loop never runs.
    SubtreeEnds ends{tree.GetNode(first), tree.GetNode(last), last, 0};
    while (!ends.firstLeaf.children.empty())
        ends.firstLeaf = tree.GetNode(ends.firstLeaf.children.front());
    while (!ends.lastLeaf.children.empty())
    {
        ends.lastNode = ends.lastLeaf.children.back();
        ends.lastLeaf = tree.GetNode(ends.lastNode);
    }
    // The leaves of the run are numbered without gaps, so ends numbered 4 and 9 make 9 - 4 + 1 = 6
    // leaves.
    ends.leaves = static_cast<std::size_t>(ends.lastLeaf.leafIndex) -
                  static_cast<std::size_t>(ends.firstLeaf.leafIndex) + 1;
    return ends;
}

RunEnds EndsOf(const TreeView& tree, std::int32_t first, std::int32_t last)
{
    RunEnds ends{first, last};
    for (ChildRange children = tree.Children(first); !children.empty();
         children = tree.Children(ends.firstLeaf))
        ends.firstLeaf = children.front();
    for (ChildRange children = tree.Children(last); !children.empty();
         children = tree.Children(ends.lastLeaf))
        ends.lastLeaf = children.back();
    return ends;
}

} // namespace TreeDrawing
