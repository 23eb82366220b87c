#include "ImportExport/KivImportExport/NexusTreeWriter.h"

#include <algorithm>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/KivMessages.h"

namespace KivImportExport
{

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

    m_output << "#NEXUS\n"
             << "BEGIN TREES;\n"
             << "\tTRANSLATE\n";
    bool first = true;
    for (const auto& [label, name] : table)
    {
        if (!first)
            m_output << ",\n";
        first = false;
        m_output << "\t\t" << label << " " << FormatLeafName(name);
    }
    // The semicolon closes TRANSLATE on the line of the last entry.
    m_output << ";\n\tTREE tree = " << newick << "\n";
    m_output << "END;\n";
}

// Quotes are dropped; a name with an underscore is quoted so that the underscore stays one,
// otherwise its blanks become underscores. Nothing else is escaped.
std::string NexusTreeWriter::FormatLeafName(const std::string& name) const
{
    std::string copy = name;
    copy.erase(std::remove(copy.begin(), copy.end(), '\''), copy.end());
    if (name.find('_') != std::string::npos)
        return "'" + copy + "'";
    if (name.find(' ') != std::string::npos)
        std::replace(copy.begin(), copy.end(), ' ', '_');
    return copy;
}

} // namespace KivImportExport
