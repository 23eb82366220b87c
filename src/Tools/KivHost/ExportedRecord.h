#pragma once
// A record as the plug-in's writer wrote it, to tell whether the written file reads back the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Plx/KivData.h"

namespace KivHost
{

struct FormRule;

// The writer is exact to its rules, not to its reader: a leaf name holding END, a tab, "," or "("
// is written so that the reader takes the entry, the block or the Newick text otherwise. A record
// reads back the same when it gives the same labels in the same order, each leaf name as the
// writer changes it (quotes dropped; in a name without an underscore, spaces as underscores), and
// the same Newick text. Where it does not, the first difference is told with its cause where
// that is one of the rules of the plug-in's form (PluginForm.h).
class ExportedRecord final
{
public:
    // The record written, its table and its Newick text: the table goes into blocks of text of
    // their own, about a fifth of the table's size, so that once the caller lets the table go (it
    // is taken from the record, KivData::TakeTranslateTable), a record of a million leaves and
    // the one read back are never both held whole.
    ExportedRecord(const Plx::KivData::TranslateTable& table, std::string newick);

    // The Newick text written, where it was not known when the table was taken.
    void SetNewick(std::string newick) { m_newick = std::move(newick); }

    // The first difference of `readBack` from what was written, as a phrase without file name
    // ("leaf name 'WEEKEND' of label 2 holds END, which ends the TREES block when read"); empty
    // when it reads back the same.
    std::string FirstDifference(const Plx::KivData& readBack) const;

    // Why the written text cannot be read at all, where an entry or the Newick text explains it;
    // empty otherwise.
    std::string WhyUnreadable() const;

private:
    struct Entry
    {
        std::uint32_t labelSize;
        std::uint32_t nameSize; // of the name as written, with the writer's quotes
    };

    // An entry's label and its name as written, as views into m_blocks.
    struct EntryText
    {
        std::string_view label;
        std::string_view written;
        std::string_view name; // as it must read back: the written name without its quotes
        bool last;
    };

    // Where in m_blocks the next entry's text is looked for.
    struct TextPlace
    {
        std::size_t block = 0;
        std::size_t offset = 0;
    };

    // Entry `index`, whose text is at `place` or at the start of the next block; `place` moves on
    // past it. Entries are reached in order, from a TextPlace of their own.
    EntryText TextOf(std::size_t index, TextPlace& place) const;
    std::string Cause(const EntryText& entry, bool fatalOnly) const;
    static std::string Holding(const EntryText& entry, unsigned holder, const FormRule& rule);
    std::string NewickCause() const;
    std::string AddedEntry(std::string_view label, std::string_view name) const;
    using Table = Plx::KivData::TranslateTable;
    std::string DifferenceIn(std::size_t first, std::size_t last, TextPlace place,
                             Table::const_iterator read, Table::const_iterator readEnd) const;
    std::string NewickDifference(const std::string& newick) const;
    std::string FirstCause(bool fatalOnly) const;

    std::string m_newick;
    // Each entry's label and written name, back to back, in blocks that they fill in turn.
    std::vector<std::string> m_blocks;
    // The index of the first entry of each block.
    std::vector<std::size_t> m_blockStarts;
    std::vector<Entry> m_entries;
};

} // namespace KivHost
