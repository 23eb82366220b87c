#pragma once
// The plug-in library, loaded with dlopen for as long as the object lives, and its format.

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Stowage/Format.h"

namespace KivHost
{

// Everything made by the plug-in (its format, importers, exporters and documents) must be
// destroyed before this object, which unloads the library: declare it before them.
class PluginLibrary final
{
public:
    // Loads the library at `path`, shown as given in reports; throws HostError naming the path
    // and dlerror() when it cannot be loaded.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The format of LoadFormat(0). Throws HostError when the library has no LoadFormat or it
    // gives no format.
    std::unique_ptr<Stowage::Format> LoadFormat() const;

    using DocumentFactory = boost::shared_ptr<KivImportExport::IKivDataObject> (*)();

    // The plug-in's exported KivDataObjectFactory::Create, which makes an empty tree document;
    // null when the library has none (only commands that make documents need it).
    DocumentFactory GetDocumentFactory() const;

    // The address of the exported symbol `name`; throws HostError naming it and dlerror() when
    // the library has none.
    void* Symbol(const char* name) const;

    // The plug-in installed beside the running program: the folder of /proc/self/exe, then the
    // plug-in folder relative to it.
    static std::string DefaultPath();

private:
    std::string m_path;
    void* m_handle = nullptr;
};

} // namespace KivHost
