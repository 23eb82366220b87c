#include "ImportExport/KivImportExport/NexusTreeReader.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <utility>

#include "Bedrock/Exception.h"
#include "Bedrock/Text.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/NexusLineRules.h"

namespace KivImportExport
{

namespace
{

// The blanks that Trim removes: space, tab, line feed and carriage return; vertical tab and form
// feed stay. A line never holds a line break, so within one only space and tab count.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t';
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
        while (k < keyword.size() && Bedrock::ToUpper(line[i + k]) == keyword[k])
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

std::size_t SkipSpace(std::string_view line, std::size_t at)
{
    while (at < line.size() && Plx::IsNexusSpace(line[at]))
        ++at;
    return at;
}

std::size_t SkipWord(std::string_view line, std::size_t at)
{
    while (at < line.size() && !Plx::IsNexusSpace(line[at]))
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

} // namespace

NexusTreeReader::NexusTreeReader(std::istream& in) : m_input(in), m_hint(m_collectedTable.end()) {}

NexusTreeReader::~NexusTreeReader() = default;

// Called for every line, so defined ahead of its callers to be inlined.
inline bool NexusTreeReader::ReadLine(std::string_view& line)
{
    const LineLookAhead::Result result = m_input.ReadLine(line);
    if (result == LineLookAhead::Result::kReadError)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kReadFailed), 0);
    return result == LineLookAhead::Result::kLine;
}

void NexusTreeReader::Visit(Plx::KivData& record)
{
    std::string_view line;
    while (ReadLine(line))
    {
        if (!HoldsFolded(line, "BEGIN"))
            continue;
        if (HoldsFolded(line, "BEGIN TREES"))
            ReadTreesBlock();
        else
            SkipBlock();
    }

    if (m_collectedText.empty() && !m_collectedBeforeTree)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoTreesBlock), 0);
    if (m_collectedTable.empty())
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoTranslateEntries), 0);
    // The reader serves one visit, so the record can take its text and table over.
    record.SetNewick(CutNewick());
    record.SetTranslateTable(std::move(m_collectedTable));
}

std::string NexusTreeReader::CutNewick()
{
    // The collected text starts at the first "(", if there is one.
    if (!m_treeStarted)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoNewickTree), 0);
    const std::size_t close = m_collectedText.rfind(')');
    if (close == std::string::npos)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoNewickTree), 0);
    const std::size_t end = m_collectedText.find(';', close);
    if (end == std::string::npos)
        throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kNoNewickTree), 0);
    std::string newick = std::move(m_collectedText);
    newick.erase(end + 1);
    return newick;
}

// The END test takes the line as read: not upper-cased, and BEGIN lines start nothing here.
void NexusTreeReader::SkipBlock()
{
    std::string_view line;
    while (ReadLine(line))
    {
        if (Plx::IsNexusEndLine(line))
            return;
    }
}

// The table's lines are not kept: the tree's cut starts at the first "(".
inline void NexusTreeReader::Collect(std::string_view line, bool mayHoldEntry)
{
    if (mayHoldEntry)
        AddEntry(line);
    if (m_treeStarted)
    {
        m_input.AppendTo(m_collectedText, line);
        return;
    }
    m_collectedBeforeTree = m_collectedBeforeTree || !line.empty();
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos)
        return;
    m_treeStarted = true;
    m_input.AppendTo(m_collectedText, line.substr(open));
}

// Keywords are matched case-sensitively anywhere in a line, as stored files may expect. Lines
// are collected from the first one without TRANSLATE on, and every collected line without
// TRANSLATE, TREE or END is read as an entry, so a TREE statement's continuation line is one.
void NexusTreeReader::ReadTreesBlock()
{
    bool collecting = false;
    for (;;)
    {
        std::string_view line;
        if (!ReadLine(line))
            throw Bedrock::Exception("NexusTreeReader", __LINE__, KivString(kTreesBlockNotClosed),
                                     0);
        const std::string_view trimmed = Trim(line);
        // Every keyword holds an "E", and most entries none, so one search settles them.
        const bool mayHoldKeyword = trimmed.find('E') != std::string_view::npos;
        if (!collecting)
            collecting = !mayHoldKeyword || !Holds(trimmed, "TRANSLATE");
        const std::size_t endAt = mayHoldKeyword ? trimmed.find("END") : std::string_view::npos;
        const bool endLine = Plx::IsNexusEndLine(trimmed, endAt);
        if (collecting)
            Collect(trimmed,
                    !mayHoldKeyword || (endAt == std::string_view::npos &&
                                        !Holds(trimmed, "TREE") && !Holds(trimmed, "TRANSLATE")));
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
    // Where the table is filled in its order, the hint is its end and every entry its last, whose
    // successor a step would reach only by climbing from the leaf to the root; the table knows
    // its last node.
    const bool last =
        m_hint == m_collectedTable.end() && entry == std::prev(m_collectedTable.end());
    m_hint = last ? m_collectedTable.end() : std::next(entry);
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
