#pragma once
// What a drawing showed of a tree's annotations and dates, and what it left out, for the one
// line that kivhost says about it.

#include <string>
#include <vector>

#include "Tools/TreeDrawing/DrawingOptions.h"
#include "Tools/TreeDrawing/NodeValues.h"

namespace TreeDrawing
{

// One short clause each: "posterior as node labels", "no dates at the ends of the leaves'
// names".
struct LayoutReport
{
    std::vector<std::string> shown;
    std::vector<std::string> notes;
};

// "shown: posterior as node labels, ...; annotations not shown: height (9 nodes), rate (9
// nodes); no dates ...": what was shown, the keys of `keys` that `options` does not show (a
// dozen at most, then how many more), then the notes; "" when there is nothing to say.
std::string ReportText(const LayoutReport& report, const std::vector<KeyCount>& keys,
                       const DrawingOptions& options);

} // namespace TreeDrawing
