/*
 * Builds the one-line report from what was shown, the annotation keys left out, and the notes.
 * Each part is gathered on its own and joined only if it has text, so an empty part leaves no
 * heading or separator behind.
 */
#include "Tools/TreeDrawing/DrawingReport.h"

#include "Tools/TreeDrawing/DisplayText.h"

namespace TreeDrawing
{

namespace
{

constexpr std::size_t kMaxKeysNamed = 12;

// The separator goes in only when `out` already has text, so callers need not treat the first
// clause apart.
void Join(std::string& out, const std::string& clause, const char* between)
{
    if (!out.empty())
        out += between;
    out += clause;
}

} // namespace

std::string ReportText(const LayoutReport& report, const std::vector<KeyCount>& keys,
                       const DrawingOptions& options)
{
    std::string shown;
    for (const std::string& clause : report.shown)
        Join(shown, clause, ", ");
    std::string left;
    std::size_t leftOut = 0;
    for (const KeyCount& key : keys)
    {
        if (key.key == options.nodeLabelKey || key.key == options.colourKey ||
            key.key == options.barKey)
            continue;
        // Counts on past the limit: with 15 keys left out, 12 are named and "and 3 more" follows.
        if (++leftOut <= kMaxKeysNamed)
            Join(left,
                 DisplayText(key.key, 40) + " (" + std::to_string(key.nodes) +
                     (key.nodes == 1 ? " node)" : " nodes)"),
                 ", ");
    }
    if (leftOut > kMaxKeysNamed)
        left += " and " + std::to_string(leftOut - kMaxKeysNamed) + " more";
    std::string text;
    if (!shown.empty())
        Join(text, "shown: " + shown, "; ");
    if (!left.empty())
        Join(text, "annotations not shown: " + left, "; ");
    for (const std::string& note : report.notes)
        Join(text, note, "; ");
    return text;
}

} // namespace TreeDrawing
