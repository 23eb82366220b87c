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
    // Appends the next line to `text`, comments removed and without its line break; false at
    // the end of input. Text after the last line break is a line too, unless it ends inside a
    // comment. Throws on a read error.
    bool ReadLine(std::string& text);
    // Reads, into `line`, up to the next line that ends a block; false when the input ends first.
    bool SkipBlock(std::string& line);
    // Collects the lines after a BEGIN TREES line up to and including its END line.
    void ReadTreesBlock();
    // Reads a trimmed TREES line as one label and leaf name.
    void AddEntry(std::string_view line);
    // Refills the look-ahead from `m_input`; false at the end of input.
    bool Refill();

    std::istream& m_input;
    // The collected text from the first line that holds "(" on: nothing before that line can be
    // part of the tree, so it is only noted whether any of it was collected.
    std::string m_collectedText;
    bool m_collectedBeforeTree = false;
    bool m_treeStarted = false;
    Plx::KivData::TranslateTable m_collectedTable;
    // Bytes read from `m_input` but not yet taken: [m_next, m_end) of m_buffer.
    std::vector<char> m_buffer;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
};

} // namespace KivImportExport
