#pragma once
// The sizes that a dendrogram's lines and texts follow wherever it is laid out: in the pictures
// of TreeLayouter and in the page, which lays its tree out again as it is zoomed and folded and
// takes these from the page's writer as data (PageWriter::Rules).

#include <algorithm>

#include "Tools/TreeDrawing/Layout.h"

namespace TreeDrawing
{

// Around the tree on every side; a picture's title takes a band above it, and a tree with
// lengths a band below for the scale bar.
constexpr double kMargin = 12;
constexpr double kTitleBand = 30;
constexpr double kTitleSize = 14;
constexpr double kScaleBand = 30;
constexpr double kScaleSize = 11;
// The half height of the scale bar's end ticks.
constexpr double kScaleTick = 4;
// Between the end of a branch or wedge and its text.
constexpr double kGap = 4;
// A wedge is never narrower than this, however close its leaves lie to its root.
constexpr double kMinWedgeWidth = 8;
// The texts of leaves and wedges: 0.7 of a line, within these bounds and never taller than the
// line; inner labels smaller.
constexpr double kFontPerRow = 0.7;
constexpr double kMinFontSize = 7;
constexpr double kMaxFontSize = 12;
constexpr double kInnerFontScale = 0.8;
// The smallest line that still gets its leaf's name: at this size the name is the line's
// height, so that the names of neighbouring lines do not overlap.
constexpr double kMinNameRow = 6;
// An inner label ends this far left of its node, its baseline this far above the branch.
constexpr double kInnerLabelBack = 2;
constexpr double kInnerLabelRise = 1;
// Lines are thinner where the lines of the leaves lie closer than this.
constexpr double kThinLineBelowRow = 14;
constexpr double kThinLine = 0.75;
constexpr double kLine = 1;
// The fill of a wedge; its outline is black, as the lines are.
constexpr const char* kWedgeFill = "#d9d9d9";
constexpr const char* kLineColour = "#000000";
constexpr const char* kBackground = "#ffffff";
// A wedge takes 0.4 of its line above and below its middle, at most this much.
constexpr double kWedgeHalfPerRow = 0.4;
constexpr double kMaxWedgeHalf = 12;
// A node's bar: translucent, so that the lines show through it.
constexpr Rgb kBarColour = 0x4e79a7;
constexpr double kBarOpacity = 0.35;
// Its half height: a share of the row, within bounds.
constexpr double kBarHalfPerRow = 0.3;
constexpr double kMinBarHalf = 1.5;
constexpr double kMaxBarHalf = 5;

inline double FontSizeFor(double rowHeight)
{
    return std::min(std::clamp(rowHeight * kFontPerRow, kMinFontSize, kMaxFontSize), rowHeight);
}

inline double WedgeHalfHeight(double rowHeight)
{
    return std::min(rowHeight * kWedgeHalfPerRow, kMaxWedgeHalf);
}

inline double LineWidthFor(double rowHeight)
{
    return rowHeight < kThinLineBelowRow ? kThinLine : kLine;
}

// About a fifth of `span`, rounded down to 1, 2 or 5 times a power of ten: the scale bar's
// length in tree units.
double ScaleLength(double span);

} // namespace TreeDrawing
