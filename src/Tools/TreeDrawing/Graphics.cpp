#include "Tools/TreeDrawing/Graphics.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <dlfcn.h>

#include "Tools/TreeDrawing/DrawingError.h"

namespace TreeDrawing
{

const Graphics& Graphics::Get()
{
    // Loaded once; a load that failed threw, so that by the static's own rule a later call tries
    // again.
    static const Graphics& graphics = []() -> const Graphics&
    {
        std::error_code error;
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            throw DrawingError("cannot find the drawing library: /proc/self/exe: " +
                               error.message());
        return Load(
            (program.parent_path() / KIV_TREE_GRAPHICS_RELATIVE_PATH).lexically_normal().string());
    }();
    return graphics;
}

const Graphics& Graphics::Load(const std::string& path)
{
    // An absolute path, so that dlopen's search of the library path plays no part. The handle is
    // never closed: the measurers that the library makes run its code.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* failure = handle ? nullptr : dlerror();
    using Entry = const Graphics* (*)();
    const auto entry = handle ? reinterpret_cast<Entry>(dlsym(handle, "KivTreeGraphics")) : nullptr;
    if (handle && !entry)
        failure = dlerror();
    const Graphics* graphics = entry ? entry() : nullptr;
    if (graphics)
        return *graphics;
    // dlopen's text starts with the path where the file itself could not be opened.
    std::string why = failure ? failure : "it gave no functions";
    if (why.compare(0, path.size() + 2, path + ": ") == 0)
        why.erase(0, path.size() + 2);
    throw DrawingError("cannot load the drawing library " + path + ": " + why);
}

} // namespace TreeDrawing
