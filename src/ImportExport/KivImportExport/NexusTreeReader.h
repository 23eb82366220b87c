#pragma once
// Reads the TREES block of a NEXUS text into a tree record.

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "Bedrock/Visitor.h"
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
    // The next line, comments removed and without its line break, as `line`; false at the end
    // of input. Text after the last line break is a line too, unless it ends inside a comment.
    // A line that lies whole in the look-ahead without a comment is a view into it, valid up to
    // the next read; any other is gathered onto the end of `spill`, from its first character
    // that is not a space or tab, and `line` views that part of `spill`. Throws on a read error.
    bool ReadLine(std::string& spill, std::string_view& line);
    // Reads up to the next line that ends a block; false when the input ends first.
    bool SkipBlock(std::string& spill);
    // Collects the lines after a BEGIN TREES line up to and including its END line.
    void ReadTreesBlock();
    // Reads a trimmed TREES line as one label and leaf name.
    void AddEntry(std::string_view line);
    // Refills the look-ahead from `m_input`; false at the end of input.
    bool Refill();

    std::istream& m_input;
    // The collected text from the first "(" on: nothing before it can be part of the tree, so
    // it is only noted whether any of it was collected.
    std::string m_collectedText;
    bool m_collectedBeforeTree = false;
    bool m_treeStarted = false;
    Plx::KivData::TranslateTable m_collectedTable;
    // Where the next label is looked for first: after the last one. Files list labels in
    // textual or numeric order, and either way the next label belongs there, or right after.
    Plx::KivData::TranslateTable::iterator m_hint;
    // Bytes read from `m_input` but not yet taken: [m_next, m_end) of m_buffer.
    std::vector<char> m_buffer;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    // The last line ended with a carriage return: a line feed right after it belongs to it.
    bool m_skipLineFeed = false;
};

} // namespace KivImportExport
