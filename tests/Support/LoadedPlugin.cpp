/*
 * Runs the plug-in's imports and exports and turns each run into a plain result to check. The
 * constructor loads the module and takes one format from it; each Import or Export then asks that
 * format for an importer or exporter, with a log and a progress monitor local to the call. A
 * raised Bedrock::Exception becomes part of the result instead of leaving the call, and
 * WrongReport compares it and the log with the one report expected.
 */
#include "Support/LoadedPlugin.h"

#include <cerrno>
#include <stdexcept>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Bedrock/ProgressMonitor.h"
#include "Bedrock/Text.h"
#include "Stowage/Exporter.h"
#include "Stowage/Importer.h"
#include "Stowage/MemoryStreams.h"

namespace KivTest
{

namespace
{

using KivImportExport::IKivDataObject;

// The host's own integer, passed through to the streams untouched.
constexpr std::int32_t kHostContext = 7;

std::string Narrow(const std::wstring& text)
{
    return Bedrock::NarrowUtf8(text);
}

} // namespace

// m_library is declared before m_format, so the module is loaded by the time LoadFormat is called
// on it; swapping the two members would use a library not yet constructed.
LoadedPlugin::LoadedPlugin(const std::string& path)
    : m_library(path), m_format(m_library.LoadFormat())
{
}

LoadedPlugin::~LoadedPlugin()
{
    // The format's destructor is code of the module, so it has to run before m_library closes it;
    // a destructor's body runs before its members are destroyed.
    m_format.reset();
}

LoadedPlugin::LoadFormatFn LoadedPlugin::GetLoadFormat() const
{
    return reinterpret_cast<LoadFormatFn>(m_library.Symbol("LoadFormat"));
}

boost::shared_ptr<IKivDataObject> LoadedPlugin::CreateDocument() const
{
    const KivHost::PluginLibrary::DocumentFactory create = m_library.GetDocumentFactory();
    if (!create)
        throw std::runtime_error("the plug-in exports no KivDataObjectFactory::Create");
    return create();
}

boost::shared_ptr<IKivDataObject>
LoadedPlugin::CreateDocument(const boost::shared_ptr<Plx::KivData>& record) const
{
    auto document = CreateDocument();
    document->SetData(record);
    return document;
}

Imported LoadedPlugin::Import(const boost::shared_ptr<Stowage::InputStream>& stream) const
{
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    Imported result;
    // errno belongs to the thread, so clearing it leaves an import on another thread alone.
    errno = 0;
    try
    {
        auto document =
            m_format->CreateImporter(stream, 0, nullptr)->Import({}, log, progress, kHostContext);
        // A document of another type gives null here with no error set, so an empty `error` alone
        // does not prove that there is a document.
        result.document = boost::dynamic_pointer_cast<IKivDataObject>(document);
    }
    catch (const Bedrock::Exception& e)
    {
        result.error = e;
    }
    // Taken after the catch, so the entries of a failed import are kept as well.
    result.log = log.GetEntries();
    return result;
}

Imported LoadedPlugin::Import(const std::string& text) const
{
    return Import(boost::make_shared<Stowage::MemoryInputStream>(text));
}

Exported LoadedPlugin::Export(const boost::shared_ptr<Stowage::IDataObject>& document,
                              const boost::shared_ptr<Stowage::OutputStream>& stream) const
{
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    Exported result;
    errno = 0;
    try
    {
        result.written = m_format->CreateExporter(stream, 0, nullptr)
                             ->Export(document, log, progress, kHostContext);
    }
    catch (const Bedrock::Exception& e)
    {
        result.error = e;
    }
    result.log = log.GetEntries();
    return result;
}

Exported LoadedPlugin::Export(const boost::shared_ptr<IKivDataObject>& document,
                              const boost::shared_ptr<Stowage::OutputStream>& stream) const
{
    // The cast is made at run time, and its type picks the overload above, so this does not call
    // itself. A document without that interface goes on as null.
    return Export(boost::dynamic_pointer_cast<Stowage::IDataObject>(document), stream);
}

boost::shared_ptr<Plx::KivData> Record(const std::string& newick,
                                       const Plx::KivData::TranslateTable& table)
{
    auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick(newick);
    record->SetTranslateTable(table);
    return record;
}

std::string WrongReport(const std::optional<Bedrock::Exception>& error,
                        const std::vector<Bedrock::LogContext::Entry>& log, const Report& report)
{
    const std::string expected = "\"" + Narrow(report.text) + "\" from " + report.source +
                                 " with code " + std::to_string(report.code);
    if (!error)
        return "nothing raised; expected " + expected;
    // The caller cannot name the line in a Report, so here it need only be positive; the log entry
    // below must then hold the same line.
    if (error->GetMessageText() != report.text || error->GetSourceName() != report.source ||
        error->GetCode() != report.code || error->GetSourceLine() <= 0)
        return "raised \"" + std::string(error->what()) + "\" from " + error->GetSourceName() +
               ":" + std::to_string(error->GetSourceLine()) + " with code " +
               std::to_string(error->GetCode()) + "; expected " + expected;
    if (log.size() != 1)
        return "logged " + std::to_string(log.size()) + " entries; expected only " + expected;
    // The checks above leave exactly one entry and a set `error`, which the comparison below
    // relies on.
    const Bedrock::LogContext::Entry& entry = log[0];
    if (entry.level != Bedrock::ILogContext::kError || entry.message != report.text ||
        entry.sourceName != report.source || entry.sourceLine != error->GetSourceLine())
        return "logged \"" + Narrow(entry.message) + "\" from " + entry.sourceName + ":" +
               std::to_string(entry.sourceLine) + " at level " + std::to_string(entry.level) +
               "; expected " + expected + " at the error level, from the line raised";
    return {};
}

} // namespace KivTest
