#pragma once
// What the drawings read from the annotations of a tree's nodes: one key's values, the keys
// present, and a range written as a list of two numbers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tools/TreeDrawing/TreeView.h"

namespace TreeDrawing
{

// The value of annotation `key` of every node, by node index, empty where a node has none; the
// first where a node has it twice. Keys match exactly.
std::vector<std::string_view> NodeValues(const TreeView& tree, std::string_view key);

// A key and the number of nodes that carry it.
struct KeyCount
{
    std::string key;
    std::size_t nodes = 0;
};

// Every annotation key of the tree, in byte order.
std::vector<KeyCount> AnnotationKeys(const TreeView& tree);

// "{a,b}" (blanks allowed, either order) as (low, high); nothing for anything else.
struct Range
{
    double low;
    double high;
};

std::optional<Range> ReadRange(std::string_view text);

} // namespace TreeDrawing
