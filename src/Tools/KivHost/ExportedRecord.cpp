#include "Tools/KivHost/ExportedRecord.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Bedrock/Text.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/TerminalText.h"

namespace KivHost
{

namespace
{

constexpr std::size_t kShownBytes = 60;

// A text as a message shows it: on one line, and cut short, never inside a UTF-8 sequence.
std::string Shown(std::string_view text)
{
    const std::string_view head = Bedrock::Utf8Head(text, kShownBytes);
    return EscapeControls(head) + (head.size() < text.size() ? "…" : "");
}

// The reader's white space: what separates a label from its name, and may follow END.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string BlankName(char c)
{
    switch (c)
    {
    case '\t':
        return "tab";
    case '\v':
        return "vertical tab";
    case '\f':
        return "form feed";
    default:
        return "blank";
    }
}

// The reader's test for the line that ends a block: its first END, followed by nothing, white
// space, ";" or BLOCK.
bool IsEndLine(std::string_view line)
{
    const std::size_t at = line.find("END");
    if (at == std::string_view::npos)
        return false;
    const std::size_t after = at + 3;
    return after == line.size() || IsSpace(line[after]) || line[after] == ';' ||
           line.compare(after, 5, "BLOCK") == 0;
}

// The writer's form of a leaf name on its TRANSLATE line, appended to `out`.
void AppendWritten(std::string& out, const std::string& name)
{
    const bool quoted = name.find('_') != std::string::npos;
    if (quoted)
        out += '\'';
    for (const char c : name)
        if (c != '\'')
            out += !quoted && c == ' ' ? '_' : c;
    if (quoted)
        out += '\'';
}

std::size_t WrittenSize(const std::string& name)
{
    const std::size_t quotes = static_cast<std::size_t>(std::count(name.begin(), name.end(), '\''));
    return name.size() - quotes + (name.find('_') != std::string::npos ? 2 : 0);
}

std::uint32_t CheckedSize(std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw HostError("kivhost: a label or leaf name of 4 GiB or more cannot be checked");
    return static_cast<std::uint32_t>(size);
}

} // namespace

ExportedRecord::ExportedRecord(boost::shared_ptr<Plx::KivData> record)
{
    const Plx::KivData::TranslateTable& table = record->GetTranslateTable();
    std::size_t bytes = 0;
    for (const auto& [label, name] : table)
        bytes += label.size() + WrittenSize(name);
    m_text.reserve(bytes);
    m_entries.reserve(table.size());
    for (const auto& [label, name] : table)
    {
        m_entries.push_back({CheckedSize(label.size()), CheckedSize(WrittenSize(name))});
        m_text += label;
        AppendWritten(m_text, name);
    }
    record->SetTranslateTable(Plx::KivData::TranslateTable());
    m_record = std::move(record);
}

ExportedRecord::EntryText ExportedRecord::TextOf(std::size_t index, std::size_t& offset) const
{
    const Entry& entry = m_entries[index];
    EntryText text;
    text.label = std::string_view(m_text).substr(offset, entry.labelSize);
    text.written = std::string_view(m_text).substr(offset + entry.labelSize, entry.nameSize);
    text.name = text.written;
    if (!text.name.empty() && text.name.front() == '\'')
        text.name = text.name.substr(1, text.name.size() - 2);
    text.last = index + 1 == m_entries.size();
    offset += entry.labelSize + entry.nameSize;
    return text;
}

std::string ExportedRecord::FirstDifference(const Plx::KivData& readBack) const
{
    const Plx::KivData::TranslateTable& table = readBack.GetTranslateTable();
    auto read = table.begin();
    // An entry that was not written comes from a label that the reader takes otherwise (empty,
    // holding a blank) or from the second half of a line that a line break split, a TREE
    // statement's included.
    const auto appears = [&]()
    {
        std::string text = "label " + Shown(read->first) + " with leaf name '" +
                           Shown(read->second) + "' reads back, but was not written";
        std::string why;
        std::size_t offset = 0;
        for (std::size_t i = 0; i < m_entries.size() && why.empty(); ++i)
        {
            const EntryText entry = TextOf(i, offset);
            if (entry.label.empty() ||
                std::find_if(entry.label.begin(), entry.label.end(), IsSpace) !=
                    entry.label.end() ||
                entry.written.find_first_of("\r\n") != std::string_view::npos)
                why = Cause(entry, false);
        }
        if (why.empty() && m_record->GetNewick().find_first_of("\r\n") != std::string::npos)
            why = NewickCause();
        return why.empty() ? text : text + ": " + why;
    };

    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        const EntryText entry = TextOf(i, offset);
        if (read != table.end() && std::string_view(read->first) < entry.label)
            return appears();
        if (read == table.end() || read->first != entry.label)
        {
            const std::string why = Cause(entry, false);
            return !why.empty() ? why
                                : "the entry of label " + Shown(entry.label) + ", leaf name '" +
                                      Shown(entry.name) + "', is lost when read";
        }
        if (read->second != entry.name)
        {
            const std::string why = Cause(entry, false);
            return !why.empty()
                       ? why
                       : "leaf name '" + Shown(entry.name) + "' of label " + Shown(entry.label) +
                             " reads back as '" + Shown(read->second) + "'";
        }
        ++read;
    }
    if (read != table.end())
        return appears();

    const std::string& written = m_record->GetNewick();
    const std::string& newick = readBack.GetNewick();
    if (newick == written)
        return {};
    const std::string why = NewickCause();
    if (!why.empty())
        return why;
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(written.begin(), written.begin() + std::min(written.size(), newick.size()),
                      newick.begin())
            .first -
        written.begin());
    // Some 40 bytes around the first difference, in whole characters.
    const auto around = [at](std::string_view text)
    {
        return Shown(
            Bedrock::Utf8Tail(Bedrock::Utf8Head(text, std::max<std::size_t>(at + 20, 40)), 40));
    };
    return "the Newick text reads back as '" + around(newick) + "' where '" + around(written) +
           "' was written (byte " + std::to_string(at + 1) + ")";
}

std::string ExportedRecord::WhyUnreadable() const
{
    std::string why = FirstCause(true);
    if (why.empty())
        why = NewickCause();
    if (why.empty())
        why = FirstCause(false);
    return why;
}

std::string ExportedRecord::FirstCause(bool fatalOnly) const
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        const EntryText entry = TextOf(i, offset);
        std::string why = Cause(entry, fatalOnly);
        if (!why.empty())
            return why;
    }
    return {};
}

// The reader's rules in the order in which it applies them to the line "LABEL NAME," (";" for
// the last entry): comments and line breaks, then keywords, then the split at white space, then
// the characters that it deletes from a name. With `fatalOnly`, only what stops the file from
// being read: a comment, which may run to the end of the file, and an END that ends the block
// before the TREE statement.
std::string ExportedRecord::Cause(const EntryText& entry, bool fatalOnly) const
{
    const std::string name = "leaf name '" + Shown(entry.name) + "' of label " + Shown(entry.label);
    const std::string label = "label '" + Shown(entry.label) + "'";
    const auto holder = [&](std::string_view what)
    { return entry.label.find(what) != std::string_view::npos ? label : name; };
    const auto holds = [&](std::string_view what)
    {
        return entry.label.find(what) != std::string_view::npos ||
               entry.written.find(what) != std::string_view::npos;
    };

    if (holds("["))
        return holder("[") + " holds \"[\", which opens a comment when read";
    if (holds("\n") || holds("\r"))
        return fatalOnly ? std::string()
                         : holder(holds("\n") ? "\n" : "\r") +
                               " holds a line break, which ends its line when read";
    std::string line = std::string(entry.label) + ' ' + std::string(entry.written);
    line += entry.last ? ';' : ',';
    if (IsEndLine(line))
        return holder("END") + " holds END, which ends the TREES block when read";
    if (fatalOnly)
        return {};
    for (const char* keyword : {"TRANSLATE", "TREE", "END"})
        if (holds(keyword))
            return holder(keyword) + " holds " + keyword +
                   ", which keeps its line from being read as an entry";
    if (entry.label.empty())
        return "the label of leaf name '" + Shown(entry.name) +
               "' is empty, so the name is read as the label";
    const auto blank = std::find_if(entry.label.begin(), entry.label.end(), IsSpace);
    if (blank != entry.label.end())
        return label + " holds a " + BlankName(*blank) + ", where the label ends when read";
    // A quoted name runs to its closing quote, blanks and all.
    if (entry.written.empty() || entry.written.front() != '\'')
    {
        const auto nameBlank = std::find_if(entry.written.begin(), entry.written.end(), IsSpace);
        if (nameBlank != entry.written.end())
            return name + " holds a " + BlankName(*nameBlank) + ", where the name ends when read";
    }
    for (const char* dropped : {",", ";"})
        if (entry.name.find(dropped) != std::string_view::npos)
            return name + " holds \"" + dropped + "\", which is dropped when read";
    return {};
}

// Why the Newick text would read back otherwise: the reader cuts it out of the whole block, from
// the first "(" to the first ";" after the last ")", comments dropped.
std::string ExportedRecord::NewickCause() const
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        const EntryText entry = TextOf(i, offset);
        if (entry.label.find('(') != std::string_view::npos)
            return "label '" + Shown(entry.label) +
                   "' holds \"(\", where the Newick text starts when read";
        if (entry.written.find('(') != std::string_view::npos)
            return "leaf name '" + Shown(entry.name) + "' of label " + Shown(entry.label) +
                   " holds \"(\", where the Newick text starts when read";
    }
    const std::string& newick = m_record->GetNewick();
    if (newick.find('[') != std::string::npos)
        return "the Newick text holds \"[\", which opens a comment when read";
    if (newick.find_first_of("\r\n") != std::string::npos)
        return "the Newick text holds a line break, which ends its line when read";
    if (newick.empty() || newick.front() != '(')
        return "the Newick text does not start with \"(\", where it starts when read";
    const std::size_t close = newick.rfind(')');
    if (close == std::string::npos)
        return "the Newick text holds no \")\", which the reader needs";
    const std::size_t end = newick.find(';', close);
    if (end == std::string::npos || end + 1 != newick.size())
        return "the Newick text does not end at the first \";\" after its last \")\", where it "
               "ends when read";
    return {};
}

} // namespace KivHost
