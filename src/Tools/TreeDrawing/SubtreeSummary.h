#pragma once
// How a subtree shown as one line is described: its leaf count and its first and last leaf.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Plx/CTree.h"
#include "Tools/TreeDrawing/TreeView.h"

namespace TreeDrawing
{

// The words of a summary, which the page puts together as this does.
constexpr const char* kLeafWord = "leaf";
constexpr const char* kLeavesWord = "leaves";
constexpr const char* kAfterCount = ": ";
constexpr const char* kBetweenEnds = " … ";
constexpr const char* kLabelOpen = " [";
constexpr const char* kLabelClose = "]";

// "1 leaf", "2 leaves", ...
std::string LeafCountText(std::size_t count);

// "N leaves: FIRST … LAST [LABEL]": "1 leaf: FIRST" for one leaf, no brackets for an empty
// label. The texts are put in as they are, already made fit to show.
std::string SubtreeSummary(std::size_t leaves, std::string_view first, std::string_view last,
                           std::string_view label = {});

// The ends of the sibling subtrees `first` to `last` (one subtree when they are equal): a
// subtree is a run of the node table, so its leaves are numbered without gaps and its first and
// last leaf end its leftmost and rightmost paths.
struct SubtreeEnds
{
    Plx::CTree::Node firstLeaf;
    Plx::CTree::Node lastLeaf;
    std::int32_t lastNode; // the index of the last node of the run, `lastLeaf`'s
    std::size_t leaves;
};

SubtreeEnds EndsOf(const Plx::CTree& tree, std::int32_t first, std::int32_t last);

// The first and last leaf of the sibling subtrees `first` to `last` of a TreeView; the last
// leaf also ends the run of the node table that they fill.
struct RunEnds
{
    std::int32_t firstLeaf;
    std::int32_t lastLeaf;
};

RunEnds EndsOf(const TreeView& tree, std::int32_t first, std::int32_t last);

} // namespace TreeDrawing
