#include "tests/allocations/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
// Counted per thread: what matters is the caller's thread (the audio thread), not the sender's own.
thread_local long allocations = 0;
}

long allocationsOnThisThread()
{
    return allocations;
}

// Every way memory is taken from the heap is counted: the framework's HeapBlock uses malloc and
// realloc directly, so counting operator new alone would miss them.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size) noexcept
{
    ++allocations;
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    ++allocations;
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size) noexcept
{
    ++allocations;
    return __libc_realloc (p, size);
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    ++allocations;
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** p, size_t alignment, size_t size) noexcept
{
    ++allocations;
    *p = __libc_memalign (alignment, size);
    return *p != nullptr ? 0 : ENOMEM;
}
}

// Out of line, so the compiler sees no malloc and free pairing of its own to warn about; counted
// once, through malloc.
[[gnu::noinline]] void* operator new (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete (void* p) noexcept                { std::free (p); }
[[gnu::noinline]] void operator delete (void* p, std::size_t) noexcept   { std::free (p); }
