#include "Tools/KivHost/ExportedRecord.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include "Bedrock/ShownText.h"
#include "Bedrock/Text.h"
#include "Plx/NexusLineRules.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/PluginForm.h"
#include "Tools/KivHost/SideTask.h"
#include "Tools/KivHost/TerminalText.h"

namespace KivHost
{

namespace
{

// A text as a message shows it: on one line, and cut short, as there may be two in one line.
std::string Shown(std::string_view text)
{
    return Bedrock::ShownText(text, Bedrock::kReportText.CutAfter(60));
}

// The size of the blocks of the checked text, a few hundred entries each.
constexpr std::size_t kBlockSize = std::size_t{1} << 16;

std::uint32_t CheckedSize(std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw HostError("kivhost: a label or leaf name of 4 GiB or more cannot be checked");
    return static_cast<std::uint32_t>(size);
}

} // namespace

ExportedRecord::ExportedRecord(const Plx::KivData::TranslateTable& table, std::string newick)
    : m_newick(std::move(newick))
{
    // One walk along the table, whose nodes lie wherever the reader made them: the text goes into
    // blocks that are filled in turn, so nothing is sized ahead or copied as it grows.
    m_entries.reserve(table.size());
    for (const auto& [label, name] : table)
    {
        const std::size_t nameSize = Plx::WrittenLeafNameSize(name);
        const std::size_t size = label.size() + nameSize;
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size)
        {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(size, kBlockSize));
            m_blockStarts.push_back(m_entries.size());
        }
        m_blocks.back() += label;
        Plx::AppendWrittenLeafName(m_blocks.back(), name);
        m_entries.push_back({CheckedSize(label.size()), CheckedSize(nameSize)});
    }
}

ExportedRecord::EntryText ExportedRecord::TextOf(std::size_t index, TextPlace& place) const
{
    const Entry& entry = m_entries[index];
    const std::size_t size = std::size_t{entry.labelSize} + entry.nameSize;
    // An entry lies whole in one block: one that did not fit in the rest of a block starts the
    // next.
    if (place.offset + size > m_blocks[place.block].size())
    {
        ++place.block;
        place.offset = 0;
    }
    const std::string_view block = m_blocks[place.block];
    EntryText text;
    text.label = block.substr(place.offset, entry.labelSize);
    text.written = block.substr(place.offset + entry.labelSize, entry.nameSize);
    text.name = text.written;
    if (!text.name.empty() && text.name.front() == '\'')
        text.name = text.name.substr(1, text.name.size() - 2);
    text.last = index + 1 == m_entries.size();
    place.offset += size;
    return text;
}

std::string ExportedRecord::FirstDifference(const Plx::KivData& readBack) const
{
    const Plx::KivData::TranslateTable& table = readBack.GetTranslateTable();
    const std::size_t count = m_entries.size();
    // A large table is compared in parts at once, each from the start of a block. The entries
    // read back for a part start at the first label not below the part's first label, so that
    // an entry read back before that label is met by an earlier part, as one walk of the whole
    // would meet it; the earliest part's difference, if any, is the first. The Newick text,
    // which counts only where the tables are the same, is compared meanwhile.
    const std::size_t parts =
        std::min(PartsOfWalk(count), std::max<std::size_t>(m_blockStarts.size(), 1));
    const auto firstBlock = [&](std::size_t part) { return m_blockStarts.size() * part / parts; };
    std::vector<Table::const_iterator> firstRead(parts + 1, table.end());
    firstRead[0] = table.begin();
    for (std::size_t part = 1; part < parts; ++part)
    {
        TextPlace at{firstBlock(part), 0};
        firstRead[part] =
            table.lower_bound(std::string(TextOf(m_blockStarts[firstBlock(part)], at).label));
    }
    std::optional<SideTask<std::string>> newick;
    if (parts > 1)
        newick.emplace([&] { return NewickDifference(readBack.GetNewick()); });
    std::vector<std::string> differences(parts);
    RunParts(parts,
             [&](std::size_t part)
             {
                 const std::size_t first = part == 0 ? 0 : m_blockStarts[firstBlock(part)];
                 const std::size_t last =
                     part + 1 == parts ? count : m_blockStarts[firstBlock(part + 1)];
                 differences[part] = DifferenceIn(first, last, TextPlace{firstBlock(part), 0},
                                                  firstRead[part], firstRead[part + 1]);
             });
    for (std::string& difference : differences)
        if (!difference.empty())
            return std::move(difference);
    return newick ? newick->Get() : NewickDifference(readBack.GetNewick());
}

// The first difference of the entries [first, last), the first at `place`, from the entries read
// back in [read, readEnd).
std::string ExportedRecord::DifferenceIn(std::size_t first, std::size_t last, TextPlace place,
                                         Table::const_iterator read,
                                         Table::const_iterator readEnd) const
{
    for (std::size_t i = first; i < last; ++i)
    {
        const EntryText entry = TextOf(i, place);
        // Most entries read back as written: their label settles the order as well.
        if (read != readEnd && read->first == entry.label && read->second == entry.name)
        {
            ++read;
            continue;
        }
        if (read != readEnd && std::string_view(read->first) < entry.label)
            return AddedEntry(read->first, read->second);
        if (read == readEnd || read->first != entry.label)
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
    return read != readEnd ? AddedEntry(read->first, read->second) : std::string();
}

// An entry that was not written comes from a label that the reader takes otherwise (empty,
// holding a blank) or from the second half of a line that a line break split, a TREE
// statement's included.
std::string ExportedRecord::AddedEntry(std::string_view label, std::string_view name) const
{
    const std::string text = "label " + Shown(label) + " with leaf name '" + Shown(name) +
                             "' reads back, but was not written";
    std::string why;
    TextPlace place;
    for (std::size_t i = 0; i < m_entries.size() && why.empty(); ++i)
    {
        const EntryText entry = TextOf(i, place);
        if (entry.label.empty() ||
            std::find_if(entry.label.begin(), entry.label.end(), Plx::IsNexusSpace) !=
                entry.label.end() ||
            entry.written.find_first_of("\r\n") != std::string_view::npos)
            why = Cause(entry, false);
    }
    if (why.empty() && m_newick.find_first_of("\r\n") != std::string::npos)
        why = NewickCause();
    return why.empty() ? text : text + ": " + why;
}

// The Newick text read back against the one written, where the tables are the same.
std::string ExportedRecord::NewickDifference(const std::string& newick) const
{
    const std::string& written = m_newick;
    if (newick == written)
        return {};
    std::string why = NewickCause();
    if (!why.empty())
        return why;
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(written.begin(),
                      written.begin() +
                          static_cast<std::ptrdiff_t>(std::min(written.size(), newick.size())),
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
    TextPlace place;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        const EntryText entry = TextOf(i, place);
        std::string why = Cause(entry, fatalOnly);
        if (!why.empty())
            return why;
    }
    return {};
}

// The first rule of the plug-in's form that the entry's line "LABEL NAME," (";" for the last
// entry) triggers, told with the label or name that holds it. With `fatalOnly`, only what stops
// the file from being read: a comment, which may run to the end of the file, and an END that ends
// the block before the TREE statement; an earlier rule that applies hides them, as it changes
// the line first.
std::string ExportedRecord::Cause(const EntryText& entry, bool fatalOnly) const
{
    for (const FormRule& rule : kFormRules)
    {
        if (rule.reach != FormReach::kEntry && rule.reach != FormReach::kEntryFatal)
            continue;
        const unsigned holder = RuleHolder(rule, entry.label, entry.written, entry.last);
        if (holder == 0)
            continue;
        if (fatalOnly && rule.reach != FormReach::kEntryFatal)
            return {};
        return Holding(entry, holder, rule);
    }
    return {};
}

// Why the Newick text would read back otherwise: the reader cuts it out of the whole block, from
// the first "(" to the first ";" after the last ")", comments dropped.
std::string ExportedRecord::NewickCause() const
{
    TextPlace place;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        const EntryText entry = TextOf(i, place);
        for (const FormRule& rule : kFormRules)
        {
            if (rule.reach != FormReach::kNewick)
                continue;
            const unsigned holder = RuleHolder(rule, entry.label, entry.written, entry.last);
            if (holder != 0)
                return Holding(entry, holder, rule);
        }
    }
    const std::string& newick = m_newick;
    for (const FormRule& rule : kFormRules)
        if ((rule.places & kInNewick) != 0 &&
            newick.find_first_of(rule.bytes.data(), 0, rule.bytes.size()) != std::string::npos)
            return std::string("the Newick text holds ") + rule.what + ", " + rule.effect;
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

// `rule` told of the label or name of `entry` that holds its trigger.
std::string ExportedRecord::Holding(const EntryText& entry, unsigned holder, const FormRule& rule)
{
    if (rule.trigger == FormTrigger::kEmpty)
        return "the label of leaf name '" + Shown(entry.name) + "' is " + rule.what + ", " +
               rule.effect;
    const std::string who =
        holder == kInLabel ? "label '" + Shown(entry.label) + "'"
                           : "leaf name '" + Shown(entry.name) + "' of label " + Shown(entry.label);
    return who + " holds " + rule.what + ", " + rule.effect;
}

} // namespace KivHost
