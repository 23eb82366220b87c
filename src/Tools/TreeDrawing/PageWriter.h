#pragma once
// A tree as one HTML page to explore: it pans, zooms, searches and folds, offline.

#include <string>
#include <string_view>

#include "Tools/TreeDrawing/DrawingOptions.h"
#include "Tools/TreeDrawing/TreeView.h"

namespace TreeDrawing
{

// The page holds its script, its style and the tree, and nothing that it fetches: its
// Content-Security-Policy lets it load nothing and run only its own script. The tree goes in as
// data blocks that are never run or parsed as markup: parent indices (int32) and each node's
// distance from the root in tree units (float32, from MeasureUnits, so the page sits the nodes as
// the pictures do), both little-endian and base64; the names, inner labels and branch lengths as
// written, and the inner labels as drawn (NumberLabel) where they differ, as UTF-8 lines made
// fit to show (DisplayText), also base64; the heading; and the rules of the layout (Rules) as
// JSON. About 12 bytes a node and 1.33 times the texts.
class PageWriter final
{
public:
    // The longest name or label that the page shows, in code points.
    static constexpr std::size_t kMaxTextCharacters = 200;

    // The most annotation keys that the page offers to choose from.
    static constexpr std::size_t kMaxChoiceKeys = 64;

    static std::string Render(const TreeView& tree, const DrawingOptions& options);

    // The sizes, colours and words that the page's script lays the tree out with, as JSON: the
    // constants of the pictures (DrawingRules.h, SubtreeSummary.h, LabelStyles), nothing of the
    // file but whether it is drawn by length and with inner labels.
    static std::string Rules(bool byLength, bool innerLabels);

    // What the page's choices of an annotated tree show, as JSON, by key (in byte order; the
    // keys that `options` asks for and those that most nodes carry, kMaxChoiceKeys at most): the
    // labels as drawn (NumberLabel, in the options' form), the branch colours and legend
    // (TraitColours), the ranges as bars (ReadRange, from the farthest leaf as the pictures
    // measure them), so that the script restates none of those rules; and the keys that the
    // options' --node-labels, --colour-by and --node-bars choose when the page opens.
    static std::string Choices(const TreeView& tree, const DrawingOptions& options);

    // Throws DrawingError, naming the file `shownName` (or `path`), when it cannot be written.
    static void Write(const std::string& page, const std::string& path,
                      const std::string& shownName = {});
};

} // namespace TreeDrawing
