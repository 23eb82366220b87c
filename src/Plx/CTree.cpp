#include "Plx/CTree.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "Plx/BranchLength.h"
#include "Plx/NewickLabel.h"
#include "Plx/TextCursor.h"

namespace Plx
{

namespace
{

constexpr std::int16_t kOk = 0;
constexpr std::int16_t kFailed = 1;

// Offsets into a tree's texts are 32-bit, and a node count never exceeds the text length + 1.
constexpr std::size_t kMaxTextLength =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 1;
// The bound labels' starts are 32-bit too.
constexpr std::size_t kMaxBoundLength = std::numeric_limits<std::uint32_t>::max();

std::uint8_t ClassOf(char c)
{
    return NewickClassOf(c);
}

bool IsBlank(char c)
{
    return ClassOf(c) == kNewickBlank;
}

bool IsWordByte(char c)
{
    return ClassOf(c) == kNewickWord;
}

// Skips blanks and comments; false when a comment is left open.
bool SkipFiller(const char*& p)
{
    for (;;)
    {
        while (IsBlank(*p))
            ++p;
        if (*p != '[')
            return true;
        const char* close = std::strchr(p + 1, ']');
        if (!close)
            return false;
        p = close + 1;
    }
}

// Reads a label, quoted or unquoted, or none, and copies its bytes to `out`, which has room for
// them; false when a quoted label is not closed.
bool ReadLabel(const char*& p, char*& out)
{
    if (*p != '\'')
    {
        while (IsWordByte(*p))
            *out++ = *p++;
        return true;
    }
    ++p;
    for (;;)
    {
        const char* quote = std::strchr(p, '\'');
        if (!quote)
            return false;
        out = std::copy(p, quote, out);
        if (quote[1] != '\'')
        {
            p = quote + 1;
            return true;
        }
        *out++ = '\'';
        p = quote + 2;
    }
}

// Puts `label` as AppendNewickLabel appends it: as it is, or quoted with each quote doubled.
void PutNewickLabel(TextCursor& out, std::string_view label)
{
    if (!NeedsQuotes(label))
    {
        out.Reserve(label.size());
        out.Put(label);
        return;
    }
    out.Reserve(2 * label.size() + 2);
    out.Put('\'');
    for (const char c : label)
    {
        if (c == '\'')
            out.Put('\'');
        out.Put(c);
    }
    out.Put('\'');
}

} // namespace

CTree::CTree() = default;

CTree::~CTree() = default;

CTree::Node CTree::GetNode(std::int32_t index) const
{
    const NodeRecord& record = m_nodes[static_cast<std::size_t>(index)];
    Node node;
    node.parent = record.parent;
    node.label = LabelOf(index);
    node.branchLength = BranchLengthOf(index, node.label);
    node.hasBranchLength = !node.branchLength.empty();
    // Both kinds take the same steps: the nodes of a tree alternate between them too often for a
    // branch to be predicted. A leaf's range of children is empty.
    const auto at = static_cast<std::size_t>(index);
    const bool inner = m_kinds.IsInner(at);
    const std::size_t innerBefore = m_kinds.InnerBefore(at);
    const std::int32_t first = m_childStart[innerBefore];
    const std::int32_t last = m_childStart[innerBefore + (inner ? 1 : 0)];
    node.children = ChildList(m_childList.data() + first, static_cast<std::size_t>(last - first));
    node.leafIndex = inner ? -1 : static_cast<std::int32_t>(m_kinds.LeavesBefore(at));
    return node;
}

void CTree::Swap(CTree& other) noexcept
{
    m_nodes.swap(other.m_nodes);
    m_lengths.swap(other.m_lengths);
    m_kinds.Swap(other.m_kinds);
    m_childStart.swap(other.m_childStart);
    m_childList.swap(other.m_childList);
    m_text.swap(other.m_text);
    m_boundText.swap(other.m_boundText);
    m_boundStart.swap(other.m_boundStart);
}

std::int16_t CTree::SetupFromNewick(const char* newick, char** labels, std::int32_t count)
{
    if (!newick || count < 0 || (count > 0 && !labels))
        return kFailed;
    std::size_t boundLength = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (!labels[i])
            return kFailed;
        boundLength += std::strlen(labels[i]);
    }
    const std::size_t length = std::strlen(newick);
    if (boundLength > kMaxBoundLength || length > kMaxTextLength)
        return kFailed;

    // Everything is built aside and swapped in at the end, so a failure leaves the tree as it was.
    CTree built;
    if (!built.ParseNodes(newick, length, count))
        return kFailed;
    built.PlaceChildren();
    built.BindLabels(labels, count, boundLength);
    Swap(built);
    return kOk;
}

bool CTree::ParseNodes(const char* newick, std::size_t length, std::int32_t count)
{
    // One loop, kept whole: the open node, its count of children and the cursor into the copied
    // texts are the parse's whole state, which steps of their own would hand back and forth.
    // Sized for a tree of `count` leaves whose inner nodes have two children or more, as trees
    // mostly are, and never beyond one node a byte; a tree of more nodes grows the tables.
    const std::size_t leaves = static_cast<std::size_t>(count);
    const std::size_t nodes = std::min(2 * leaves, length + 1);
    m_nodes.reserve(nodes);
    m_lengths.reserve(nodes);
    m_kinds.Reserve(nodes);
    m_childStart.reserve(std::min(leaves, length) + 1);
    // The texts copied are at most the text's bytes, with the lengths of long ones.
    m_text.reset(new char[PackedText::Room(length)]);
    char* const text = m_text.get();
    char* out = text;

    // The innermost "(" not yet closed; its parent link leads out, so no stack is needed. Its
    // number among the inner nodes counts its children in m_childStart.
    std::int32_t open = -1;
    std::size_t openInner = 0;
    std::int32_t leavesRead = 0;
    const char* p = newick;
    for (;;)
    {
        // A subtree starts here: "(" opens an inner node, anything else is a leaf.
        if (!SkipFiller(p))
            return false;
        const std::int32_t index = static_cast<std::int32_t>(m_nodes.size());
        // The text is read where the node ends: for an inner node, after its children's.
        m_nodes.push_back(NodeRecord{open, 0});
        m_lengths.push_back(TextLengths{0, 0});
        if (open != -1)
            ++m_childStart[openInner];
        const bool inner = *p == '(';
        m_kinds.Add(inner);
        if (inner)
        {
            ++p;
            open = index;
            openInner = m_childStart.size();
            m_childStart.push_back(0);
            continue;
        }
        if (leavesRead == count)
            return false;
        ++leavesRead;
        std::int32_t done = index;

        // The node `done` is complete up to its label; read the label, a length, and what follows.
        for (;;)
        {
            if (!ReadNodeText(p, out, text, m_nodes[static_cast<std::size_t>(done)],
                              m_lengths[static_cast<std::size_t>(done)]))
                return false;
            if (*p == ')' && open != -1)
            {
                ++p;
                done = open;
                open = m_nodes[static_cast<std::size_t>(open)].parent;
                if (open != -1)
                    openInner = m_kinds.InnerBefore(static_cast<std::size_t>(open));
                if (!SkipFiller(p))
                    return false;
                continue;
            }
            break;
        }
        if (*p == ',' && open != -1)
        {
            ++p;
            continue;
        }
        if (*p != ';' || open != -1)
            return false;
        ++p;
        if (!SkipFiller(p) || *p != '\0')
            return false;
        break;
    }
    if (leavesRead != count)
        return false;
    return true;
}

bool CTree::ReadNodeText(const char*& p, char*& out, const char* text, NodeRecord& record,
                         TextLengths& lengths)
{
    record.textStart = static_cast<std::uint32_t>(out - text);
    char* const label = out;
    if (!ReadLabel(p, out))
        return false;
    out = PackedText::End(label, out, lengths.label);
    lengths.branchLength = 0;
    if (!SkipFiller(p))
        return false;
    if (*p != ':')
        return true;
    ++p;
    if (!SkipFiller(p))
        return false;
    const char* const end = EndOfBranchLength(p);
    if (!end)
        return false;
    out = PackedText::End(out, std::copy(p, end, out), lengths.branchLength);
    p = end;
    return SkipFiller(p);
}

void CTree::PlaceChildren()
{
    // The parse counted each inner node's children at its number; the running sums make those
    // the ends of their ranges, and each child, taken from the last back, is placed at its
    // parent's end, which moves back to its start once all are placed.
    const std::size_t size = m_nodes.size();
    std::vector<std::int32_t>& start = m_childStart;
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    start.push_back(static_cast<std::int32_t>(size - 1));
    m_childList.resize(size - 1);
    for (std::size_t i = size - 1; i > 0; --i)
    {
        const std::size_t parent = m_kinds.InnerBefore(static_cast<std::size_t>(m_nodes[i].parent));
        m_childList[static_cast<std::size_t>(--start[parent])] = static_cast<std::int32_t>(i);
    }
}

void CTree::BindLabels(char** labels, std::int32_t count, std::size_t length)
{
    // Labels are mostly a few bytes each: copied byte by byte into room made once, at the
    // lengths already summed.
    m_boundText.resize(length);
    m_boundStart.resize(static_cast<std::size_t>(count) + 1);
    char* const text = m_boundText.data();
    char* out = text;
    m_boundStart[0] = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        for (const char* in = labels[i]; *in != '\0'; ++in)
            *out++ = *in;
        m_boundStart[static_cast<std::size_t>(i) + 1] = static_cast<std::uint32_t>(out - text);
    }
}

std::string CTree::WriteNewickTreeBlock(bool withBranchLengths, bool withInternalLabels) const
{
    if (m_nodes.empty())
        return std::string();
    TextCursor out(WrittenLength(withBranchLengths, withInternalLabels));
    const std::int32_t size = static_cast<std::int32_t>(m_nodes.size());

    // Nodes are in text order, so each one is written after closing the nodes between its
    // predecessor and its parent; every node is closed once, and the parent links replace a stack.
    // The leaves come in the order of their indices.
    std::size_t leaf = 0;
    for (std::int32_t i = 0; i < size; ++i)
    {
        const NodeRecord& record = m_nodes[static_cast<std::size_t>(i)];
        if (i > 0)
        {
            for (std::int32_t node = i - 1; node != record.parent;
                 node = m_nodes[static_cast<std::size_t>(node)].parent)
                PutClose(out, node, withBranchLengths, withInternalLabels);
            if (record.parent != i - 1)
            {
                out.Reserve(1);
                out.Put(',');
            }
        }
        if (IsInner(i))
        {
            out.Reserve(1);
            out.Put('(');
            continue;
        }
        PutNewickLabel(out, GetBoundLabel(leaf++));
        PutLength(out, i, withBranchLengths);
    }
    for (std::int32_t node = size - 1; node != -1;
         node = m_nodes[static_cast<std::size_t>(node)].parent)
        PutClose(out, node, withBranchLengths, withInternalLabels);
    out.Reserve(1);
    out.Put(';');
    return out.Take();
}

std::size_t CTree::WrittenLength(bool withBranchLengths, bool withInternalLabels) const
{
    // Everything but quotes, which are rare: the bound labels, a separator a node ("(" or ","
    // before it; ")" after an inner node; ";"), and the texts that the flags select, whose
    // lengths are read from the texts only where they are long.
    std::size_t length = m_boundText.size() + m_nodes.size() + m_kinds.InnerCount() + 1;
    if (!withBranchLengths && !withInternalLabels)
        return length;
    const std::int32_t size = static_cast<std::int32_t>(m_nodes.size());
    for (std::int32_t i = 0; i < size; ++i)
    {
        const TextLengths lengths = m_lengths[static_cast<std::size_t>(i)];
        const bool inner = IsInner(i);
        if (lengths.label == PackedText::kLong || lengths.branchLength == PackedText::kLong)
        {
            const std::string_view label = LabelOf(i);
            const std::string_view branchLength = BranchLengthOf(i, label);
            length += (withInternalLabels && inner ? label.size() : 0) +
                      (withBranchLengths && !branchLength.empty() ? 1 + branchLength.size() : 0);
            continue;
        }
        length += (withInternalLabels && inner ? lengths.label : 0u) +
                  (withBranchLengths && lengths.branchLength != 0 ? 1u + lengths.branchLength : 0u);
    }
    return length;
}

void CTree::PutLength(TextCursor& out, std::int32_t node, bool withBranchLengths) const
{
    if (!withBranchLengths)
        return;
    const std::string_view branchLength = BranchLengthOf(node, LabelOf(node));
    if (branchLength.empty())
        return;
    out.Reserve(1 + branchLength.size());
    out.Put(':');
    out.Put(branchLength);
}

void CTree::PutClose(TextCursor& out, std::int32_t node, bool withBranchLengths,
                     bool withInternalLabels) const
{
    if (!IsInner(node))
        return;
    out.Reserve(1);
    out.Put(')');
    if (withInternalLabels)
        PutNewickLabel(out, LabelOf(node));
    PutLength(out, node, withBranchLengths);
}

} // namespace Plx
