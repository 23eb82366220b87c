/*
 * Feeds NEXUS text held in memory to the file reader and turns the tree it gives back into Newick
 * text, so that tests can compare whole trees as strings. ReadTree does the reading for the two
 * helpers that check a result: ExpectChosen for a tree that must be found, and ReadFailure for a
 * text that must be refused.
 */
#include "Tools/NexusReader/ReaderFixtures.h"

#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace KivTest
{

using NexusReader::NexusNode;
using NexusReader::NexusTree;

NexusTree ReadTree(const std::string& text, const NexusReader::TreeChoice& choice,
                   std::size_t bufferSize, bool countAll)
{
    std::istringstream in(text);
    return NexusReader::NexusFileReader(in, bufferSize).Read(choice, countAll);
}

std::string Newick(const NexusTree& tree, bool annotations)
{
    std::vector<std::vector<std::uint32_t>> children(tree.nodes.size());
    // Node 0 is the root, so its parent isn't looked at. Children are kept in the order of their
    // indices.
    for (std::uint32_t i = 1; i < tree.nodes.size(); ++i)
        children[tree.nodes[i].parent].push_back(i);
    std::string out;
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{0, 0}};
    while (!stack.empty())
    {
        // References into the vector: the push_back below may move its elements, so neither is
        // used after it.
        auto& [node, next] = stack.back();
        const NexusNode& n = tree.nodes[node];
        if (!n.IsLeaf() && next < children[node].size())
        {
            out += next == 0 ? "(" : ",";
            stack.push_back({children[node][next++], 0});
            continue;
        }
        // Reached once the last child is written, so label, annotations and length follow the
        // closing parenthesis.
        if (!n.IsLeaf())
            out += ")";
        out += tree.GetLabel(n);
        const std::size_t count = annotations ? tree.AnnotationCount(node) : 0;
        for (std::size_t k = 0; k < count; ++k)
        {
            const NexusReader::NodeAnnotation a = tree.Annotation(node, k);
            out += k == 0 ? "[" : "|";
            out.append(a.key).append("=").append(a.value);
        }
        if (count != 0)
            out += "]";
        if (n.lengthSize != 0)
            out += ":" + std::string(tree.GetLength(n));
        stack.pop_back();
    }
    return out;
}

void ExpectChosen(const std::string& text, const ChoiceCase& c, std::size_t bufferSize)
{
    const NexusTree tree = ReadTree(text, c.choice, bufferSize, c.countAll);
    EXPECT_EQ(tree.name, c.treeName);
    EXPECT_EQ(tree.index, c.index);
    EXPECT_EQ(tree.count, c.count);
    EXPECT_EQ(Newick(tree), c.newick);
}

std::optional<NexusReader::ReadError> ReadFailure(const std::string& text,
                                                  const NexusReader::TreeChoice& choice,
                                                  std::size_t bufferSize, const char* file,
                                                  int line)
{
    // An exception other than a ReadError passes on to the test.
    try
    {
        ReadTree(text, choice, bufferSize);
    }
    catch (const NexusReader::ReadError& e)
    {
        return e;
    }
    ADD_FAILURE_AT(file, line) << "threw nothing";
    return std::nullopt;
}

} // namespace KivTest
