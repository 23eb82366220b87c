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
    measured.leaf.resize(count);
    bool anyLength = false;
    // From each node to its children, which come after it: one look at each node's children
    // and one at each length, and no lookup of parents.
    for (std::size_t i = 0; i < count; ++i)
    {
        const ChildRange children = tree.Children(static_cast<std::int32_t>(i));
        measured.leaf[i] = children.empty() ? 1 : 0;
        for (const std::int32_t child : children)
        {
            const auto at = static_cast<std::size_t>(child);
            const std::string_view length = tree.Length(child);
            measured.depth[at] = measured.depth[i] + 1;
            measured.units[at] = measured.units[i] + BranchLength(length);
            anyLength = anyLength || tree.HasLength(child);
        }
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
