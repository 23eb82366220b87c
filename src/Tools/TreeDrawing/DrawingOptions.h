#pragma once
// What a drawing of a dendrogram is asked for: its size, its kind, its texts.

#include <string>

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
};

} // namespace TreeDrawing
