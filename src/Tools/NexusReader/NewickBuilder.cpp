/*
 * Turns a stream of open, leaf, close, label, length and annotation calls into one tree whose
 * nodes sit in an array in the order they begin, so a parent comes before its children. Nodes hold
 * offsets and sizes into the tree's single text rather than strings, which lets that text grow and
 * move while it is filled. A stack of open node indices supplies the parent of a new node.
 * Annotations and table names are only recorded during the parse; Finish groups the first by node,
 * resolves the second and hands the tree over.
 */
#include "Tools/NexusReader/NewickBuilder.h"

#include <limits>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include "Tools/NexusReader/Annotation.h"
#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

// Sizes are kept in 32 bits though offsets are computed in std::size_t, so a longer text is
// refused here instead of being cut to its low bits.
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
    // Taxa offsets count from the taxa text's own start: with 40 bytes of table text before it, a
    // name at 5 is found at 45.
    m_taxaOffset = m_tree.text.size();
    m_tree.text += taxaText;
    m_tree.nodes.reserve(reserveNodes);
    // Finish does not run for a tree given up by an exception, so what that tree left behind is
    // dropped here.
    m_open.clear();
    m_deferred.clear();
    m_annotations.clear();
}

void NewickBuilder::Add()
{
    std::vector<NexusNode>& nodes = m_tree.nodes;
    // An index equal to kNoParent would read as "no parent", so indices stay below it.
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
    // The caller must have an open node, as back() on an empty stack is undefined. The closed node
    // becomes current again, so what follows its ")" goes to it and not to its last child.
    m_current = m_open.back();
    m_open.pop_back();
}

void NewickBuilder::SetLabel(std::string_view label)
{
    NexusNode& node = Current();
    node.labelOffset = m_tree.text.size();
    node.labelSize = Size32(label.size());
    m_tree.text += label;
}

void NewickBuilder::SetLabelFromTable(std::uint32_t entry)
{
    // The node itself stays unchanged until Finish, so CurrentHasLabel does not yet see this name.
    m_deferred.push_back({m_current, entry});
}

void NewickBuilder::SetLabelFromTaxa(std::size_t offset, std::size_t size)
{
    NexusNode& node = Current();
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

void NewickBuilder::Annotate(std::string_view text)
{
    std::string& all = m_tree.text;
    const std::size_t begin = all.size();
    all += text;
    // The pairs are parsed from the copy, not from `text`, because the offsets below are pointer
    // differences within the tree's text.
    const std::string_view kept = std::string_view(all).substr(begin);
    ForEachAnnotationPair(kept,
                          [&](std::string_view key, std::string_view value)
                          {
                              const auto offset = [&all](std::string_view part)
                              { return static_cast<std::size_t>(part.data() - all.data()); };
                              m_annotations.push_back({m_current,
                                                       {offset(key), offset(value),
                                                        Size32(key.size()), Size32(value.size())}});
                          });
    // An annotation without pairs ([&U] on a node, [&W 0.5]) leaves no text behind.
    if (m_annotations.empty() || m_annotations.back().range.keyOffset < begin)
        all.resize(begin);
}

// Sorts the annotations by node, keeping each node's in their order.
void NewickBuilder::GroupAnnotations()
{
    std::vector<std::uint32_t>& start = m_tree.annotationStart;
    const std::size_t nodeCount = m_tree.nodes.size();
    if (m_annotations.size() >= std::numeric_limits<std::uint32_t>::max())
        throw ReadError(0, 0, "a tree of more than 4294967294 annotations");
    // A counting sort. Annotations on nodes 2, 0, 2 of three nodes give the counts 0,1,0,2, summed
    // to 0,1,1,3; filling leaves 1,1,3,3, and the shift by one restores 0,1,1,3.
    start.assign(nodeCount + 1, 0);
    for (const NodeRange& a : m_annotations)
        ++start[a.node + 1];
    for (std::size_t i = 1; i <= nodeCount; ++i)
        start[i] += start[i - 1];
    std::vector<AnnotationRange>& grouped = m_tree.annotations;
    grouped.resize(m_annotations.size());
    // Each node's slot moves on as it is filled, to where the next node's begins.
    for (const NodeRange& a : m_annotations)
        grouped[start[a.node]++] = a.range;
    for (std::size_t i = nodeCount; i != 0; --i)
        start[i] = start[i - 1];
    start[0] = 0;
    m_annotations = {};
    KeepOneOfEachKey();
}

// A key written again on a node keeps its first place and takes the later value.
void NewickBuilder::KeepOneOfEachKey()
{
    std::vector<std::uint32_t>& start = m_tree.annotationStart;
    std::vector<AnnotationRange>& grouped = m_tree.annotations;
    const std::size_t nodeCount = m_tree.nodes.size();
    const std::string_view text(m_tree.text);
    const auto keyOf = [text](const AnnotationRange& range)
    { return text.substr(range.keyOffset, range.keySize); };
    // Nodes with a few keys look among them; one with many (a file may write thousands) hashes.
    constexpr std::uint32_t kFewKeys = 16;
    absl::flat_hash_map<std::string_view, std::uint32_t> placeOf;
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < nodeCount; ++i)
    {
        // Both bounds are read before start[i] is overwritten; start[i + 1] still holds its old
        // value, as kept entries move down in place and never pass the one being read.
        const std::uint32_t begin = start[i];
        const std::uint32_t end = start[i + 1];
        const bool many = end - begin > kFewKeys;
        if (many)
            placeOf.clear();
        start[i] = kept;
        for (std::uint32_t k = begin; k < end; ++k)
        {
            const AnnotationRange range = grouped[k];
            std::uint32_t place = kept;
            if (many)
            {
                place = placeOf.try_emplace(keyOf(range), kept).first->second;
            }
            else
            {
                for (std::uint32_t j = start[i]; j < kept; ++j)
                    if (keyOf(grouped[j]) == keyOf(range))
                        place = j;
            }
            // A place equal to `kept` means the key is new on this node. For a=1, b=2, a=3 the
            // third pair finds place 0, leaving a=3, b=2.
            if (place == kept)
                grouped[kept++] = range;
            else
                grouped[place] = {grouped[place].keyOffset, range.valueOffset,
                                  grouped[place].keySize, range.valueSize};
        }
    }
    // The closing bound must shrink too, since the last node's count is taken from it.
    start[nodeCount] = kept;
    grouped.resize(kept);
}

NexusTree NewickBuilder::Finish()
{
    if (!m_annotations.empty())
        GroupAnnotations();
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < m_deferred.size(); ++k)
    {
        if (k + kAhead < m_deferred.size())
            m_table->Prefetch(m_deferred[k + kAhead].entry);
        const TranslateTable::Range name = m_table->GetName(m_deferred[k].entry);
        NexusNode& node = m_tree.nodes[m_deferred[k].node];
        // The table's text opens the tree's text, so its offsets hold without a shift.
        node.labelOffset = name.offset;
        node.labelSize = Size32(name.size);
    }
    m_deferred = {};
    m_open = {};
    m_table = nullptr;
    return std::exchange(m_tree, NexusTree());
}

} // namespace NexusReader
