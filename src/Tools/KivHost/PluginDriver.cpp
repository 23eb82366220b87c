#include "Tools/KivHost/PluginDriver.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <sys/stat.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Bedrock/Text.h"
#include "Bedrock/URI.h"
#include "Plx/CTree.h"
#include "Stowage/FileStreams.h"
#include "Tools/KivHost/ExportedRecord.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/LeaveAtExit.h"
#include "Tools/KivHost/ProgressBar.h"
#include "Tools/KivHost/ReplacementFile.h"
#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/ReadError.h"

namespace KivHost
{

namespace
{

using KivImportExport::IKivDataObject;

// What the plug-in logged as an error is its report; an exception that it raised without one
// is reported by its own text. A `systemError` of the stream (a full disk) follows in brackets:
// the plug-in's text tells that the write failed, and the system's tells why.
[[noreturn]] void RaiseReport(const Bedrock::LogContext& log, const Bedrock::Exception& exception,
                              int systemError = 0)
{
    std::string report = Bedrock::NarrowUtf8(exception.GetMessageText());
    const auto& entries = log.GetEntries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        if (entry->level <= Bedrock::ILogContext::kError)
        {
            report = Bedrock::NarrowUtf8(entry->message);
            break;
        }
    }
    if (systemError != 0)
        report += std::string(" (") + std::strerror(systemError) + ")";
    throw HostError(report);
}

// The file at `path` for reading, named `file` in the plug-in's reports.
boost::shared_ptr<Stowage::FileInputStream> OpenForImport(const std::string& path,
                                                          const std::string& file)
{
    return boost::make_shared<Stowage::FileInputStream>(
        path, Bedrock::URI::FromFilePath(Bedrock::WidenUtf8(file)));
}

// Whether kivhost normalize reads `file` and keeps its first tree: its reader goes through the
// whole file, building only the first tree, at a few times the cost of reading the file. Only a
// regular file can be read again: a pipe is empty by now, and opening it again waits for a
// writer that never comes.
bool ReadsAsRealWorldNexus(const std::string& file)
{
    struct stat info;
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    try
    {
        // A bare leaf is read, but normalize refuses it.
        return !NexusReader::NexusFileReader(in).Read({}).nodes.front().IsLeaf();
    }
    catch (const NexusReader::ReadError&)
    {
        return false;
    }
}

} // namespace

PluginDriver::PluginDriver(Stowage::Format& format, PluginLibrary::DocumentFactory createDocument)
    : m_format(format), m_createDocument(createDocument)
{
}

PluginDriver::~PluginDriver() = default;

const Plx::KivData& PluginDriver::Import(const std::string& file)
{
    Release();
    m_file = file;
    try
    {
        const auto stream = OpenForImport(file, file);
        if (!stream->IsOpen())
            throw HostError("kivhost: cannot open " + file + ": " +
                            std::strerror(stream->GetError()));
        m_document = ImportFrom(stream, file, "Reading " + file);
    }
    catch (const HostError& e)
    {
        if (!ReadsAsRealWorldNexus(file))
            throw;
        throw HostError(std::string(e.what()) + " (kivhost normalize " + file + " OUT reads it)");
    }
    return GetRecord();
}

const Plx::KivData& PluginDriver::Adopt(const boost::shared_ptr<Plx::KivData>& record,
                                        const std::string& file)
{
    Release();
    if (!m_createDocument)
        throw HostError("kivhost: the plug-in has no KivDataObjectFactory::Create");
    m_document = m_createDocument();
    if (!m_document)
        throw HostError("kivhost: the plug-in made no tree document");
    m_file = file;
    m_document->SetData(record);
    return GetRecord();
}

const Plx::KivData& PluginDriver::GetRecord() const
{
    const auto& record = Document().GetData();
    if (!record)
        throw HostError("kivhost: " + m_file + ": the tree document holds no record");
    return *record;
}

KivImportExport::IKivDataObject& PluginDriver::Document() const
{
    if (!m_document)
        throw HostError("kivhost: no tree document was read");
    return *m_document;
}

boost::shared_ptr<IKivDataObject>
PluginDriver::ImportFrom(const boost::shared_ptr<Stowage::FileInputStream>& stream,
                         const std::string& file, const std::string& progressText)
{
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    boost::shared_ptr<Stowage::IDataObject> document;
    {
        ProgressBar progress(progressText);
        try
        {
            document = m_format.CreateImporter(stream, 0, nullptr)->Import({}, log, progress, 0);
        }
        catch (const Bedrock::Exception& e)
        {
            RaiseReport(log, e);
        }
    }
    auto tree = boost::dynamic_pointer_cast<IKivDataObject>(document);
    if (!tree || !tree->GetData())
        throw HostError("kivhost: " + file + ": the plug-in gave no tree document");
    return tree;
}

void PluginDriver::Export(const std::string& file, ReadBack readBack)
{
    ReplacementFile target(file);
    // The stream names the file that the user asked for, so the plug-in's reports name it too.
    auto stream = boost::make_shared<Stowage::FileOutputStream>(
        target.GetWritePath(), Bedrock::URI::FromFilePath(Bedrock::WidenUtf8(file)));
    if (!stream->IsOpen())
        throw HostError("kivhost: cannot write " + file + ": " + std::strerror(stream->GetError()));
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    bool written = false;
    try
    {
        written = m_format.CreateExporter(stream, 0, nullptr)
                      ->Export(boost::dynamic_pointer_cast<Stowage::IDataObject>(m_document), log,
                               progress, 0);
    }
    catch (const Bedrock::Exception& e)
    {
        RaiseReport(log, e, stream->GetError());
    }
    if (!written)
        throw HostError("kivhost: " + file + ": the plug-in wrote nothing");
    if (!stream->Close())
        throw HostError("kivhost: cannot write " + file + ": " + std::strerror(stream->GetError()));
    if (readBack == ReadBack::kVerify && target.GetWritePath() != file)
        Verify(target.GetWritePath(), file);
    target.Commit();
}

void PluginDriver::Verify(const std::string& path, const std::string& file)
{
    const std::string failed =
        "kivhost: " + file + ": not written, as it would not read back the same: ";
    const ExportedRecord written(Document().GetData());
    m_document->SetData({});
    {
        // A file that cannot be opened (an OUT of mode 0200) says nothing of what it holds.
        const auto stream = OpenForImport(path, file);
        if (!stream->IsOpen())
            throw HostError("kivhost: " + file +
                            ": cannot read it back: " + std::strerror(stream->GetError()));
        try
        {
            m_readBack = ImportFrom(stream, file, "Checking " + file);
        }
        catch (const HostError& e)
        {
            std::string why = written.WhyUnreadable();
            if (why.empty())
            {
                // The plug-in's report as it stands, or kivhost's own without its start.
                why = e.what();
                const std::string own = "kivhost: " + file + ": ";
                if (why.compare(0, own.size(), own) == 0)
                    why.erase(0, own.size());
            }
            throw HostError(failed + why);
        }
    }
    const std::string difference = written.FirstDifference(*m_readBack->GetData());
    if (!difference.empty())
        throw HostError(failed + difference);
}

const Plx::CTree& PluginDriver::StoreToModel()
{
    const auto& record = Document().GetData();
    if (!record)
        throw HostError("kivhost: " + m_file + ": the tree document holds no record");
    m_model = std::make_unique<Plx::KivDataModel>();
    m_model->SetTree(std::make_unique<Plx::CTree>());
    try
    {
        // Given the record's own table, the document's copy of the table into it changes
        // nothing.
        m_document->StoreToModel(*m_model, record->GetOwnTranslateTable());
    }
    catch (const Bedrock::Exception& e)
    {
        // The document raises without a log entry or a file name.
        throw HostError("kivhost: " + m_file + ": " + Bedrock::NarrowUtf8(e.GetMessageText()));
    }
    // A record of the table alone takes the old one's place, which goes with its Newick text.
    auto tableOnly = boost::make_shared<Plx::KivData>();
    tableOnly->SetTranslateTable(std::move(record->GetOwnTranslateTable()));
    m_document->SetData(tableOnly);
    return *m_model->GetTree();
}

void PluginDriver::LoadFromModel(const std::vector<std::string>& leafNames)
{
    if (!m_model)
        throw HostError("kivhost: " + m_file + ": no tree model was set up");
    Document().SetData({});
    m_document->LoadFromModel(*m_model, leafNames);
    m_model.reset();
}

void PluginDriver::Release()
{
    m_readBack.reset();
    m_model.reset();
    m_document.reset();
}

void PluginDriver::LeaveForExit()
{
    if (m_readBack)
        LeaveAtExit(std::move(m_readBack));
    if (m_model)
        LeaveAtExit(std::move(m_model));
    if (m_document)
        LeaveAtExit(std::move(m_document));
}

} // namespace KivHost
