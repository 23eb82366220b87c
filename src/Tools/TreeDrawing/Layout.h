#pragma once
// A dendrogram laid out on a page: lines, wedges and texts in pixels, ready for any renderer.

#include <string>
#include <vector>

namespace TreeDrawing
{

// A straight line, horizontal or vertical.
struct Segment
{
    double x1, y1, x2, y2;
};

// A subtree drawn as one triangle: its tip at the subtree's root, its base a vertical line at
// the subtree's farthest leaf.
struct Wedge
{
    double tipX, tipY, baseX, baseTop, baseBottom;
};

enum class LabelKind
{
    Leaf,    // a leaf's name
    Summary, // a wedge's leaf count and first and last names
    Inner,   // an inner node's own label
    Scale,   // the length of the scale bar
    Title,
};

// One line of text, already valid UTF-8 without control characters. `y` is its baseline.
struct Label
{
    double x, y;
    double fontSize;
    bool anchorEnd; // `x` is where the text ends rather than where it starts
    LabelKind kind;
    std::string text;
};

// Labels of kind Leaf and Summary come in the order of the leaves, top to bottom.
struct Layout
{
    int width = 0;
    int height = 0;
    double lineWidth = 1;
    std::vector<Segment> segments;
    std::vector<Wedge> wedges;
    std::vector<Label> labels;
};

} // namespace TreeDrawing
