/*
 * Opens a shared library with dlopen, keeps its handle for the object's life and closes it on
 * destruction. The constructor either leaves a usable handle or throws, so the other methods use
 * it unchecked. LoadFormat goes through Symbol, which turns a missing name into a HostError, while
 * GetDocumentFactory looks its name up directly and passes a null on to the caller.
 */
#include "Tools/KivHost/PluginLibrary.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include <dlfcn.h>

#include "Tools/KivHost/HostError.h"

namespace KivHost
{

namespace
{

std::string LastDlError()
{
    // dlerror returns null when no error is pending, and a std::string must not be built from
    // null.
    const char* text = dlerror();
    return text ? text : "unknown error";
}

} // namespace

PluginLibrary::PluginLibrary(const std::string& path) : m_path(path)
{
    // dlopen searches the library path for a name without a slash; a user means the file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // After a throw here the destructor does not run, so dlclose never gets a null handle.
    if (!m_handle)
        throw HostError("kivhost: cannot load plug-in " + m_path + ": " + LastDlError());
}

PluginLibrary::~PluginLibrary()
{
    dlclose(m_handle);
}

std::unique_ptr<Stowage::Format> PluginLibrary::LoadFormat() const
{
    using LoadFormatFunction = Stowage::Format* (*)(std::int32_t);
    std::unique_ptr<Stowage::Format> format(
        reinterpret_cast<LoadFormatFunction>(Symbol("LoadFormat"))(0));
    if (!format)
        throw HostError("kivhost: plug-in " + m_path + " gave no format for LoadFormat(0)");
    return format;
}

PluginLibrary::DocumentFactory PluginLibrary::GetDocumentFactory() const
{
    // A static member function is called as a plain function; the name is its mangled one.
    return reinterpret_cast<DocumentFactory>(
        dlsym(m_handle, "_ZN15KivImportExport20KivDataObjectFactory6CreateEv"));
}

void* PluginLibrary::Symbol(const char* name) const
{
    // Clears any older error, so that a failure below is reported with its own text.
    dlerror();
    void* symbol = dlsym(m_handle, name);
    if (!symbol)
        throw HostError("kivhost: plug-in " + m_path + " has no " + name + ": " + LastDlError());
    return symbol;
}

std::string PluginLibrary::DefaultPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw HostError("kivhost: cannot find the default plug-in: /proc/self/exe: " +
                        error.message() + " (use --plugin PATH)");
    const std::filesystem::path plugin =
        program.parent_path() / KIV_HOST_PLUGIN_RELATIVE_DIR / KIV_HOST_PLUGIN_FILE_NAME;
    // This folds ".." as text alone: /opt/bin/../lib/x would become /opt/lib/x.
    return plugin.lexically_normal().string();
}

} // namespace KivHost
