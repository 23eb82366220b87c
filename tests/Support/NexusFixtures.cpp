/*
 * Builds NEXUS texts with one TREES block and reads texts into records; the text forms wrap their
 * argument in a memory stream and end in the stream overload of ReadNexus.
 */
#include "Support/NexusFixtures.h"

#include <istream>

#include <boost/make_shared.hpp>

#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Ferry/InputStreamBuffer.h"
#include "ImportExport/KivImportExport/NexusTreeReader.h"

namespace KivTest
{

std::string TreesBlock(const std::vector<std::string>& lines, const std::string& newick)
{
    std::string text = "#NEXUS\nBEGIN TREES;\n  TRANSLATE\n";
    // The lines go in as given, so the caller supplies the punctuation: "1 A," and "2 B;" with
    // "(1,2);" close both the table and the tree.
    for (const std::string& line : lines)
        text += "    " + line + "\n";
    text += "  TREE tree = " + newick + "\nEND;\n";
    return text;
}

boost::shared_ptr<Plx::KivData> ReadNexus(const boost::shared_ptr<Stowage::InputStream>& stream)
{
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    // Declared before the std::istream and the reader that draw on it, so it outlives both.
    Ferry::InputStreamBuffer buffer(stream, log, progress, 0, 4096);
    std::istream in(&buffer);
    auto record = boost::make_shared<Plx::KivData>();
    KivImportExport::NexusTreeReader reader(in);
    record->Accept(reader);
    return record;
}

boost::shared_ptr<Plx::KivData> ReadNexus(const std::string& text)
{
    return ReadNexus(boost::make_shared<Stowage::MemoryInputStream>(text));
}

boost::shared_ptr<Plx::KivData> ReadNexusFailingAfter(const std::string& text, std::size_t count)
{
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(text);
    stream->FailReadAfter(count);
    return ReadNexus(stream);
}

} // namespace KivTest
