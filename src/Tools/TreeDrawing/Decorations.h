#pragma once
// What a layout draws around its tree: the legend of a trait's colours and a time axis.

#include <string_view>
#include <vector>

#include "Tools/TreeDrawing/Layout.h"
#include "Tools/TreeDrawing/TextMeasurer.h"
#include "Tools/TreeDrawing/TimeAxis.h"
#include "Tools/TreeDrawing/TraitColours.h"

namespace TreeDrawing
{

constexpr double kLegendSize = 11;
// The texts of the time axis, and the band below the tree that it takes, as the scale bar does.
constexpr double kAxisSize = 11;
// Grid lines at the ticks, under the tree.
constexpr Rgb kGridColour = 0xe4e4e4;

// The width that AddLegend takes.
double LegendWidth(const TraitColours& colours, std::string_view title,
                   const TextMeasurer& measurer);

// The legend with its top left corner at (`x`, `top`): `title` (shown as it is), then a swatch
// and a text a line; the lines that do not fit above `bottom` are left out.
void AddLegend(Layout& layout, const TraitColours& colours, std::string_view title, double x,
               double top, double bottom, const TextMeasurer& measurer);

// An axis along `axisY` from `left` to `right`, a tick and its text at each of `ticks` (their
// `at` in pixels), and a grid line from `gridTop` to the axis at each. A text that would run
// into the one before it is left out, its tick kept.
void AddAxis(Layout& layout, const std::vector<Tick>& ticks, double left, double right,
             double axisY, double gridTop, const TextMeasurer& measurer);

} // namespace TreeDrawing
