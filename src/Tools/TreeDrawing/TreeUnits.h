#pragma once
// Where each node of a tree lies across a drawing, in the tree's own units.

#include <cstdint>
#include <vector>

#include "Tools/TreeDrawing/TreeView.h"

namespace TreeDrawing
{

// By node index: whether it is a leaf, the depth, and the distance from the root, which is the sum
// of the branch lengths on the way when the tree has any (missing, negative or unreadable lengths
// count as 0) and the depth otherwise, or with `cladogram`. A tree whose longest path is too short
// to scale to a page (1e-320) or too long to add up is placed by depth too.
struct TreeUnits
{
    std::vector<std::int32_t> depth;
    std::vector<double> units;
    std::vector<std::uint8_t> leaf; // 1 for a leaf: bytes, so that a run of them counts fast
    bool byLength = false;
};

TreeUnits MeasureUnits(const TreeView& tree, bool cladogram);

} // namespace TreeDrawing
