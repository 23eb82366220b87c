#pragma once
// The built plug-in module, loaded the way a host loads it, and its imports and exports with what
// they raised and logged. Free of GoogleTest, so that the fuzz targets use it too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Plx/KivData.h"
#include "Stowage/Format.h"
#include "Stowage/Streams.h"
#include "Tools/KivHost/PluginLibrary.h"

namespace KivTest
{

// What an import or an export left: the document (an export's `written`), the Bedrock::Exception
// it raised, if any, and every entry it logged at any level.
struct Imported
{
    boost::shared_ptr<KivImportExport::IKivDataObject> document;
    std::optional<Bedrock::Exception> error;
    std::vector<Bedrock::LogContext::Entry> log;
};

struct Exported
{
    bool written = false;
    std::optional<Bedrock::Exception> error;
    std::vector<Bedrock::LogContext::Entry> log;
};

// dlopen and LoadFormat(0) in the constructor, the format freed and dlclose in the destructor.
// Every object that the module made (importers, exporters, documents, records set up by it) must
// be gone before this object is: their code and type information go with the module. Import and
// Export may run on several threads at once, as a host runs them.
class LoadedPlugin final
{
public:
    using LoadFormatFn = Stowage::Format* (*)(std::int32_t);

    // Throws std::runtime_error naming the path and dlerror() when the module cannot be loaded or
    // gives no format. By default the module of this build.
    explicit LoadedPlugin(const std::string& path = KIV_PLUGIN_PATH);
    ~LoadedPlugin();

    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    Stowage::Format& GetFormat() const { return *m_format; }

    // The module's own LoadFormat, for any version.
    LoadFormatFn GetLoadFormat() const;

    // A new, empty document from the module's exported factory; with `record` set, when given.
    boost::shared_ptr<KivImportExport::IKivDataObject> CreateDocument() const;
    boost::shared_ptr<KivImportExport::IKivDataObject>
    CreateDocument(const boost::shared_ptr<Plx::KivData>& record) const;

    // An importer of the format on `stream`, its Import with nothing offered, a log context that
    // keeps every level and a progress monitor that is never cancelled. errno is 0 when Import
    // is called, so the code of a report is the error number that the import itself left. Only
    // a Bedrock::Exception is caught; anything else passes through.
    Imported Import(const boost::shared_ptr<Stowage::InputStream>& stream) const;

    // `text` from a memory stream named memory.nex.
    Imported Import(const std::string& text) const;

    // The same for an exporter of the format, writing `document` to `stream`.
    Exported Export(const boost::shared_ptr<Stowage::IDataObject>& document,
                    const boost::shared_ptr<Stowage::OutputStream>& stream) const;

    Exported Export(const boost::shared_ptr<KivImportExport::IKivDataObject>& document,
                    const boost::shared_ptr<Stowage::OutputStream>& stream) const;

private:
    KivHost::PluginLibrary m_library;
    std::unique_ptr<Stowage::Format> m_format;
};

// A record with `newick` and `table`.
boost::shared_ptr<Plx::KivData> Record(const std::string& newick,
                                       const Plx::KivData::TranslateTable& table);

// What the host reads from a report: its text, its source and its code (an error number, 0
// for a failure of the content).
struct Report
{
    std::wstring text;
    std::string source;
    int code = 0;
};

// Empty when `error` is `report`, raised from a line of its source, and `log` holds it once, at
// the error level, from the same source and line, and nothing else; otherwise what is wrong, in
// one line.
std::string WrongReport(const std::optional<Bedrock::Exception>& error,
                        const std::vector<Bedrock::LogContext::Entry>& log, const Report& report);

// The same for what an import or an export left.
template <typename Result> std::string WrongReport(const Result& result, const Report& report)
{
    return WrongReport(result.error, result.log, report);
}

} // namespace KivTest
