#pragma once
// Trees for the drawing tests, made from Newick text, and a check of DrawingError texts.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Plx/CTree.h"
#include "Tools/TreeDrawing/DrawingError.h"
#include "Tools/TreeDrawing/ModelTreeView.h"
#include "Tools/TreeDrawing/TextMeasurer.h"
#include "Tools/TreeDrawing/TreeView.h"

namespace DrawingTest
{

// A host tree and the names of its leaves by leaf index.
struct NamedTree
{
    Plx::CTree tree;
    std::vector<std::string> names;

    std::vector<std::string_view> Names() const
    {
        return std::vector<std::string_view>(names.begin(), names.end());
    }

    TreeDrawing::ModelTreeView View() const { return {tree, Names()}; }
};

// The bytes of a page's data block `id`, base64 decoded; "missing" where the page has none.
std::string PageBlock(const std::string& page, const std::string& id);

// `newick` set up as the host sets it up; the leaves are named by their own labels unless
// `names` is given. The text must be well formed.
std::unique_ptr<NamedTree> MakeTree(const std::string& newick, std::vector<std::string> names = {});

// Every character as wide as 0.6 of the font size, so that the layouts do not hang on a font.
class FixedWidthMeasurer final : public TreeDrawing::TextMeasurer
{
public:
    double Width(std::string_view text, double fontSize) const override
    {
        return 0.6 * fontSize * static_cast<double>(text.size());
    }

    double BaselineBelowMiddle(double fontSize) const override { return 0.35 * fontSize; }
};

// A TreeView that keeps annotations, as kivhost's reader gives them: made from Newick text in
// which a node may carry [&KEY=VALUE,...] after its label or its length. Values may be quoted
// ("..."), and lists ({a,b}) keep their commas. A test fixture: the text must be well formed.
class AnnotatedTree final : public TreeDrawing::TreeView
{
public:
    explicit AnnotatedTree(const std::string& newick);

    std::size_t GetNodeCount() const override { return m_parents.size(); }

    std::size_t GetLeafCount() const override { return m_leafCount; }

    std::int32_t Parent(std::int32_t node) const override { return m_parents[At(node)]; }

    TreeDrawing::ChildRange Children(std::int32_t node) const override
    {
        const std::vector<std::int32_t>& children = m_children[At(node)];
        return {children.data(), children.size()};
    }

    std::string_view Name(std::int32_t node) const override { return m_names[At(node)]; }

    std::string_view Length(std::int32_t node) const override { return m_lengths[At(node)]; }

    std::size_t AnnotationCount(std::int32_t node) const override
    {
        return m_annotations[At(node)].size();
    }

    TreeDrawing::NodeAnnotation Annotation(std::int32_t node, std::size_t k) const override
    {
        const auto& [key, value] = m_annotations[At(node)][k];
        return {key, value};
    }

private:
    static std::size_t At(std::int32_t node) { return static_cast<std::size_t>(node); }

    std::size_t m_leafCount = 0;
    std::vector<std::int32_t> m_parents;
    std::vector<std::vector<std::int32_t>> m_children;
    std::vector<std::string> m_names;
    std::vector<std::string> m_lengths;
    std::vector<std::vector<std::pair<std::string, std::string>>> m_annotations;
};

// Newick texts of n leaves "t0", "t1", ... in text order: a random binary tree (random splits,
// fixed seed), a caterpillar (t0,(t1,(t2,...))) n - 1 deep, and a star.
std::string RandomNewick(std::size_t leaves);
std::string CaterpillarNewick(std::size_t leaves);
std::string StarNewick(std::size_t leaves);

// Expects `fn()` to throw TreeDrawing::DrawingError saying exactly `text`; "threw nothing",
// "threw another type" and "another text" are told apart. Hands back the text caught.
template <typename Fn>
std::optional<std::string> ExpectDrawingError(Fn&& fn, const std::string& text)
{
    try
    {
        fn();
    }
    catch (const TreeDrawing::DrawingError& e)
    {
        EXPECT_EQ(std::string(e.what()), text);
        return std::string(e.what());
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "threw another type: " << e.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "threw nothing, expected: " << text;
    return std::nullopt;
}

} // namespace DrawingTest
