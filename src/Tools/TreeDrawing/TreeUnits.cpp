#include "Tools/TreeDrawing/TreeUnits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "Tools/TreeDrawing/TreeLayouter.h"

namespace TreeDrawing
{

namespace
{

// A length's text as written; empty where the node has none.
double BranchLength(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

TreeUnits MeasureUnits(const TreeView& tree, bool cladogram)
{
    TreeUnits measured;
    const std::size_t count = tree.GetNodeCount();
    measured.depth.resize(count);
    measured.units.resize(count);
    bool anyLength = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto node = static_cast<std::int32_t>(i);
        const std::int32_t parent = tree.Parent(node);
        const bool root = parent < 0;
        const double length = root ? 0 : BranchLength(tree.Length(node));
        measured.depth[i] = root ? 0 : measured.depth[parent] + 1;
        measured.units[i] = root ? 0 : measured.units[parent] + length;
        anyLength = anyLength || (!root && tree.HasLength(node));
    }
    const double farthest =
        count == 0 ? 0 : *std::max_element(measured.units.begin(), measured.units.end());
    // A longest path so short (1e-320) that a page's width divided by it overflows would give
    // an infinite scale and NaN positions.
    measured.byLength = !cladogram && anyLength && farthest > 0 && std::isfinite(farthest) &&
                        std::isfinite(TreeLayouter::kMaxSide / farthest);
    if (!measured.byLength)
        for (std::size_t i = 0; i < count; ++i)
            measured.units[i] = measured.depth[i];
    return measured;
}

} // namespace TreeDrawing
