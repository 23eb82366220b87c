// The global operator new and delete of kivhost when it is linked with mimalloc. mimalloc's own
// operator new is built as C: when memory runs out (ulimit -v, say) it finds no new handler and
// aborts, with no report and with a temporary file left behind. These take their blocks from
// mimalloc just the same, but throw std::bad_alloc as the C++ library's operator new does, so
// that the failure is reported as one line and unwinds as any other. Defined in the program,
// they are the ones that the loaded plug-in and the libraries use too.

#include <cstddef>
#include <new>

#include <mimalloc.h>

namespace
{

void* Allocate(std::size_t size, std::size_t alignment)
{
    for (;;)
    {
        void* block = alignment <= alignof(std::max_align_t) ? mi_malloc(size)
                                                             : mi_malloc_aligned(size, alignment);
        if (block)
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try
    {
        return Allocate(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

constexpr std::size_t kDefault = alignof(std::max_align_t);

std::size_t Alignment(std::align_val_t alignment)
{
    return static_cast<std::size_t>(alignment);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size, kDefault);
}

void* operator new[](std::size_t size)
{
    return Allocate(size, kDefault);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, kDefault);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, kDefault);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, Alignment(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, Alignment(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, Alignment(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, Alignment(alignment));
}

void operator delete(void* block) noexcept
{
    mi_free(block);
}

void operator delete[](void* block) noexcept
{
    mi_free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    mi_free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    mi_free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    mi_free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    mi_free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    mi_free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    mi_free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    mi_free(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    mi_free(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    mi_free(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    mi_free(block);
}
