#include "Tools/KivHost/PluginDriver.h"

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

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
#include "Tools/KivHost/SideTask.h"

namespace KivHost
{

namespace
{

using KivImportExport::IKivDataObject;

// What the plug-in logged as an error is its report; an exception that it raised without one
// is reported by its own text. A `systemError` of the stream (a full disk) follows in brackets:
// the plug-in's text tells that the write failed, and the system's tells why.
std::string ReportOf(const Bedrock::LogContext& log, const Bedrock::Exception& exception,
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
    return report;
}

// The file at `path` for reading, named `file` in the plug-in's reports.
boost::shared_ptr<Stowage::FileInputStream> OpenForImport(const std::string& path,
                                                          const std::string& file)
{
    return boost::make_shared<Stowage::FileInputStream>(
        path, Bedrock::URI::FromFilePath(Bedrock::WidenUtf8(file)));
}

} // namespace

PluginDriver::PluginDriver(Stowage::Format& format, PluginLibrary::DocumentFactory createDocument)
    : m_format(format), m_createDocument(createDocument)
{
}

PluginDriver::~PluginDriver() = default;

PluginDriver::Imported PluginDriver::TryImport(const std::string& file, const std::string& path)
{
    Release();
    m_file = file;
    const auto stream = OpenForImport(path, file);
    if (!stream->IsOpen())
        return {nullptr, "kivhost: cannot open " + file + ": " + std::strerror(stream->GetError())};
    Imported imported;
    m_document = TryImportFrom(stream, file, "Reading " + file, imported.report);
    if (m_document)
        imported.record = &GetRecord();
    return imported;
}

const Plx::KivData& PluginDriver::Import(const std::string& file)
{
    const Imported imported = TryImport(file);
    if (!imported)
        throw HostError(imported.report);
    return *imported.record;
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
PluginDriver::TryImportFrom(const boost::shared_ptr<Stowage::FileInputStream>& stream,
                            const std::string& file, const std::string& progressText,
                            std::string& report)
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
            report = ReportOf(log, e);
            return {};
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
    // The export runs on a thread of its own, while this one makes the check's copy of the table,
    // as both only read the record: two walks of a million entries at once. The copy's memory
    // comes from this thread, which may have room left by an earlier record; the export needs
    // little.
    const auto exportDocument = [&]
    {
        return m_format.CreateExporter(stream, 0, nullptr)
            ->Export(boost::dynamic_pointer_cast<Stowage::IDataObject>(m_document), log, progress,
                     0);
    };
    // With no thread to be had (a limit of processes), the export runs after the copy.
    SideTask exported(exportDocument);
    const bool verify = readBack == ReadBack::kVerify && target.GetWritePath() != file;
    const boost::shared_ptr<Plx::KivData> record =
        verify && m_document ? m_document->GetData() : nullptr;
    std::optional<ExportedRecord> expected;
    if (record)
        expected.emplace(record->GetTranslateTable(), std::string());
    bool written = false;
    try
    {
        written = exported.Get();
    }
    catch (const Bedrock::Exception& e)
    {
        throw HostError(ReportOf(log, e, stream->GetError()));
    }
    if (!written)
        throw HostError("kivhost: " + file + ": the plug-in wrote nothing");
    if (!stream->Close())
        throw HostError("kivhost: cannot write " + file + ": " + std::strerror(stream->GetError()));
    if (verify)
    {
        if (!expected)
            GetRecord(); // reports the missing record
        Verify(target.GetWritePath(), file, std::move(*expected));
    }
    target.Commit();
}

void PluginDriver::Verify(const std::string& path, const std::string& file, ExportedRecord written)
{
    const std::string failed =
        "kivhost: " + file + ": not written, as it would not read back the same: ";
    // The check takes the record over: the document lets it go, so that it and the record read
    // back are never both held whole.
    const boost::shared_ptr<Plx::KivData> record = Document().GetData();
    m_document->SetData({});
    record->TakeTranslateTable(); // the written record's table goes before another is read
    written.SetNewick(record->TakeNewick());
    // A file that cannot be opened (an OUT of mode 0200) says nothing of what it holds.
    const auto stream = OpenForImport(path, file);
    if (!stream->IsOpen())
        throw HostError("kivhost: " + file +
                        ": cannot read it back: " + std::strerror(stream->GetError()));
    std::string report;
    m_readBack = TryImportFrom(stream, file, "Checking " + file, report);
    if (!m_readBack)
    {
        std::string why = written.WhyUnreadable();
        if (why.empty())
        {
            // The plug-in's report as it stands, or kivhost's own without its start.
            why = report;
            const std::string own = "kivhost: " + file + ": ";
            if (why.compare(0, own.size(), own) == 0)
                why.erase(0, own.size());
        }
        throw HostError(failed + why);
    }
    const std::string difference = written.FirstDifference(*m_readBack->GetData());
    if (!difference.empty())
        throw HostError(failed + difference);
}

PluginDriver::ModelTree PluginDriver::StoreToModel()
{
    const auto& record = Document().GetData();
    if (!record)
        throw HostError("kivhost: " + m_file + ": the tree document holds no record");
    m_model = std::make_unique<Plx::KivDataModel>();
    m_model->SetTree(std::make_unique<Plx::CTree>());
    try
    {
        m_document->StoreToModel(*m_model, record->GetOwnTranslateTable());
    }
    catch (const Bedrock::Exception& e)
    {
        // The document raises without a log entry or a file name.
        m_model.reset();
        throw HostError("kivhost: " + m_file + ": " + Bedrock::NarrowUtf8(e.GetMessageText()));
    }
    m_modelNames = record->TakeTranslateTable();
    m_document->SetData({});
    return {*m_model->GetTree(), m_modelNames};
}

void PluginDriver::LoadFromModel(const std::vector<std::string>& leafNames)
{
    if (!m_model)
        throw HostError("kivhost: " + m_file + ": no tree model was set up");
    Document().SetData({});
    Plx::KivData::TranslateTable().swap(m_modelNames);
    m_document->LoadFromModel(*m_model, leafNames);
    m_model.reset();
}

void PluginDriver::Release()
{
    m_readBack.reset();
    m_model.reset();
    Plx::KivData::TranslateTable().swap(m_modelNames);
    m_document.reset();
}

void PluginDriver::LeaveForExit()
{
    if (m_readBack)
        LeaveAtExit(std::move(m_readBack));
    if (m_model)
        LeaveAtExit(std::move(m_model));
    if (!m_modelNames.empty())
        LeaveAtExit(std::make_unique<Plx::KivData::TranslateTable>(std::move(m_modelNames)));
    if (m_document)
        LeaveAtExit(std::move(m_document));
}

} // namespace KivHost
