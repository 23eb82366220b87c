#include "ImportExport/KivImportExport/NexusTreeReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/KivMessages.h"

namespace KivImportExport
{

namespace
{

// The input is taken with std::istream::read, in chunks of this size: read turns an exception
// of a failing stream buffer into a bad stream state, which the reader reports, and a call per
// character would cost more than the scanning itself.
constexpr std::size_t kChunkSize = 64 * 1024;

// The blanks that Trim removes; vertical tab and form feed stay.
constexpr std::string_view kTrimmed = " \t\n\r";

// The white space that separates words and may follow END.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `line`, with a to z upper-cased, holds `keyword` (upper case). Searches the line as
// it is, so that a long line is not copied only to be tested.
bool HoldsFolded(std::string_view line, std::string_view keyword)
{
    if (line.size() < keyword.size())
        return false;
    const std::size_t last = line.size() - keyword.size();
    for (std::size_t i = 0; i <= last; ++i)
    {
        std::size_t k = 0;
        while (k < keyword.size() && ToUpperAscii(line[i + k]) == keyword[k])
            ++k;
        if (k == keyword.size())
            return true;
    }
    return false;
}

bool Holds(std::string_view line, std::string_view keyword)
{
    return line.find(keyword) != std::string_view::npos;
}

// The trimmed part of `line`, as a view into it (at its end when the line is all blanks).
std::string_view Trim(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos)
        return line.substr(line.size());
    return line.substr(first, line.find_last_not_of(kTrimmed) - first + 1);
}

// Only the first "END" counts, and what stands before it does not: BACKEND; ends a block,
// FRIENDS END; does not.
bool IsEndLine(std::string_view line)
{
    const std::size_t at = line.find("END");
    if (at == std::string_view::npos)
        return false;
    const std::size_t after = at + 3;
    if (after == line.size())
        return true;
    const char next = line[after];
    return IsSpace(next) || next == ';' || line.compare(after, 5, "BLOCK") == 0;
}

void CleanLeafName(std::string& name)
{
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return c == ',' || c == ';' || c == '\''; }),
               name.end());
}

std::size_t SkipSpace(std::string_view line, std::size_t at)
{
    while (at < line.size() && IsSpace(line[at]))
        ++at;
    return at;
}

std::size_t SkipWord(std::string_view line, std::size_t at)
{
    while (at < line.size() && !IsSpace(line[at]))
        ++at;
    return at;
}

// A name after an opening quote: it runs to the closing quote, blanks included, and a doubled
// quote stands for one; without a closing quote it runs to the end of the line.
std::string QuotedName(std::string_view line, std::size_t at)
{
    std::string name;
    for (;;)
    {
        const std::size_t quote = line.find('\'', at);
        if (quote == std::string_view::npos)
        {
            name.append(line.substr(at));
            return name;
        }
        name.append(line.substr(at, quote - at));
        if (quote + 1 >= line.size() || line[quote + 1] != '\'')
            return name;
        name += '\'';
        at = quote + 2;
    }
}

// The first of `a`, `b` and `c` in [next, end), or `end`. Tests eight bytes at a time, since
// a TREE statement may be one line of many megabytes.
const char* FindAny(const char* next, const char* end, char a, char b, char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t fillA = kOnes * static_cast<unsigned char>(a);
    const std::uint64_t fillB = kOnes * static_cast<unsigned char>(b);
    const std::uint64_t fillC = kOnes * static_cast<unsigned char>(c);
    for (;;)
    {
        while (end - next >= 8)
        {
            std::uint64_t word;
            std::memcpy(&word, next, sizeof word);
            const std::uint64_t xa = word ^ fillA;
            const std::uint64_t xb = word ^ fillB;
            const std::uint64_t xc = word ^ fillC;
            // A byte of x is zero exactly where the word holds the character.
            if ((((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb) | ((xc - kOnes) & ~xc)) & kHighs)
                break;
            next += 8;
        }
        const char* const stop = end - next >= 8 ? next + 8 : end;
        for (; next != stop; ++next)
        {
            if (*next == a || *next == b || *next == c)
                return next;
        }
        if (next == end)
            return end;
    }
}

} // namespace

NexusTreeReader::NexusTreeReader(std::istream& in) : m_input(in) {}

NexusTreeReader::~NexusTreeReader() = default;

void NexusTreeReader::Visit(Plx::KivData& record)
{
    std::string line;
    for (;;)
    {
        line.clear();
        if (!ReadLine(line))
            break;
        if (!HoldsFolded(line, "BEGIN"))
            continue;
        if (HoldsFolded(line, "BEGIN TREES"))
            ReadTreesBlock();
        else
            SkipBlock(line);
    }

    if (m_collectedText.empty() && !m_collectedBeforeTree)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoTreesBlock), 0);
    if (m_collectedTable.empty())
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoTranslateEntries), 0);
    // The tree runs from the first "(" to the first ";" after the last ")".
    const std::size_t open = m_collectedText.find('(');
    if (open == std::string::npos)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoNewickTree), 0);
    const std::size_t close = m_collectedText.rfind(')');
    if (close == std::string::npos || close < open)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoNewickTree), 0);
    const std::size_t end = m_collectedText.find(';', close);
    if (end == std::string::npos)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoNewickTree), 0);

    std::string newick = std::move(m_collectedText);
    newick.erase(end + 1);
    newick.erase(0, open);
    // The reader serves one visit, so the record can take its text and table over.
    record.SetNewick(std::move(newick));
    record.SetTranslateTable(std::move(m_collectedTable));
}

bool NexusTreeReader::Refill()
{
    if (m_buffer.empty())
        m_buffer.resize(kChunkSize);
    m_input.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    const std::streamsize count = m_input.gcount();
    // A failing stream buffer leaves the stream bad; that is a read error, not the end.
    if (m_input.bad())
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kReadFailed), 0);
    m_next = m_buffer.data();
    m_end = m_next + count;
    return count > 0;
}

// Square-bracket comments vanish and do not nest; a comment that holds a line break ends the
// line at its "]". CR LF is one line break, LF CR two.
bool NexusTreeReader::ReadLine(std::string& text)
{
    const std::size_t start = text.size();
    bool inComment = false;
    bool breakInComment = false;
    for (;;)
    {
        // A last line without a line break still counts, unless its comment is still open.
        if (m_next == m_end && !Refill())
            return !inComment && text.size() > start;
        if (inComment)
        {
            m_next = FindAny(m_next, m_end, ']', '\r', '\n');
        }
        else
        {
            const char* const run = FindAny(m_next, m_end, '[', '\r', '\n');
            text.append(m_next, run);
            m_next = run;
        }
        if (m_next == m_end)
            continue;

        const char c = *m_next++;
        if (c == '[')
        {
            inComment = true;
            breakInComment = false;
        }
        else if (c == ']')
        {
            inComment = false;
            if (breakInComment)
                return true;
        }
        else
        {
            if (c == '\r' && (m_next != m_end || Refill()) && *m_next == '\n')
                ++m_next;
            if (!inComment)
                return true;
            breakInComment = true;
        }
    }
}

// The END test takes the line as read: not upper-cased, and BEGIN lines start nothing here.
bool NexusTreeReader::SkipBlock(std::string& line)
{
    for (;;)
    {
        line.clear();
        if (!ReadLine(line))
            return false;
        if (IsEndLine(line))
            return true;
    }
}

// Keywords are matched case-sensitively anywhere in a line, as stored files may expect. Lines
// are collected from the first one without TRANSLATE on, and every collected line without
// TRANSLATE, TREE or END is read as an entry, so a TREE statement's continuation line is one.
void NexusTreeReader::ReadTreesBlock()
{
    bool collecting = false;
    for (;;)
    {
        // Each line is read onto the end of the collected text and cut back to its trimmed part,
        // or taken off again when it is not collected, so a long TREE statement is copied once.
        const std::size_t start = m_collectedText.size();
        if (!ReadLine(m_collectedText))
            throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kTreesBlockNotClosed),
                                     0);
        const std::string_view line = std::string_view(m_collectedText).substr(start);
        if (!Holds(line, "TRANSLATE"))
            collecting = true;
        const std::string_view trimmed = Trim(line);
        const bool endLine = IsEndLine(trimmed);
        if (collecting)
        {
            const std::size_t leading = static_cast<std::size_t>(trimmed.data() - line.data());
            m_collectedText.resize(start + leading + trimmed.size());
            m_collectedText.erase(start, leading);
            const std::string_view kept = std::string_view(m_collectedText).substr(start);
            if (!Holds(kept, "TRANSLATE") && !Holds(kept, "TREE") && !Holds(kept, "END"))
                AddEntry(kept);
            // The table's lines are not kept: the tree's cut starts at the first "(".
            if (!m_treeStarted)
            {
                m_collectedBeforeTree = m_collectedBeforeTree || !kept.empty();
                m_treeStarted = kept.find('(') != std::string_view::npos;
                if (!m_treeStarted)
                    m_collectedText.resize(start);
            }
        }
        else
        {
            m_collectedText.resize(start);
        }
        if (endLine)
            return;
    }
}

// The first word is the label, the second the leaf name; the rest of the line is ignored. Blank
// lines and the lone ";" that closes TRANSLATE hold no pair.
void NexusTreeReader::AddEntry(std::string_view line)
{
    if (line.find_first_not_of(";,") == std::string_view::npos)
        return;
    const std::size_t labelStart = SkipSpace(line, 0);
    const std::size_t labelEnd = SkipWord(line, labelStart);
    const std::size_t nameStart = SkipSpace(line, labelEnd);
    std::string name;
    if (nameStart < line.size() && line[nameStart] == '\'')
        name = QuotedName(line, nameStart + 1);
    else
        name = std::string(line.substr(nameStart, SkipWord(line, nameStart) - nameStart));
    CleanLeafName(name);
    // Files list their labels in the table's order as a rule, so the end is the usual place of
    // a new label and the hint makes the insert constant-time; elsewhere it costs a search.
    m_collectedTable.insert_or_assign(m_collectedTable.end(),
                                      std::string(line.substr(labelStart, labelEnd - labelStart)),
                                      std::move(name));
}

} // namespace KivImportExport
