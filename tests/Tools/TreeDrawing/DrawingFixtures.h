#pragma once
// Trees for the drawing tests, made from Newick text, and a check of DrawingError texts.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Plx/CTree.h"
#include "Tools/TreeDrawing/DrawingError.h"
#include "Tools/TreeDrawing/ModelTreeView.h"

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

// `newick` set up as the host sets it up; the leaves are named by their own labels unless
// `names` is given. The text must be well formed.
std::unique_ptr<NamedTree> MakeTree(const std::string& newick, std::vector<std::string> names = {});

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
