/*
 * Opens a shared library and looks up its symbols, turning a failure of either into a
 * std::runtime_error with dlerror()'s text.
 */
#include "Support/PluginLibrary.h"

#include <stdexcept>

#include <dlfcn.h>

namespace KivTest
{

namespace
{

std::string LastError()
{
    const char* error = dlerror();
    return error ? error : "no error reported";
}

} // namespace

PluginLibrary::PluginLibrary(const std::string& path)
    : m_path(path), m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    // A throw here skips the destructor, so dlclose never gets a null handle.
    if (!m_handle)
        throw std::runtime_error("cannot load " + path + ": " + LastError());
}

PluginLibrary::~PluginLibrary()
{
    dlclose(m_handle);
}

void* PluginLibrary::Symbol(const char* name) const
{
    // Clears an older error, so that LastError tells of this lookup.
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address)
        throw std::runtime_error(m_path + " has no symbol " + name + ": " + LastError());
    return address;
}

} // namespace KivTest
