#pragma once
// Reads the TREES block of a NEXUS text into a tree record.

#include <istream>
#include <string>
#include <string_view>

#include "Bedrock/Visitor.h"
#include "ImportExport/KivImportExport/LineLookAhead.h"
#include "Plx/KivData.h"

namespace KivImportExport
{

// Holds `in` by reference; `in` must outlive the reader. Serves one Visit: reads `in` to its
// end and fills the record, or throws Bedrock::Exception and leaves the record untouched.
class NexusTreeReader final : public Bedrock::VisitorBase, public Bedrock::Visitor<Plx::KivData>
{
public:
    explicit NexusTreeReader(std::istream& in);
    ~NexusTreeReader() override;

    void Visit(Plx::KivData& record) override;

private:
    // The next line (LineLookAhead::ReadLine) as `line`, valid up to the next read; false at the
    // end of input. Throws on a read error.
    bool ReadLine(std::string_view& line);
    // Reads up to the next line that ends a block, or to the end of the input.
    void SkipBlock();
    // Collects the lines after a BEGIN TREES line up to and including its END line.
    void ReadTreesBlock();
    // Takes a trimmed line of the TREES block into the table and the collected text.
    void Collect(std::string_view line, bool mayHoldEntry);
    // Reads a trimmed TREES line as one label and leaf name.
    void AddEntry(std::string_view line);
    // The tree's text from the collected text: from its first "(" to the first ";" after its
    // last ")".
    std::string CutNewick();

    LineLookAhead m_input;
    // The collected text from the first "(" on: nothing before it can be part of the tree, so
    // it is only noted whether any of it was collected.
    std::string m_collectedText;
    bool m_collectedBeforeTree = false;
    bool m_treeStarted = false;
    Plx::KivData::TranslateTable m_collectedTable;
    // Where the next label is looked for first: after the last one. Files list labels in
    // textual or numeric order, and either way the next label belongs there, or right after.
    Plx::KivData::TranslateTable::iterator m_hint;
};

} // namespace KivImportExport
