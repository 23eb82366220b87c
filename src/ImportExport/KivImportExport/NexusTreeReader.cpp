#include "ImportExport/KivImportExport/NexusTreeReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The most that a stream's word on what is left may make room for at once; beyond it the
// collected text grows by doubling, so a stream that claims too much costs nothing.
constexpr std::streamsize kLargestHint = std::streamsize{1} << 30;

// The white space that separates words and may follow END.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The blanks that Trim removes: space, tab, line feed and carriage return; vertical tab and form
// feed stay. A line never holds a line break, so within one only space and tab count.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t';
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
    const char* first = line.data();
    const char* last = first + line.size();
    while (first != last && IsTrimmed(*first))
        ++first;
    while (last != first && IsTrimmed(last[-1]))
        --last;
    return std::string_view(first, static_cast<std::size_t>(last - first));
}

// Only the first "END" counts, and what stands before it does not: BACKEND; ends a block,
// FRIENDS END; does not. `at` is where the first "END" of `line` stands, or npos.
bool IsEndLine(std::string_view line, std::size_t at)
{
    if (at == std::string_view::npos)
        return false;
    const std::size_t after = at + 3;
    if (after == line.size())
        return true;
    const char next = line[after];
    return IsSpace(next) || next == ';' || line.compare(after, 5, "BLOCK") == 0;
}

bool IsEndLine(std::string_view line)
{
    return IsEndLine(line, line.find("END"));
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

// The characters that a leaf name loses: ",", ";" and "'".
bool IsDropped(char c)
{
    return c == ',' || c == ';' || c == '\'';
}

// Appends `text` to `name` without the characters that it loses.
void AppendCleanName(std::string& name, std::string_view text)
{
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* at = run; at != end; ++at)
    {
        if (IsDropped(*at))
        {
            name.append(run, at);
            run = at + 1;
        }
    }
    name.append(run, end);
}

// The first of `a`, `b` and `c` in [next, end), or `end`. Tests sixteen (or eight) bytes at a
// time, since a TREE statement may be one line of many megabytes.
const char* FindAny(const char* next, const char* end, char a, char b, char c)
{
#if defined(__SSE2__)
    const __m128i fillA = _mm_set1_epi8(a);
    const __m128i fillB = _mm_set1_epi8(b);
    const __m128i fillC = _mm_set1_epi8(c);
    while (end - next >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, fillA), _mm_cmpeq_epi8(bytes, fillB)),
                         _mm_cmpeq_epi8(bytes, fillC));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return next + __builtin_ctz(static_cast<unsigned>(mask));
        next += 16;
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t fillA = kOnes * static_cast<unsigned char>(a);
    const std::uint64_t fillB = kOnes * static_cast<unsigned char>(b);
    const std::uint64_t fillC = kOnes * static_cast<unsigned char>(c);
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
#endif
    for (; next != end; ++next)
    {
        if (*next == a || *next == b || *next == c)
            return next;
    }
    return end;
}

} // namespace

NexusTreeReader::NexusTreeReader(std::istream& in) : m_input(in), m_hint(m_collectedTable.end()) {}

NexusTreeReader::~NexusTreeReader() = default;

void NexusTreeReader::Visit(Plx::KivData& record)
{
    std::string spill;
    for (;;)
    {
        spill.clear();
        std::string_view line;
        if (!ReadLine(spill, line))
            break;
        if (!HoldsFolded(line, "BEGIN"))
            continue;
        if (HoldsFolded(line, "BEGIN TREES"))
            ReadTreesBlock();
        else
            SkipBlock(spill);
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
bool NexusTreeReader::ReadLine(std::string& spill, std::string_view& line)
{
    if (m_skipLineFeed)
    {
        if ((m_next != m_end || Refill()) && *m_next == '\n')
            ++m_next;
        m_skipLineFeed = false;
    }
    // Most lines lie whole in the look-ahead and hold no comment: they are taken where they are.
    const char* const stop = FindAny(m_next, m_end, '[', '\r', '\n');
    if (stop != m_end && *stop != '[')
    {
        line = std::string_view(m_next, static_cast<std::size_t>(stop - m_next));
        m_skipLineFeed = *stop == '\r';
        m_next = stop + 1;
        return true;
    }

    const std::size_t start = spill.size();
    bool inComment = false;
    bool breakInComment = false;
    for (;;)
    {
        if (m_next == m_end && !Refill())
        {
            line = std::string_view(spill).substr(start);
            return !inComment && spill.size() > start;
        }
        if (inComment)
        {
            m_next = FindAny(m_next, m_end, ']', '\r', '\n');
        }
        else
        {
            const char* const run = FindAny(m_next, m_end, '[', '\r', '\n');
            // Leading blanks are trimmed off anyway; gathered, they would have to be moved out.
            if (spill.size() == start)
            {
                while (m_next != run && IsTrimmed(*m_next))
                    ++m_next;
            }
            // A line longer than a chunk (a TREE statement of megabytes) is made room for once,
            // for the rest of the input as far as the stream buffer knows it, not doubled again
            // and again; the doubling stays as the floor, should that hint fall short.
            const std::size_t length = static_cast<std::size_t>(run - m_next);
            if (spill.size() - start > kChunkSize && spill.capacity() - spill.size() < length)
            {
                std::streambuf* const source = m_input.rdbuf();
                const std::streamsize left =
                    source ? std::min(source->in_avail(), kLargestHint) : 0;
                const std::size_t wanted =
                    spill.size() + static_cast<std::size_t>(m_end - m_next) +
                    static_cast<std::size_t>(std::max<std::streamsize>(left, 0));
                spill.reserve(std::max(spill.capacity() * 2, wanted));
            }
            spill.append(m_next, run);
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
                break;
        }
        else if (!inComment)
        {
            m_skipLineFeed = c == '\r';
            break;
        }
        else
        {
            // Inside a comment a line feed after a carriage return is one more break, dropped.
            breakInComment = true;
        }
    }
    line = std::string_view(spill).substr(start);
    return true;
}

// The END test takes the line as read: not upper-cased, and BEGIN lines start nothing here.
bool NexusTreeReader::SkipBlock(std::string& spill)
{
    for (;;)
    {
        spill.clear();
        std::string_view line;
        if (!ReadLine(spill, line))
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
        // A line that does not lie whole in the look-ahead is read onto the end of the collected
        // text and cut back to its trimmed part, or taken off again when it is not collected, so
        // a long TREE statement is copied once.
        const std::size_t start = m_collectedText.size();
        std::string_view line;
        if (!ReadLine(m_collectedText, line))
            throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kTreesBlockNotClosed),
                                     0);
        const bool gathered = m_collectedText.size() != start;
        const std::string_view trimmed = Trim(line);
        // Every keyword holds an "E", and most entries none, so one search settles them.
        const bool mayHoldKeyword = trimmed.find('E') != std::string_view::npos;
        if (!collecting)
            collecting = !mayHoldKeyword || !Holds(trimmed, "TRANSLATE");
        const std::size_t endAt = mayHoldKeyword ? trimmed.find("END") : std::string_view::npos;
        bool keep = false;
        if (collecting)
        {
            if (!mayHoldKeyword || (endAt == std::string_view::npos && !Holds(trimmed, "TREE") &&
                                    !Holds(trimmed, "TRANSLATE")))
                AddEntry(trimmed);
            // The table's lines are not kept: the tree's cut starts at the first "(".
            if (!m_treeStarted)
            {
                m_collectedBeforeTree = m_collectedBeforeTree || !trimmed.empty();
                m_treeStarted = trimmed.find('(') != std::string_view::npos;
            }
            keep = m_treeStarted;
        }
        const bool endLine = IsEndLine(trimmed, endAt);
        if (!gathered)
        {
            if (keep)
                m_collectedText.append(trimmed);
        }
        else
        {
            // A gathered line starts with no blank, so its trimmed part starts where it does.
            m_collectedText.resize(keep ? start + trimmed.size() : start);
        }
        if (endLine)
            return;
    }
}

// The first word is the label, the second the leaf name; the rest of the line is ignored. Blank
// lines and the lone ";" that closes TRANSLATE hold no pair. Label and name are made in place,
// in the table's node.
void NexusTreeReader::AddEntry(std::string_view line)
{
    if (line.find_first_not_of(";,") == std::string_view::npos)
        return;
    const std::size_t labelStart = SkipSpace(line, 0);
    const std::size_t labelEnd = SkipWord(line, labelStart);
    const std::size_t nameStart = SkipSpace(line, labelEnd);
    const std::size_t count = m_collectedTable.size();
    const bool quoted = nameStart < line.size() && line[nameStart] == '\'';
    // Most names are one word with nothing to drop but the "," after it, and are made whole in
    // the node.
    const std::string_view word =
        quoted ? std::string_view() : line.substr(nameStart, SkipWord(line, nameStart) - nameStart);
    const std::string_view kept =
        !word.empty() && word.back() == ',' ? word.substr(0, word.size() - 1) : word;
    const bool plain = !quoted && std::none_of(kept.begin(), kept.end(), IsDropped);
    const auto entry = m_collectedTable.emplace_hint(
        m_hint, std::piecewise_construct,
        std::forward_as_tuple(line.data() + labelStart, labelEnd - labelStart),
        std::forward_as_tuple(kept.data(), plain ? kept.size() : 0));
    std::string& name = entry->second;
    m_hint = std::next(entry);
    // A label seen before takes the later name; a new node holds a plain name already.
    if (plain)
    {
        if (m_collectedTable.size() == count)
            name.assign(kept);
        return;
    }
    name.clear();
    if (quoted)
    {
        // A quoted name runs to the closing quote, blanks included; a doubled quote stands for a
        // quote, which the name then loses. Without a closing quote it runs to the end of the line.
        std::size_t at = nameStart + 1;
        for (;;)
        {
            const std::size_t quote = line.find('\'', at);
            AppendCleanName(name,
                            line.substr(at, quote == std::string_view::npos ? std::string_view::npos
                                                                            : quote - at));
            if (quote == std::string_view::npos || quote + 1 >= line.size() ||
                line[quote + 1] != '\'')
                return;
            at = quote + 2;
        }
    }
    AppendCleanName(name, word);
}

} // namespace KivImportExport
