#pragma once
// The sizes that a dendrogram's lines and texts follow wherever it is laid out: in the pictures
// of TreeLayouter and in the page, which lays its tree out again as it is zoomed and folded.

#include <algorithm>

namespace TreeDrawing
{

// Between the end of a branch or wedge and its text.
constexpr double kGap = 4;
// A wedge is never narrower than this, however close its leaves lie to its root.
constexpr double kMinWedgeWidth = 8;
// The texts of leaves and wedges: 0.7 of a line, within these bounds; inner labels smaller.
constexpr double kFontPerRow = 0.7;
constexpr double kMinFontSize = 7;
constexpr double kMaxFontSize = 12;
constexpr double kInnerFontScale = 0.8;
// The fill of a wedge; its outline is black, as the lines are.
constexpr const char* kWedgeFill = "#d9d9d9";
// A wedge takes 0.4 of its line above and below its middle, at most this much.
constexpr double kWedgeHalfPerRow = 0.4;
constexpr double kMaxWedgeHalf = 12;

inline double FontSizeFor(double rowHeight)
{
    return std::clamp(rowHeight * kFontPerRow, kMinFontSize, kMaxFontSize);
}

inline double WedgeHalfHeight(double rowHeight)
{
    return std::min(rowHeight * kWedgeHalfPerRow, kMaxWedgeHalf);
}

} // namespace TreeDrawing
