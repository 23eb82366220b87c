#pragma once
// Loads a shared library for as long as the object lives, the way a host loads a plug-in.

#include <string>

namespace KivTest
{

// dlopen in the constructor, dlclose in the destructor. Objects made by the library must be gone
// before it closes: their code and type information go with it.
class PluginLibrary
{
public:
    // Throws std::runtime_error naming `path` and dlerror() when the library cannot be loaded.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The address of the exported symbol `name`; throws std::runtime_error with dlerror() when
    // the library has none.
    void* Symbol(const char* name) const;

    // The symbol as a function pointer of type `Fn`.
    template <typename Fn> Fn Function(const char* name) const
    {
        return reinterpret_cast<Fn>(Symbol(name));
    }

private:
    std::string m_path;
    void* m_handle;
};

} // namespace KivTest
