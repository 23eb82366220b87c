#pragma once
// What a drawing of a dendrogram is asked for: its size, its kind, its texts.

#include <optional>
#include <string>

#include "Tools/TreeDrawing/NumberLabel.h"

namespace TreeDrawing
{

struct DrawingOptions
{
    // In pixels (points in a PDF); 0 picks a size that grows with the leaf count, up to a cap.
    // The pictures' only: the page fills the browser's window.
    int width = 0;
    int height = 0;
    // Positions by depth even when the tree has branch lengths.
    bool cladogram = false;
    // The inner nodes' own labels (often support values) beside their nodes.
    bool innerLabels = true;
    // The head of the title line, usually the file's name; the leaf count follows it.
    std::string title;
    // The annotations to show, by key; empty for none. Each inner node shows the value of
    // `nodeLabelKey`, in `labelForm`, in place of its own label, where it has room; branches
    // take the colour of their node's `colourKey`; a node's `barKey` range ({a,b}, heights
    // before the latest leaf, as BEAST writes them) is a bar across its place.
    std::string nodeLabelKey;
    NumberForm labelForm = NumberForm::Rounded;
    std::string colourKey;
    std::string barKey;
    // A tree whose lengths are years gets a time axis in place of the scale bar: dated by the
    // date of its latest leaf (the one farthest from the root), or by the dates that end the
    // leaves' names, or, where the root has a "height", in years before its latest leaf.
    std::optional<double> latestDate;
    bool datesFromNames = false;
};

} // namespace TreeDrawing
