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

    // The table itself, writable, for a caller that hands it on to be filled from this record
    // (a tree document's StoreToModel): the copy is then an assignment to itself, which changes
    // nothing, so a table of a million entries is never held twice.
    TranslateTable& GetOwnTranslateTable() { return m_translateTable; }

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
