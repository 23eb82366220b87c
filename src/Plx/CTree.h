#pragma once
// The host's rooted tree, set up from Newick text and written back as Newick text.

#include <cstdint>
#include <string>
#include <vector>

#include "Plx/PlxExport.h"

namespace Plx
{

class PLX_EXPORT CTree
{
public:
    struct Node
    {
        std::int32_t parent = -1;           // -1 for the root
        std::vector<std::int32_t> children; // in the order of the text
        std::string label;                  // the label as written in the text, unquoted
        std::string branchLength;           // the text after ":", as written; empty if none
        bool hasBranchLength = false;
        std::int32_t leafIndex = -1; // 0, 1, 2, ... for leaves in text order; -1 for inner nodes
    };

    CTree();
    virtual ~CTree();

    // Parses one Newick tree ending in ";" and binds leaf i to labels[i]. Returns 0 on success;
    // non-zero, with the tree unchanged, when the text is not one Newick tree or its number of
    // leaves differs from `count`. Iterative: any depth, time linear in the text.
    virtual std::int16_t SetupFromNewick(const char* newick, char** labels, std::int32_t count);

    // See the implementation's header comment for the exact conventions. Iterative.
    virtual std::string WriteNewickTreeBlock(bool withBranchLengths, bool withInternalLabels) const;

    bool IsEmpty() const { return m_nodes.empty(); }

    std::int32_t GetRoot() const { return m_nodes.empty() ? -1 : 0; }

    const std::vector<Node>& GetNodes() const { return m_nodes; }

    std::size_t GetLeafCount() const { return m_boundLabels.size(); }

    // The label bound to leaf i by SetupFromNewick.
    const std::string& GetBoundLabel(std::size_t leafIndex) const { return m_boundLabels[leafIndex]; }

private:
    std::vector<Node> m_nodes; // node 0 is the root; a parent comes before its children
    std::vector<std::string> m_boundLabels;
};

} // namespace Plx
