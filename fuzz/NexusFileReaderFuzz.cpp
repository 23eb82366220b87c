// Fuzz target: kivhost's reader of real-world NEXUS files on arbitrary bytes. Each input gives a
// well-formed tree or one ReadError with a position (or a whole-file message), the same through a
// buffer of a few bytes as through the default one; a tree chosen by its name is that tree.

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzChecks.h"
#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/ReadError.h"

namespace
{

using KivFuzz::Require;
using NexusReader::NexusFileReader;
using NexusReader::NexusNode;
using NexusReader::NexusTree;
using NexusReader::ReadError;
using NexusReader::TreeChoice;

// Each node's annotations are a run of the list, inside the text, each key once.
void CheckAnnotations(const NexusTree& tree)
{
    const std::vector<std::uint32_t>& start = tree.annotationStart;
    Require(start.empty() == tree.annotations.empty(), "annotation starts without annotations");
    if (start.empty())
        return;
    Require(start.size() == tree.nodes.size() + 1 && start.front() == 0 &&
                start.back() == tree.annotations.size(),
            "annotation starts do not span the list");
    for (const NexusReader::AnnotationRange& range : tree.annotations)
        Require(range.keySize != 0 && range.keyOffset + range.keySize <= tree.text.size() &&
                    range.valueOffset + range.valueSize <= tree.text.size(),
                "an annotation past the text");
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
    {
        Require(start[i] <= start[i + 1], "annotation starts out of order");
        std::set<std::string_view> keys;
        for (std::size_t k = 0; k < tree.AnnotationCount(i); ++k)
            Require(keys.insert(tree.Annotation(i, k).key).second, "a key twice on a node");
    }
}

void CheckTree(const NexusTree& tree)
{
    Require(!tree.nodes.empty(), "a tree without nodes");
    Require(tree.index >= 1 && (tree.count == 0 || tree.index <= tree.count), "index past count");
    std::size_t leaves = 0;
    std::vector<std::uint32_t> children(tree.nodes.size(), 0);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
    {
        const NexusNode& node = tree.nodes[i];
        Require((i == 0) == (node.parent == NexusNode::kNoParent), "root not first");
        if (i != 0)
        {
            Require(node.parent < i, "a parent after its child");
            ++children[node.parent];
        }
        Require(node.labelOffset + node.labelSize <= tree.text.size(), "label past the text");
        Require(node.lengthOffset + node.lengthSize <= tree.text.size(), "length past the text");
    }
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
    {
        Require(children[i] == tree.nodes[i].childCount, "child count wrong");
        leaves += tree.nodes[i].IsLeaf();
    }
    Require(leaves == tree.leafCount, "leaf count wrong");
    CheckAnnotations(tree);
}

// The tree's content, or the error's text.
std::string Outcome(const std::string& bytes, const TreeChoice& choice, std::size_t bufferSize,
                    bool countAll, bool* read = nullptr)
{
    std::istringstream in(bytes);
    try
    {
        const NexusTree tree = NexusFileReader(in, bufferSize).Read(choice, countAll);
        CheckTree(tree);
        if (read)
            *read = true;
        std::string outcome = tree.name + '\n' + std::to_string(tree.index) + '\n' + tree.text;
        for (const NexusNode& node : tree.nodes)
            outcome += std::to_string(node.parent) + ',' + std::to_string(node.labelSize) + ',' +
                       std::to_string(node.lengthSize) + ';';
        for (std::size_t i = 0; i < tree.nodes.size(); ++i)
            for (std::size_t k = 0; k < tree.AnnotationCount(i); ++k)
            {
                const NexusReader::NodeAnnotation a = tree.Annotation(i, k);
                outcome.append(a.key).append("=").append(a.value).append(";");
            }
        return outcome;
    }
    catch (const ReadError& e)
    {
        Require(e.GetLine() > 0 || e.GetMessage().compare(0, 3, "no ") == 0,
                "an error without a position: " + e.GetMessage());
        Require(!e.GetMessage().empty(), "an empty message");
        return e.what();
    }
}

void CheckFileReader(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bool read = false;
    const std::string whole =
        Outcome(bytes, {}, NexusReader::NexusTokenizer::kBufferSize, true, &read);
    Require(Outcome(bytes, {}, 5, true) == whole, "another outcome through a short buffer");
    // Stopping at the tree gives the same tree; the rest of the file may still hold an error.
    bool stopped = false;
    const std::string first = Outcome(bytes, {}, 4, false, &stopped);
    Require(!read || (stopped && first == whole), "another tree when stopping at it");

    // Support taken from annotations changes labels only: the same tree, or the same error.
    TreeChoice support;
    support.support = "prob";
    bool supported = false;
    const std::string withSupport =
        Outcome(bytes, support, NexusReader::NexusTokenizer::kBufferSize, true, &supported);
    Require(supported == read, "support changes whether the tree reads");
    Require(read || withSupport == whole, "support changes the error");

    std::istringstream in(bytes);
    try
    {
        const NexusTree second = NexusFileReader(in, 6).Read({2, ""}, false);
        // A name that an earlier tree also bears chooses that earlier tree.
        std::istringstream again(bytes);
        const NexusTree named = NexusFileReader(again).Read({1, second.name}, false);
        Require(named.name == second.name && named.index <= 2, "another tree by its name");
    }
    catch (const ReadError&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return KivFuzz::RunFuzzTarget(CheckFileReader, data, size);
}
