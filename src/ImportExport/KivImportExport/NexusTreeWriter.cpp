#include "ImportExport/KivImportExport/NexusTreeWriter.h"

#include <cstddef>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/NexusLineRules.h"

namespace KivImportExport
{

namespace
{

constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

} // namespace

NexusTreeWriter::NexusTreeWriter(std::ostream& out) : m_output(out) {}

NexusTreeWriter::~NexusTreeWriter() = default;

// The stream's state is left to the caller: a failed write does not stop the later ones.
void NexusTreeWriter::Visit(Plx::KivData& record)
{
    const std::string& newick = record.GetNewick();
    const Plx::KivData::TranslateTable& table = record.GetTranslateTable();
    if (newick.empty())
        throw Bedrock::Exception("NexusTreeWriter", __LINE__, KivString(kNoNewickText), 0);
    if (table.empty())
        throw Bedrock::Exception("NexusTreeWriter", __LINE__, KivString(kNoLeafNames), 0);

    // The table goes out in pieces of kChunkSize: a stream insertion per label and name costs
    // more than their bytes, and a table may hold a million entries.
    std::string text = "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n";
    bool first = true;
    for (const auto& [label, name] : table)
    {
        if (!first)
            text += ",\n";
        first = false;
        text += "\t\t";
        text += label;
        text += ' ';
        FormatLeafName(name, text);
        if (text.size() >= kChunkSize)
        {
            m_output.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    // The semicolon closes TRANSLATE on the line of the last entry.
    text += ";\n\tTREE tree = ";
    m_output.write(text.data(), static_cast<std::streamsize>(text.size()));
    m_output.write(newick.data(), static_cast<std::streamsize>(newick.size()));
    m_output.write("\nEND;\n", 6);
}

void NexusTreeWriter::FormatLeafName(const std::string& name, std::string& text) const
{
    Plx::AppendWrittenLeafName(text, name);
}

} // namespace KivImportExport
