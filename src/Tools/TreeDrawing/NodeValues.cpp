/*
 * Reads annotations in three ways: the values of one key lined up by node index, a count of nodes
 * for each key, and a text parsed as a numeric range. The first two walk the nodes by index and
 * ask the tree for their annotations one at a time; the range reader works on a single value, such
 * as one that NodeValues returned.
 */
#include "Tools/TreeDrawing/NodeValues.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Tools/TreeDrawing/NumberLabel.h"

namespace TreeDrawing
{

namespace
{

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// The result holds views, not copies, so the text behind the annotations has to outlive it.
std::vector<std::string_view> NodeValues(const TreeView& tree, std::string_view key)
{
    std::vector<std::string_view> values(tree.GetNodeCount());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const auto node = static_cast<std::int32_t>(i);
        const std::size_t count = tree.AnnotationCount(node);
        for (std::size_t k = 0; k < count; ++k)
        {
            const NodeAnnotation annotation = tree.Annotation(node, k);
            if (annotation.key == key)
            {
                values[i] = annotation.value;
                // Stopping at the first match is what makes the first of two equal keys win.
                break;
            }
        }
    }
    return values;
}

std::vector<KeyCount> AnnotationKeys(const TreeView& tree)
{
    std::unordered_map<std::string_view, std::size_t> counts;
    // A node that writes a key twice counts once for it: a few keys are compared one by one,
    // many (50,000 on one node) hashed.
    constexpr std::size_t kFewKeys = 16;
    std::vector<std::string_view> few;
    std::unordered_set<std::string_view> many;
    for (std::size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const auto node = static_cast<std::int32_t>(i);
        const std::size_t count = tree.AnnotationCount(node);
        // Both collections are emptied for each node, since a repeat matters within one node and
        // not across nodes.
        few.clear();
        many.clear();
        for (std::size_t k = 0; k < count; ++k)
        {
            const std::string_view key = tree.Annotation(node, k).key;
            // In the hashed case the test itself records the key, as insert tells whether it was
            // new. A node with keys a, a, b yields false, true, false, so a and b each gain one.
            const bool again = count <= kFewKeys
                                   ? std::find(few.begin(), few.end(), key) != few.end()
                                   : !many.insert(key).second;
            if (count <= kFewKeys)
                few.push_back(key);
            if (!again)
                ++counts[key];
        }
    }
    std::vector<KeyCount> keys;
    keys.reserve(counts.size());
    for (const auto& [key, nodes] : counts)
        keys.push_back({std::string(key), nodes});
    // The map has no fixed order; sorting makes the result the same from run to run.
    std::sort(keys.begin(), keys.end(),
              [](const KeyCount& a, const KeyCount& b) { return a.key < b.key; });
    return keys;
}

std::optional<Range> ReadRange(std::string_view text)
{
    text = Trimmed(text);
    // The size is tested first because front and back need a text that is not empty.
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    text = text.substr(1, text.size() - 2);
    // Splitting at the first comma leaves "2,3" as the second part of "{1,2,3}", which ReadNumber
    // refuses, so longer lists give nothing.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<double> a = ReadNumber(Trimmed(text.substr(0, comma)));
    const std::optional<double> b = ReadNumber(Trimmed(text.substr(comma + 1)));
    if (!a || !b)
        return std::nullopt;
    // "{5, 2}" becomes low 2 and high 5.
    return Range{std::min(*a, *b), std::max(*a, *b)};
}

} // namespace TreeDrawing
