#pragma once
// The tree record: a Newick text whose leaves are short labels, and the label-to-name table.

#include <map>
#include <string>
#include <utility>

#include "Bedrock/Visitor.h"
#include "Plx/PlxExport.h"

namespace Plx
{

class PLX_EXPORT KivData : public Bedrock::VisitableBase
{
public:
    // Ordered by the bytes of the labels, so "1", "10", "2" iterate in that order.
    using TranslateTable = std::map<std::string, std::string>;

    KivData() = default;
    ~KivData() override = default;

    const std::string& GetNewick() const { return m_newick; }

    void SetNewick(const std::string& text) { m_newick = text; }

    // Takes the text over instead of copying it: a tree's text may run to many megabytes.
    void SetNewick(std::string&& text) { m_newick = std::move(text); }

    const TranslateTable& GetTranslateTable() const { return m_translateTable; }

    // The table itself, writable, for the one caller that must pass a table to be filled from
    // this record: a tree document's StoreToModel copies the record's table into the table that
    // it is given, and given the record's own, changes nothing; any other table would hold a
    // million entries twice.
    TranslateTable& GetOwnTranslateTable() { return m_translateTable; }

    // Moves the table out, leaving the record's empty: for a caller that takes the names over
    // where the record itself goes.
    TranslateTable TakeTranslateTable() { return std::exchange(m_translateTable, {}); }

    // Moves the Newick text out, leaving the record's empty.
    std::string TakeNewick() { return std::exchange(m_newick, {}); }

    void SetTranslateTable(const TranslateTable& table)
    {
        if (&table != &m_translateTable)
            m_translateTable = table;
    }

    // Takes the table over instead of copying it.
    void SetTranslateTable(TranslateTable&& table)
    {
        if (&table != &m_translateTable)
            m_translateTable = std::move(table);
    }

    void Accept(Bedrock::VisitorBase& visitor) override { Bedrock::AcceptVisitor(*this, visitor); }

private:
    std::string m_newick;
    TranslateTable m_translateTable;
};

} // namespace Plx
