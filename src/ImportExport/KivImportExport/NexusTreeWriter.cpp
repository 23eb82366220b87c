#include "ImportExport/KivImportExport/NexusTreeWriter.h"

#include <cstddef>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/NexusLineRules.h"
#include "Plx/TextCursor.h"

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
    // more than their bytes, and a table may hold a million entries. Each entry asks for its room
    // once, at most its label and name, two quotes and the five bytes around them.
    Plx::TextCursor text(kChunkSize + kChunkSize / 4);
    const std::string_view head = "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n";
    text.Reserve(head.size());
    text.Put(head);
    bool first = true;
    for (const auto& [label, name] : table)
    {
        text.Reserve(label.size() + name.size() + 7);
        if (!first)
            text.Put(",\n");
        first = false;
        text.Put("\t\t");
        text.Put(label);
        text.Put(' ');
        Plx::PutWrittenLeafName(name, [&text](std::string_view run) { text.Put(run); });
        if (text.Size() >= kChunkSize)
        {
            Write(text.View());
            text.Clear();
        }
    }
    // The semicolon closes TRANSLATE on the line of the last entry.
    const std::string_view tail = ";\n\tTREE tree = ";
    text.Reserve(tail.size());
    text.Put(tail);
    Write(text.View());
    Write(newick);
    Write("\nEND;\n");
}

void NexusTreeWriter::Write(std::string_view bytes)
{
    m_output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace KivImportExport
