/*
 * Builds a tree as a flat node array plus one text that labels and lengths point into by offset
 * and size. Begin lays down the shared text, Open and Leaf append nodes under the innermost open
 * one, Close makes an inner node current again, and Finish fills in the table names and hands the
 * tree over.
 */
#include "Tools/NexusReader/NewickBuilder.h"

#include <limits>
#include <utility>

#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

std::uint32_t Size32(std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw ReadError(0, 0, "a label or branch length longer than 4 GiB");
    return static_cast<std::uint32_t>(size);
}

} // namespace

void NewickBuilder::Begin(const TranslateTable* table, std::string_view taxaText,
                          std::size_t reserveNodes)
{
    m_table = table;
    m_tree = NexusTree();
    if (table)
        m_tree.text = table->GetText();
    m_taxaOffset = m_tree.text.size();
    m_tree.text += taxaText;
    m_tree.nodes.reserve(reserveNodes);
    m_open.clear();
    m_deferred.clear();
}

void NewickBuilder::Add()
{
    std::vector<NexusNode>& nodes = m_tree.nodes;
    // The value kNoParent marks a node without a parent, so no node may have it as its index.
    if (nodes.size() >= NexusNode::kNoParent)
        throw ReadError(0, 0, "a tree of more than 4294967294 nodes");
    NexusNode node;
    if (!m_open.empty())
    {
        node.parent = m_open.back();
        ++nodes[node.parent].childCount;
    }
    m_current = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(node);
}

void NewickBuilder::Open()
{
    Add();
    m_open.push_back(m_current);
}

void NewickBuilder::Leaf()
{
    Add();
    ++m_tree.leafCount;
}

void NewickBuilder::Close()
{
    m_current = m_open.back();
    m_open.pop_back();
}

void NewickBuilder::SetLabel(std::string_view label)
{
    NexusNode& node = Current();
    // The offset is taken before the text is appended. Setting a label again leaves the old text
    // in place, with the node pointing to the new one.
    node.labelOffset = m_tree.text.size();
    node.labelSize = Size32(label.size());
    m_tree.text += label;
}

void NewickBuilder::SetLabelFromTable(std::uint32_t entry)
{
    // The node itself is unchanged until Finish, so CurrentHasLabel does not see this name.
    m_deferred.push_back({m_current, entry});
}

void NewickBuilder::SetLabelFromTaxa(std::size_t offset, std::size_t size)
{
    NexusNode& node = Current();
    // With 10 bytes of table text in front, taxa offset 4 becomes 14.
    node.labelOffset = m_taxaOffset + offset;
    node.labelSize = Size32(size);
}

void NewickBuilder::SetLength(std::string_view length)
{
    NexusNode& node = Current();
    node.lengthOffset = m_tree.text.size();
    node.lengthSize = Size32(length.size());
    m_tree.text += length;
}

NexusTree NewickBuilder::Finish()
{
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < m_deferred.size(); ++k)
    {
        if (k + kAhead < m_deferred.size())
            m_table->Prefetch(m_deferred[k + kAhead].entry);
        const TranslateTable::Range name = m_table->GetName(m_deferred[k].entry);
        NexusNode& node = m_tree.nodes[m_deferred[k].node];
        // Needs no shift, because Begin put the table's text at offset 0; a table changed since
        // then would give offsets that do not fit that copy.
        node.labelOffset = name.offset;
        node.labelSize = Size32(name.size);
    }
    m_deferred = {};
    m_open = {};
    m_table = nullptr;
    return std::exchange(m_tree, NexusTree());
}

} // namespace NexusReader
