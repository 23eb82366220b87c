#pragma once
// A dendrogram laid out on a page: lines, wedges and texts in pixels, ready for any renderer.

#include <cstdint>
#include <string>
#include <vector>

namespace TreeDrawing
{

// 0xRRGGBB.
using Rgb = std::uint32_t;

constexpr Rgb kBlack = 0x000000;

// A straight line, horizontal or vertical.
struct Segment
{
    double x1, y1, x2, y2;
    Rgb colour = kBlack;
};

// A filled rectangle without an outline: a node's bar, a legend's swatch.
struct Box
{
    double x, y, width, height;
    Rgb colour;
    double opacity = 1;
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
    Axis,   // a tick's date or age on the time axis
    Legend, // what a colour means, and the legend's heading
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

// Labels of kind Leaf and Summary come in the order of the leaves, top to bottom. Renderers
// paint the boxes first, then the wedges, the segments in their order, and the labels.
struct Layout
{
    int width = 0;
    int height = 0;
    double lineWidth = 1;
    std::vector<Box> boxes;
    std::vector<Segment> segments;
    std::vector<Wedge> wedges;
    std::vector<Label> labels;
};

} // namespace TreeDrawing
