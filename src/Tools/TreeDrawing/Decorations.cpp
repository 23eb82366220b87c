/*
 * Adds a colour legend and a time axis to a layout as boxes, segments and labels, for a writer to
 * paint later. LegendWidth and AddLegend share the swatch size, the gap and the text limit, so the
 * width reserved matches what is drawn; change them together.
 */
#include "Tools/TreeDrawing/Decorations.h"

#include <algorithm>
#include <string>

#include "Tools/TreeDrawing/DisplayText.h"
#include "Tools/TreeDrawing/DrawingRules.h"

namespace TreeDrawing
{

namespace
{

constexpr double kSwatch = 10;
constexpr double kLegendLine = 15;
constexpr double kTickLength = 4;
constexpr std::size_t kMaxLegendText = 40;

// A gradient's stops touch, so that they read as one ramp; categories stand apart.
double LineOf(const TraitColours& colours)
{
    return colours.numeric ? kSwatch : kLegendLine;
}

} // namespace

double LegendWidth(const TraitColours& colours, std::string_view title,
                   const TextMeasurer& measurer)
{
    // The widest of the title and the entries, each entry being swatch, gap and text: a text 50
    // wide needs 10 + 4 + 50 = 64.
    double width = measurer.Width(DisplayText(title, kMaxLegendText), kLegendSize);
    for (const LegendEntry& entry : colours.legend)
        width = std::max(width,
                         kSwatch + kGap +
                             measurer.Width(DisplayText(entry.text, kMaxLegendText), kLegendSize));
    return width;
}

void AddLegend(Layout& layout, const TraitColours& colours, std::string_view title, double x,
               double top, double bottom, const TextMeasurer& measurer)
{
    const double baseline = measurer.BaselineBelowMiddle(kLegendSize);
    layout.labels.push_back({x, top + kLegendLine / 2 + baseline, kLegendSize, false,
                             LabelKind::Legend, DisplayText(title, kMaxLegendText)});
    const double line = LineOf(colours);
    // Centres the swatch in its line: with top 100 the first starts at 100 + 15 + 2.5 = 117.5.
    double y = top + kLegendLine + (kLegendLine - kSwatch) / 2;
    for (const LegendEntry& entry : colours.legend)
    {
        // With bottom 150, categories at 117.5 and 132.5 fit, but 147.5 + 10 passes it and ends
        // the legend.
        if (y + kSwatch > bottom)
            break;
        layout.boxes.push_back({x, y, kSwatch, kSwatch, entry.colour});
        // An entry without text still gets its swatch.
        if (!entry.text.empty())
            layout.labels.push_back({x + kSwatch + kGap, y + kSwatch / 2 + baseline, kLegendSize,
                                     false, LabelKind::Legend,
                                     DisplayText(entry.text, kMaxLegendText)});
        y += line;
    }
}

void AddAxis(Layout& layout, const std::vector<Tick>& ticks, double left, double right,
             double axisY, double gridTop, const TextMeasurer& measurer)
{
    // The grid goes first, so that the tree's lines are painted over it.
    std::vector<Segment> grid;
    for (const Tick& tick : ticks)
        grid.push_back({tick.at, gridTop, tick.at, axisY, kGridColour});
    layout.segments.insert(layout.segments.begin(), grid.begin(), grid.end());
    layout.segments.push_back({left, axisY, right, axisY});
    const double baseline =
        axisY + kTickLength + kAxisSize / 2 + 2 + measurer.BaselineBelowMiddle(kAxisSize);
    // Far left of any text, so that the first one is always shown.
    double shownUpTo = -1e300;
    for (const Tick& tick : ticks)
    {
        layout.segments.push_back({tick.at, axisY, tick.at, axisY + kTickLength});
        const double width = measurer.Width(tick.text, kAxisSize);
        // Centred on its tick but kept inside the picture: a text 30 wide at tick 5 would start at
        // -10 and is moved to 0. The inner max keeps clamp's upper bound from falling below its
        // lower one when the text is wider than the picture.
        const double x = std::clamp(tick.at - width / 2, 0.0, std::max(0.0, layout.width - width));
        // Compares with the last text shown, not the last tick, which relies on ticks running from
        // left to right.
        if (x < shownUpTo + kGap)
            continue;
        layout.labels.push_back({x, baseline, kAxisSize, false, LabelKind::Axis, tick.text});
        shownUpTo = x + width;
    }
}

} // namespace TreeDrawing
