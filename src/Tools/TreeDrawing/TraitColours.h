#pragma once
// The colours of a trait mapped on a tree: a palette for categories, a gradient for numbers,
// and the legend that says what each colour means.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Tools/TreeDrawing/Layout.h"

namespace TreeDrawing
{

struct LegendEntry
{
    Rgb colour;
    std::string text; // as the file writes it, not yet made fit to show
};

struct TraitColours
{
    // Where every value is a number and there are more than kMaxCategories of them: a gradient
    // from the lowest to the highest; otherwise a category each.
    bool numeric = false;
    // By node: the colour of its branch; kBlack where the node has no value.
    std::vector<Rgb> ofNode;
    // Categories: one entry each, the most frequent first; of more than a dozen, the eleven most
    // frequent and one grey entry "other (N values)" for the rest. Numbers: the gradient's stops
    // from the lowest value to the highest, the first and last entry's texts the lowest and the
    // highest, the others empty.
    std::vector<LegendEntry> legend;
};

constexpr std::size_t kMaxCategories = 12;

// The colours for `values` by node (empty where a node has none), as NodeValues gives them.
TraitColours ColourTrait(const std::vector<std::string_view>& values);

// The colour of `value` between `low` and `high` on the gradient, one of 33 steps.
Rgb GradientColour(double value, double low, double high);

// "#rrggbb", as SVG and CSS write a colour.
std::string HexColour(Rgb colour);

} // namespace TreeDrawing
