/*
 * Counts the heap allocations a thread makes while at least one AllocationCounter is alive on it.
 * Each counter records the thread's running total when it is built and reports the difference. The
 * total only grows while activeCounters is above zero. In sanitized builds a sanitizer malloc hook
 * feeds it; otherwise the replaced global operator new and new[] do, and the matching deletes
 * release through std::free.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local size_t allocationsOnThisThread = 0;
thread_local int activeCounters = 0;

void countAllocation()
{
    // Nested counters share one running total and each subtracts its own start, so an inner
    // counter's allocations also show in the outer one's count.
    if (activeCounters > 0)
        ++allocationsOnThisThread;
}
} // namespace

AllocationCounter::AllocationCounter() : start (allocationsOnThisThread)
{
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

size_t AllocationCounter::count() const
{
    return allocationsOnThisThread - start;
}

#if defined(VORTELL_SANITIZED_BUILD)
#include <sanitizer/allocator_interface.h>

// The sanitizer runtimes define operator new themselves; their allocation hook sees every heap
// allocation (malloc included) instead.
namespace
{
void onAllocate (const volatile void*, size_t)
{
    countAllocation();
}

void onFree (const volatile void*) {}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree);
} // namespace
#else
namespace
{
void* countedAllocate (std::size_t size)
{
    countAllocation();
    // std::malloc(0) may return null, so a zero-byte request asks for one byte and does not end in
    // bad_alloc.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocate (size);
}

void* operator new[] (std::size_t size)
{
    return countedAllocate (size);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
#endif
