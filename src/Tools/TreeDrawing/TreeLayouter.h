#pragma once
// Lays out a tree as a rectangular dendrogram, summarising what does not fit.

#include <cstddef>

#include "Tools/TreeDrawing/DrawingOptions.h"
#include "Tools/TreeDrawing/DrawingReport.h"
#include "Tools/TreeDrawing/Layout.h"
#include "Tools/TreeDrawing/TextMeasurer.h"
#include "Tools/TreeDrawing/TreeView.h"

namespace TreeDrawing
{

// The root on the left, the leaves on the right with their names, one line a leaf. Horizontal
// positions come from the branch lengths when the tree has any (missing, negative or unreadable
// lengths count as 0) and a scale bar goes below; otherwise, or with `cladogram`, from the
// depth. When the leaves cannot each get a line of kMinRowHeight pixels, or the drawing would
// hold more than kMaxDrawnNodes nodes, the tree is drawn to the deepest level that fits and every
// subtree below it is one wedge, labelled with its leaf count and its first and last leaf; a root
// with more children than lines gets its children in runs, one wedge a run.
// Annotations that the options name are shown as DrawingOptions says, and a tree measured in
// years gets a time axis in place of the scale bar.
// Iterative, so any depth draws; time linear in the tree's size, and memory 16 bytes and a bit a
// node beside the layout, which is bounded by the lines that fit.
class TreeLayouter final
{
public:
    static constexpr double kMinRowHeight = 10;
    static constexpr std::size_t kMaxDrawnNodes = 50000;
    static constexpr int kMinSide = 100;
    static constexpr int kMaxSide = 10000;

    // Keeps `measurer` by reference.
    explicit TreeLayouter(const TextMeasurer& measurer);

    // Throws DrawingError when a requested side is outside kMinSide..kMaxSide. Says what it
    // showed in `report` where one is given.
    Layout Compute(const TreeView& tree, const DrawingOptions& options,
                   LayoutReport* report = nullptr) const;

    // The sizes used when the options ask for 0: they grow with the leaf count, up to a cap.
    static int DefaultWidth(std::size_t leafCount);
    static int DefaultHeight(std::size_t leafCount);

private:
    const TextMeasurer& m_measurer;
};

} // namespace TreeDrawing
