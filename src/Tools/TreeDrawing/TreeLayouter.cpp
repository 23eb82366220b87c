#include "Tools/TreeDrawing/TreeLayouter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "Tools/TreeDrawing/Decorations.h"
#include "Tools/TreeDrawing/DisplayText.h"
#include "Tools/TreeDrawing/DrawingError.h"
#include "Tools/TreeDrawing/DrawingRules.h"
#include "Tools/TreeDrawing/NodeValues.h"
#include "Tools/TreeDrawing/NumberLabel.h"
#include "Tools/TreeDrawing/SubtreeSummary.h"
#include "Tools/TreeDrawing/TimeAxis.h"
#include "Tools/TreeDrawing/TraitColours.h"
#include "Tools/TreeDrawing/TreeUnits.h"

namespace TreeDrawing
{

namespace
{

constexpr double kDefaultRowHeight = 18;
constexpr int kDefaultMinWidth = 800;
constexpr int kDefaultMaxWidth = 1600;
constexpr int kDefaultMinHeight = 240;
constexpr int kDefaultMaxHeight = 4000;

std::string Shortest(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// "1 run", "2 runs".
std::string Counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int Side(int requested, int fallback, const char* what)
{
    if (requested == 0)
        return fallback;
    if (requested < TreeLayouter::kMinSide || requested > TreeLayouter::kMaxSide)
        throw DrawingError(std::string("the ") + what + " " + std::to_string(requested) +
                           " is outside " + std::to_string(TreeLayouter::kMinSide) + ".." +
                           std::to_string(TreeLayouter::kMaxSide));
    return requested;
}

// One line of the drawing: a leaf, or a wedge for the nodes [first, last] (one subtree, or a
// run of the root's children).
struct Row
{
    std::int32_t first;
    std::int32_t last;
    bool wedge;
    bool run; // a run of siblings: the wedge's tip is at their parent
    double tipUnits;
    double endUnits; // where the text begins, before the gap
    std::string text;
};

// A drawn inner node and the rows that its vertical line joins.
struct Joint
{
    std::int32_t node;
    float top;
    float bottom;
};

class Builder final
{
public:
    Builder(const TreeView& tree, const DrawingOptions& options, const TextMeasurer& measurer,
            LayoutReport* report)
        : m_tree(tree), m_options(options), m_measurer(measurer), m_report(report)
    {
    }

    Layout Build()
    {
        const std::size_t leafCount = m_tree.GetLeafCount();
        MeasureTree();
        ReadAnnotations();
        m_layout.width = Side(m_options.width, TreeLayouter::DefaultWidth(leafCount), "width");
        m_layout.height = Side(m_options.height, TreeLayouter::DefaultHeight(leafCount), "height");
        m_top = kMargin + kTitleBand;
        m_bottom = m_layout.height - kMargin - (m_lengths ? kScaleBand : 0);
        m_left = kMargin;
        m_right = m_layout.width - kMargin;
        if (m_colours)
        {
            // The legend takes the right edge, a third of the width at most.
            const double legend = std::min(LegendWidth(*m_colours, m_options.colourKey, m_measurer),
                                           m_layout.width / 3.0);
            m_legendX = m_right - legend;
            m_right = m_legendX - kMargin;
        }

        std::string note;
        if (m_tree.GetNodeCount() > 0)
            note = PickRows();
        if (!m_rows.empty())
            Place();
        AddTitle(leafCount, note);
        Report();
        return std::move(m_layout);
    }

private:
    // The values of the keys that the options name, and whether and how the tree is dated.
    void ReadAnnotations()
    {
        if (!m_options.nodeLabelKey.empty())
            m_labelValues = NodeValues(m_tree, m_options.nodeLabelKey);
        if (!m_options.colourKey.empty())
            m_colours = ColourTrait(NodeValues(m_tree, m_options.colourKey));
        if (!m_options.barKey.empty())
            m_barValues = NodeValues(m_tree, m_options.barKey);
        if (!m_measured.units.empty())
            m_farthest = *std::max_element(m_measured.units.begin(), m_measured.units.end());
        if (m_lengths)
            ChooseTime();
        else if (m_options.latestDate || m_options.datesFromNames)
            Note("no time axis, as the tree is drawn without branch lengths");
    }

    // Calendar time from the latest leaf's date, given or read from the names; else the ages
    // before the latest leaf where the root has a height, as BEAST writes one on every node.
    void ChooseTime()
    {
        if (m_options.latestDate)
        {
            m_time = Time::Calendar;
            m_rootDate = *m_options.latestDate - m_farthest;
            Shown("calendar time, the latest leaf on " + DateText(*m_options.latestDate));
            return;
        }
        if (m_options.datesFromNames && DateFromNames())
            return;
        for (std::size_t k = 0; k < m_tree.AnnotationCount(0); ++k)
            if (m_tree.Annotation(0, k).key == "height")
            {
                m_time = Time::Ages;
                Shown("time before the latest leaf, from the nodes' heights");
                return;
            }
    }

    // The root's date from the leaf with the latest date in its name: its date less its
    // distance from the root.
    bool DateFromNames()
    {
        std::size_t dated = 0;
        double latest = 0;
        for (std::size_t i = 0; i < m_measured.leaf.size(); ++i)
        {
            if (!m_measured.leaf[i])
                continue;
            const std::optional<double> date =
                DateInName(m_tree.Name(static_cast<std::int32_t>(i)));
            if (!date)
                continue;
            if (dated++ == 0 || *date > latest)
            {
                latest = *date;
                m_rootDate = *date - m_measured.units[i];
            }
        }
        if (dated == 0)
        {
            Note("no dates at the ends of the leaves' names");
            return false;
        }
        m_time = Time::Calendar;
        const std::size_t leaves = m_tree.GetLeafCount();
        Shown("calendar time from the dates in " + std::to_string(dated) + " of " +
              LeafCountText(leaves) + (leaves == 1 ? "'s name" : "' names"));
        return true;
    }

    void Shown(std::string text)
    {
        if (m_report)
            m_report->shown.push_back(std::move(text));
    }

    void Note(std::string text)
    {
        if (m_report)
            m_report->notes.push_back(std::move(text));
    }

    // Depths and horizontal positions in tree units, and the counts by depth.
    void MeasureTree()
    {
        m_measured = MeasureUnits(m_tree, m_options.cladogram);
        m_lengths = m_measured.byLength;
        const std::size_t count = m_tree.GetNodeCount();
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto depth = static_cast<std::size_t>(m_measured.depth[i]);
            if (depth == m_leavesAt.size())
            {
                m_leavesAt.push_back(0);
                m_innerAt.push_back(0);
            }
            ++(m_measured.leaf[i] ? m_leavesAt : m_innerAt)[depth];
        }
    }

    // Fills m_rows and m_joints; returns what the title says of a summary, or "".
    std::string PickRows()
    {
        const double rowSpace = std::max(m_bottom - m_top, TreeLayouter::kMinRowHeight);
        const auto maxRows = static_cast<std::size_t>(rowSpace / TreeLayouter::kMinRowHeight);
        // Lines when drawn to depth d: the leaves down to d and one wedge per inner node at d;
        // it never falls as d grows, since every inner node at d has a child at d + 1.
        std::int32_t drawnDepth = 0;
        std::size_t leaves = 0;
        std::size_t nodes = 0;
        for (std::size_t d = 0; d < m_leavesAt.size(); ++d)
        {
            leaves += m_leavesAt[d];
            nodes += m_leavesAt[d] + m_innerAt[d];
            if (leaves + m_innerAt[d] > maxRows || nodes > TreeLayouter::kMaxDrawnNodes)
                break;
            drawnDepth = static_cast<std::int32_t>(d);
        }
        const ChildRange rootChildren = m_tree.Children(0);
        m_rowOf.assign(m_tree.GetNodeCount(), -1);
        if (drawnDepth == 0 && !rootChildren.empty())
        {
            RootInRuns(rootChildren, maxRows);
            return " (the root's " + Counted(rootChildren.size(), "child", "children") + " in " +
                   Counted(m_rows.size(), "run", "runs") + ")";
        }
        Walk(drawnDepth);
        const bool summarised = drawnDepth + std::size_t{1} < m_leavesAt.size();
        return summarised
                   ? " (subtrees below depth " + std::to_string(drawnDepth) + " drawn as wedges)"
                   : std::string();
    }

    // Every node down to `drawnDepth` in the order of the text, skipping what lies below a
    // wedge: a subtree is a run of the node table that ends at its rightmost leaf.
    void Walk(std::int32_t drawnDepth)
    {
        std::vector<std::int32_t> inner;
        const auto count = static_cast<std::int32_t>(m_tree.GetNodeCount());
        std::int32_t i = 0;
        while (i < count)
        {
            if (m_measured.leaf[i] || m_measured.depth[i] == drawnDepth)
            {
                m_rowOf[i] = static_cast<float>(m_rows.size());
                m_rows.push_back(NodeRow(i));
                i = m_rows.back().last + 1;
            }
            else
            {
                inner.push_back(i);
                ++i;
            }
        }
        // Children come after their parents, so backwards every child has its row already.
        for (auto it = inner.rbegin(); it != inner.rend(); ++it)
        {
            const ChildRange children = m_tree.Children(*it);
            const float top = m_rowOf[children.front()];
            const float bottom = m_rowOf[children.back()];
            m_rowOf[*it] = (top + bottom) / 2;
            m_joints.push_back({*it, top, bottom});
        }
    }

    void RootInRuns(const ChildRange& rootChildren, std::size_t maxRows)
    {
        const std::size_t children = rootChildren.size();
        const std::size_t runs = std::min(maxRows, children);
        for (std::size_t run = 0; run < runs; ++run)
        {
            const std::int32_t first = rootChildren[run * children / runs];
            const std::int32_t last = rootChildren[(run + 1) * children / runs - 1];
            m_rowOf[first] = static_cast<float>(m_rows.size());
            m_rows.push_back(first == last ? NodeRow(first) : WedgeRow(first, last));
        }
        m_rowOf[0] = static_cast<float>(m_rows.size() - 1) / 2;
        m_joints.push_back({0, 0, static_cast<float>(m_rows.size() - 1)});
    }

    // The line of one node: a leaf with its name, or an inner node's subtree as one wedge.
    Row NodeRow(std::int32_t i)
    {
        if (!m_measured.leaf[i])
            return WedgeRow(i, i);
        return {i, i, false, false, m_measured.units[i], m_measured.units[i], Name(i)};
    }

    // The wedge for the subtrees from `first` to `last`, siblings in the order of the text; a run
    // of several has its tip at their parent, one subtree at its own root.
    Row WedgeRow(std::int32_t first, std::int32_t last)
    {
        const bool run = first != last;
        const double tipUnits = m_measured.units[run ? m_tree.Parent(first) : first];
        const RunEnds ends = EndsOf(m_tree, first, last);
        const auto begin = m_measured.units.begin();
        const double farthest = *std::max_element(begin + first, begin + ends.lastLeaf + 1);
        const auto leaf = m_measured.leaf.begin();
        const auto leaves =
            static_cast<std::size_t>(std::count(leaf + first, leaf + ends.lastLeaf + 1, 1));
        std::string text = SubtreeSummary(leaves, Name(ends.firstLeaf), Name(ends.lastLeaf),
                                          run ? std::string() : InnerText(first));
        return {first, ends.lastLeaf, true, run, tipUnits, farthest, std::move(text)};
    }

    std::string Name(std::int32_t leaf) const { return DisplayText(m_tree.Name(leaf)); }

    void Place()
    {
        m_rowHeight = (m_bottom - m_top) / static_cast<double>(m_rows.size());
        m_fontSize = FontSizeFor(m_rowHeight);
        m_scale = Scale();
        m_layout.lineWidth = LineWidthFor(m_rowHeight);
        PlaceRows();
        PlaceJoints();
        if (m_lengths && m_scale > 0)
        {
            if (m_time == Time::None)
                AddScaleBar(m_scale);
            else
                AddTimeAxis();
        }
        if (m_colours)
            AddLegend(m_layout, *m_colours, m_options.colourKey, m_legendX, m_top, m_bottom,
                      m_measurer);
    }

    // Pixels a tree unit, so that every line fits: its branch, then the gap and its text (at
    // most half the width; a longer name runs off the page).
    double Scale() const
    {
        const double span = m_right - m_left;
        double farthest = 0;
        for (const Row& row : m_rows)
            farthest = std::max(farthest, row.endUnits);
        if (farthest <= 0)
            return 0;
        double scale = span / farthest;
        for (const Row& row : m_rows)
        {
            const double width = m_measurer.Width(row.text, m_fontSize);
            const double text = std::min(width, span / 2) + kGap + (row.wedge ? kMinWedgeWidth : 0);
            if (row.endUnits > 0)
                scale = std::min(scale, (span - text) / row.endUnits);
        }
        return scale;
    }

    double X(double units) const { return m_left + units * m_scale; }

    Rgb ColourOf(std::int32_t node) const
    {
        return m_colours ? m_colours->ofNode[static_cast<std::size_t>(node)] : kBlack;
    }

    double Y(float row) const { return m_top + (row + 0.5) * m_rowHeight; }

    void PlaceRows()
    {
        const double baseline = m_measurer.BaselineBelowMiddle(m_fontSize);
        for (std::size_t r = 0; r < m_rows.size(); ++r)
        {
            const Row& row = m_rows[r];
            const double rowY = Y(static_cast<float>(r));
            const std::int32_t parent = m_tree.Parent(row.first);
            if (!row.run && parent >= 0)
                m_layout.segments.push_back({X(m_measured.units[parent]), rowY, X(row.tipUnits),
                                             rowY, ColourOf(row.first)});
            double textX = X(row.endUnits);
            if (row.wedge)
            {
                const double tip = X(row.tipUnits);
                textX = std::max(textX, tip + kMinWedgeWidth);
                const double half = WedgeHalfHeight(m_rowHeight);
                m_layout.wedges.push_back({tip, rowY, textX, rowY - half, rowY + half});
            }
            if (!row.text.empty())
                m_layout.labels.push_back({textX + kGap, rowY + baseline, m_fontSize, false,
                                           row.wedge ? LabelKind::Summary : LabelKind::Leaf,
                                           row.text});
        }
    }

    void PlaceJoints()
    {
        for (const Joint& joint : m_joints)
        {
            const std::int32_t parent = m_tree.Parent(joint.node);
            const double jointX = X(m_measured.units[joint.node]);
            const double jointY = Y(m_rowOf[joint.node]);
            const Rgb colour = ColourOf(joint.node);
            if (parent >= 0)
                m_layout.segments.push_back(
                    {X(m_measured.units[parent]), jointY, jointX, jointY, colour});
            if (joint.bottom > joint.top)
                m_layout.segments.push_back(
                    {jointX, Y(joint.top), jointX, Y(joint.bottom), colour});
            AddBar(joint.node, jointY);
            std::string text = InnerText(joint.node);
            if (text.empty())
                continue;
            // Above the node's branch, ending at the node; the root's has no branch.
            const bool root = joint.node == 0;
            const double size = m_fontSize * kInnerFontScale;
            Label label{root ? jointX + kGap : jointX - kInnerLabelBack,
                        jointY - m_layout.lineWidth - kInnerLabelRise,
                        size,
                        !root,
                        LabelKind::Inner,
                        std::move(text)};
            if (m_labelValues.empty() || HasRoom(label, parent))
                m_layout.labels.push_back(std::move(label));
            else
                ++m_labelsLeftOut;
        }
    }

    // What an inner node shows: the value of the options' key, or else its own label; "" for
    // none.
    std::string InnerText(std::int32_t node) const
    {
        if (!m_options.nodeLabelKey.empty())
        {
            const std::string_view value = m_labelValues[static_cast<std::size_t>(node)];
            return value.empty() ? std::string()
                                 : DisplayText(NumberLabel(value, m_options.labelForm));
        }
        return m_options.innerLabels ? DisplayText(m_tree.Name(node)) : std::string();
    }

    // Whether an inner node's label fits above its own branch and clear of the labels placed
    // before it; one that fits is kept, in a grid of bands one label high.
    bool HasRoom(const Label& label, std::int32_t parent)
    {
        const double width = m_measurer.Width(label.text, label.fontSize);
        const double left = label.anchorEnd ? label.x - width : label.x;
        const double right = left + width;
        if (parent >= 0 && left < X(m_measured.units[parent]) + 1)
            return false;
        const auto band = static_cast<long long>(std::floor(label.y / label.fontSize));
        for (long long b = band - 1; b <= band + 1; ++b)
        {
            const auto found = m_placed.find(b);
            if (found == m_placed.end())
                continue;
            for (const Placed& other : found->second)
                if (std::fabs(other.y - label.y) < label.fontSize && other.left < right &&
                    left < other.right)
                    return false;
        }
        m_placed[band].push_back({left, right, label.y});
        return true;
    }

    // The bar of a node's range of heights, measured back from the farthest leaf.
    void AddBar(std::int32_t node, double y)
    {
        if (m_barValues.empty() || !m_lengths)
            return;
        const std::optional<Range> range = ReadRange(m_barValues[static_cast<std::size_t>(node)]);
        if (!range)
            return;
        const double from = std::max(X(m_farthest - range->high), 0.0);
        const double to = std::min(X(m_farthest - range->low), static_cast<double>(m_layout.width));
        if (to <= from)
            return;
        const double half = std::clamp(m_rowHeight * kBarHalfPerRow, kMinBarHalf, kMaxBarHalf);
        m_layout.boxes.push_back({from, y - half, to - from, 2 * half, kBarColour, kBarOpacity});
        ++m_barsDrawn;
    }

    void AddScaleBar(double scale)
    {
        const double units = ScaleLength((m_right - m_left) / scale);
        const double length = units * scale;
        const double barY = m_layout.height - kMargin - kScaleBand / 2;
        m_layout.segments.push_back({m_left, barY, m_left + length, barY});
        m_layout.segments.push_back({m_left, barY - kScaleTick, m_left, barY + kScaleTick});
        m_layout.segments.push_back(
            {m_left + length, barY - kScaleTick, m_left + length, barY + kScaleTick});
        m_layout.labels.push_back({m_left + length + kGap,
                                   barY + m_measurer.BaselineBelowMiddle(kScaleSize), kScaleSize,
                                   false, LabelKind::Scale, Shortest(units)});
    }

    void AddTimeAxis()
    {
        const bool calendar = m_time == Time::Calendar;
        std::vector<Tick> ticks =
            calendar ? CalendarTicks(m_rootDate, m_rootDate + m_farthest) : AgeTicks(m_farthest);
        for (Tick& tick : ticks)
            tick.at = X(calendar ? tick.at - m_rootDate : m_farthest - tick.at);
        // Ages run from the right.
        if (!calendar)
            std::reverse(ticks.begin(), ticks.end());
        const double axisY = m_layout.height - kMargin - kScaleBand + 4;
        AddAxis(m_layout, ticks, X(0), X(m_farthest), axisY, m_top, m_measurer);
    }

    // What the annotations gave, for the report.
    void Report()
    {
        const auto carrying = [](const std::vector<std::string_view>& values)
        {
            return static_cast<std::size_t>(std::count_if(
                values.begin(), values.end(), [](std::string_view v) { return !v.empty(); }));
        };
        const auto absent = [this](const std::string& key)
        { Note("no node has the annotation " + DisplayText(key, 40)); };
        if (!m_options.nodeLabelKey.empty())
        {
            if (carrying(m_labelValues) == 0)
                absent(m_options.nodeLabelKey);
            else
                Shown(DisplayText(m_options.nodeLabelKey, 40) + " as node labels");
            if (m_labelsLeftOut > 0)
                Note(Counted(m_labelsLeftOut, "node label", "node labels") +
                     " left out for want of room");
        }
        if (m_colours)
        {
            if (m_colours->legend.empty())
                absent(m_options.colourKey);
            else
                Shown(DisplayText(m_options.colourKey, 40) +
                      (m_colours->numeric
                           ? " as a gradient of colours from " + m_colours->legend.front().text +
                                 " to " + m_colours->legend.back().text
                           : " as colours of " + std::to_string(m_colours->legend.size()) +
                                 " values"));
        }
        if (!m_options.barKey.empty())
        {
            if (carrying(m_barValues) == 0)
                absent(m_options.barKey);
            else if (!m_lengths)
                Note("no bars of " + DisplayText(m_options.barKey, 40) +
                     ", as the tree is drawn without branch lengths");
            else
                Shown(DisplayText(m_options.barKey, 40) + " as bars at " +
                      Counted(m_barsDrawn, "node", "nodes"));
        }
    }

    void AddTitle(std::size_t leafCount, const std::string& note)
    {
        std::string text = DisplayText(m_options.title, 200);
        text += (text.empty() ? "" : " — ") + LeafCountText(leafCount) + note;
        m_layout.labels.push_back(
            {kMargin, kMargin + kTitleSize / 2 + m_measurer.BaselineBelowMiddle(kTitleSize),
             kTitleSize, false, LabelKind::Title, std::move(text)});
    }

    const TreeView& m_tree;
    const DrawingOptions& m_options;
    const TextMeasurer& m_measurer;
    LayoutReport* m_report;

    // What the annotations add: by node, the values of the keys of node labels and bars, empty
    // where no key is asked for.
    std::vector<std::string_view> m_labelValues;
    std::optional<TraitColours> m_colours;
    std::vector<std::string_view> m_barValues;
    enum class Time
    {
        None,
        Ages,
        Calendar,
    };
    Time m_time = Time::None;
    double m_rootDate = 0;
    double m_farthest = 0; // the units of the leaf farthest from the root
    double m_legendX = 0;

    // The inner nodes' labels placed so far, by band of one label's height.
    struct Placed
    {
        double left;
        double right;
        double y;
    };

    std::unordered_map<long long, std::vector<Placed>> m_placed;
    std::size_t m_labelsLeftOut = 0;
    std::size_t m_barsDrawn = 0;

    TreeUnits m_measured;
    std::vector<float> m_rowOf; // the row of a drawn node, in row heights; -1 if not drawn
    std::vector<std::size_t> m_leavesAt;
    std::vector<std::size_t> m_innerAt;
    bool m_lengths = false;
    std::vector<Row> m_rows;
    std::vector<Joint> m_joints;
    double m_top = 0;
    double m_bottom = 0;
    double m_left = 0;
    double m_right = 0;
    double m_rowHeight = 0;
    double m_fontSize = 0;
    double m_scale = 0;
    Layout m_layout;
};

} // namespace

double ScaleLength(double span)
{
    const double raw = span / 5;
    const int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double mantissa = raw / std::pow(10.0, exponent);
    const char digit = mantissa >= 5 ? '5' : mantissa >= 2 ? '2' : '1';
    // Read back from its decimal text, so that the label shows 0.05 and not 0.05000000000000001.
    const std::string text = std::string(1, digit) + "e" + std::to_string(exponent);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TreeLayouter::TreeLayouter(const TextMeasurer& measurer) : m_measurer(measurer) {}

Layout TreeLayouter::Compute(const TreeView& tree, const DrawingOptions& options,
                             LayoutReport* report) const
{
    return Builder(tree, options, m_measurer, report).Build();
}

int TreeLayouter::DefaultWidth(std::size_t leafCount)
{
    const double grown = 640 + 8.0 * static_cast<double>(leafCount);
    return static_cast<int>(std::clamp(grown, double{kDefaultMinWidth}, double{kDefaultMaxWidth}));
}

int TreeLayouter::DefaultHeight(std::size_t leafCount)
{
    const double grown =
        2 * kMargin + kTitleBand + kScaleBand +
        kDefaultRowHeight * static_cast<double>(std::max<std::size_t>(leafCount, 1));
    return static_cast<int>(
        std::clamp(grown, double{kDefaultMinHeight}, double{kDefaultMaxHeight}));
}

} // namespace TreeDrawing
