#include "Plx/CTree.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "Plx/BranchLength.h"
#include "Plx/NewickLabel.h"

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

// What a first pass over a text finds, read the way the parser reads it; for a well-formed
// text the counts are exact, so they size the tables and refuse most malformed texts cheaply.
struct TextCounts
{
    std::size_t opens = 0;
    std::size_t closes = 0;
    std::size_t commas = 0;
    std::size_t wordBytes = 0; // at least the bytes that the labels and lengths hold
    bool closed = true;        // no comment or quoted label left open
};

// The first pass's view of a byte: the four it counts, and the three that need a closer look.
enum : std::uint8_t
{
    kScanWord,
    kScanOpen,
    kScanClose,
    kScanComma,
    kScanOther, // blanks and the other punctuation
    kScanStop,  // NUL, "[" and "'"
};

struct ScanClasses
{
    std::uint8_t of[256] = {};

    constexpr ScanClasses()
    {
        for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', ')', ']', ':', ';'})
            of[c] = kScanOther;
        of[static_cast<unsigned char>('(')] = kScanOpen;
        of[static_cast<unsigned char>(')')] = kScanClose;
        of[static_cast<unsigned char>(',')] = kScanComma;
        for (unsigned char c : {'\0', '[', '\''})
            of[c] = kScanStop;
    }
};

constexpr ScanClasses kScanClasses;

// What each class adds to the two sums of CountText: word bytes in the low half of the first and
// commas in its high half, "(" in the low half of the second and ")" in its high half. Texts are
// shorter than 2^31 bytes, so no half overflows.
struct ScanIncrement
{
    std::uint64_t wordsAndCommas;
    std::uint64_t opensAndCloses;
};

constexpr std::uint64_t kHigh = std::uint64_t{1} << 32;
constexpr ScanIncrement kScanIncrements[] = {{1, 0}, {0, 1}, {0, kHigh}, {kHigh, 0}, {0, 0}};

TextCounts CountText(const char* p)
{
    // Two sums in registers and no branch per byte: the bytes of a text change class too often
    // to predict, and four separate counters would not all stay in registers.
    std::uint64_t wordsAndCommas = 0;
    std::uint64_t opensAndCloses = 0;
    auto result = [&](bool closed)
    {
        return TextCounts{opensAndCloses & (kHigh - 1), opensAndCloses >> 32, wordsAndCommas >> 32,
                          wordsAndCommas & (kHigh - 1), closed};
    };
    for (;;)
    {
        const std::uint8_t scan = kScanClasses.of[static_cast<unsigned char>(*p)];
        if (scan != kScanStop)
        {
            wordsAndCommas += kScanIncrements[scan].wordsAndCommas;
            opensAndCloses += kScanIncrements[scan].opensAndCloses;
            ++p;
            continue;
        }
        if (*p == '\0')
            return result(true);
        const char* close = std::strchr(p + 1, *p == '[' ? ']' : '\'');
        if (!close)
            return result(false);
        // Both quotes count too: a doubled quote inside a label is read as two segments here
        // and copied as one byte by the parser.
        if (*p == '\'')
            wordsAndCommas += static_cast<std::uint64_t>(close - p + 1);
        p = close + 1;
    }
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
    if (boundLength > kMaxBoundLength || std::strlen(newick) > kMaxTextLength)
        return kFailed;

    // Everything is built aside and swapped in at the end, so a failure leaves the tree as it was.
    CTree built;
    if (!built.ParseNodes(newick, count))
        return kFailed;
    built.PlaceChildren();
    built.BindLabels(labels, count, boundLength);
    Swap(built);
    return kOk;
}

bool CTree::ParseNodes(const char* newick, std::int32_t count)
{
    // A tree of k leaves holds k - 1 commas and one "(" per inner node.
    const TextCounts counts = CountText(newick);
    if (!counts.closed || counts.opens != counts.closes ||
        counts.commas + 1 != static_cast<std::size_t>(count))
        return false;
    const std::size_t nodes = 1 + counts.commas + counts.opens;
    m_nodes.reserve(nodes);
    m_lengths.reserve(nodes);
    m_kinds.Reserve(nodes);
    // Labels and lengths take no more room than the first pass counted, with the lengths of long
    // ones: well below 2^32 bytes, for a text shorter than 2^31.
    m_text.resize(PackedText::Room(counts.wordBytes));
    char* const text = m_text.data();
    char* out = text;

    // The innermost "(" not yet closed; its parent link leads out, so no stack is needed.
    std::int32_t open = -1;
    std::int32_t leaves = 0;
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
        m_kinds.Add(*p == '(');
        if (*p == '(')
        {
            ++p;
            open = index;
            continue;
        }
        if (leaves == count)
            return false;
        ++leaves;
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
    if (leaves != count)
        return false;
    m_text.resize(static_cast<std::size_t>(out - text));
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
    const char* start = p;
    while (IsWordByte(*p))
        ++p;
    if (!IsBranchLength(std::string_view(start, static_cast<std::size_t>(p - start))))
        return false;
    out = PackedText::End(out, std::copy(start, p, out), lengths.branchLength);
    return SkipFiller(p);
}

void CTree::PlaceChildren()
{
    // Children by parent, in text order: count them, take the running sums as cursors, place each
    // child at its parent's cursor, then shift the cursors back to starts. A parent is known by
    // its number among the inner nodes.
    const std::size_t size = m_nodes.size();
    const std::size_t inner = m_kinds.InnerCount();
    m_childStart.assign(inner + 1, 0);
    m_childList.resize(size - 1);
    std::vector<std::int32_t>& start = m_childStart;
    auto parentOf = [this](std::size_t node)
    { return m_kinds.InnerBefore(static_cast<std::size_t>(m_nodes[node].parent)); };
    for (std::size_t i = 1; i < size; ++i)
        ++start[parentOf(i) + 1];
    for (std::size_t k = 1; k <= inner; ++k)
        start[k] += start[k - 1];
    for (std::size_t i = 1; i < size; ++i)
        m_childList[static_cast<std::size_t>(start[parentOf(i)]++)] = static_cast<std::int32_t>(i);
    for (std::size_t k = inner; k > 0; --k)
        start[k] = start[k - 1];
    start[0] = 0;
}

void CTree::BindLabels(char** labels, std::int32_t count, std::size_t length)
{
    m_boundText.reserve(length);
    m_boundStart.reserve(static_cast<std::size_t>(count) + 1);
    m_boundStart.push_back(0);
    for (std::int32_t i = 0; i < count; ++i)
    {
        m_boundText.append(labels[i]);
        m_boundStart.push_back(static_cast<std::uint32_t>(m_boundText.size()));
    }
}

std::string CTree::WriteNewickTreeBlock(bool withBranchLengths, bool withInternalLabels) const
{
    std::string out;
    if (m_nodes.empty())
        return out;
    out.reserve(WrittenLength(withBranchLengths, withInternalLabels));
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
                AppendClose(out, node, withBranchLengths, withInternalLabels);
            if (record.parent != i - 1)
                out += ',';
        }
        if (IsInner(i))
        {
            out += '(';
            continue;
        }
        AppendNewickLabel(out, GetBoundLabel(leaf++));
        AppendLength(out, i, withBranchLengths);
    }
    for (std::int32_t node = size - 1; node != -1;
         node = m_nodes[static_cast<std::size_t>(node)].parent)
        AppendClose(out, node, withBranchLengths, withInternalLabels);
    out += ';';
    return out;
}

std::size_t CTree::WrittenLength(bool withBranchLengths, bool withInternalLabels) const
{
    // Room for everything but quotes, which are rare.
    std::size_t length = 1;
    const std::int32_t size = static_cast<std::int32_t>(m_nodes.size());
    std::size_t leaf = 0;
    for (std::int32_t i = 0; i < size; ++i)
    {
        const std::string_view label = LabelOf(i);
        const std::string_view branchLength = BranchLengthOf(i, label);
        if (withBranchLengths && !branchLength.empty())
            length += 1 + branchLength.size();
        if (IsInner(i))
            length += 2 + (withInternalLabels ? label.size() : 0);
        else
            length += 1 + GetBoundLabel(leaf++).size();
    }
    return length;
}

void CTree::AppendLength(std::string& out, std::int32_t node, bool withBranchLengths) const
{
    if (!withBranchLengths)
        return;
    const std::string_view branchLength = BranchLengthOf(node, LabelOf(node));
    if (branchLength.empty())
        return;
    out += ':';
    out.append(branchLength);
}

void CTree::AppendClose(std::string& out, std::int32_t node, bool withBranchLengths,
                        bool withInternalLabels) const
{
    if (!IsInner(node))
        return;
    out += ')';
    if (withInternalLabels)
        AppendNewickLabel(out, LabelOf(node));
    AppendLength(out, node, withBranchLengths);
}

} // namespace Plx
