#pragma once
// Base of a file format that the document storage framework can open and save: names, a content
// check, and factories of importers and exporters. Operations are in the host's slot order.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Stowage/Exporter.h"
#include "Stowage/Importer.h"

namespace Stowage
{

// One format serves all the host's threads: its factories, its content check and its queries may
// run on several threads at once, each call with streams of its own. An importer, an exporter, a
// stream and a document are used by one thread at a time.
class STOWAGE_EXPORT Format
{
public:
    virtual ~Format();

    Format(const Format&) = delete;
    Format& operator=(const Format&) = delete;

    // `options` and `hostContext` are the host's own; formats need not look at them.
    virtual boost::shared_ptr<Exporter> CreateExporter(boost::shared_ptr<OutputStream> stream,
                                                       std::uint32_t options,
                                                       void* hostContext) = 0;
    virtual boost::shared_ptr<Importer> CreateImporter(boost::shared_ptr<InputStream> stream,
                                                       std::uint32_t options,
                                                       void* hostContext) = 0;
    // Whether the stream holds this format; it may consume what it reads.
    virtual bool CheckContent(boost::shared_ptr<InputStream> stream) = 0;
    virtual bool IsFormatFlagA() = 0;
    virtual bool IsFormatFlagB() = 0;
    virtual bool IsFormatFlagC() = 0;
    virtual bool AcceptsDataObject(boost::shared_ptr<IDataObject> document) = 0;
    virtual bool CanExportPartially(boost::shared_ptr<IDataObject> document);
    virtual bool IsInternalFormat();
    virtual bool IsBinary();
    virtual bool IsFormatFlagD() = 0;
    virtual bool IsFormatFlagE() = 0;
    virtual bool IsNative();
    virtual bool ExporterSavesContent();
    // Whether the content must be checked for files with this extension; `checkAlways` is set too.
    virtual bool AlwaysCheckContentForExtension(const std::wstring& extension, bool& checkAlways);
    virtual std::wstring GetFormatNameA() = 0;
    virtual std::wstring GetFormatNameB() = 0;
    virtual std::wstring GetFilterText() = 0;
    virtual std::wstring GetFormatNameC() = 0;
    virtual std::wstring GetFormatNameD() = 0;
    virtual const std::wstring& GetFilterName();
    virtual const std::vector<std::wstring>& GetSupportedExtensions();

protected:
    // `internal` marks formats that the host uses for itself only.
    explicit Format(bool internal);

private:
    bool m_internal;
    std::wstring m_filterName;
    std::vector<std::wstring> m_extensions;
};

} // namespace Stowage
