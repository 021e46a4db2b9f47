#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local size_t allocationsOnThisThread = 0;
thread_local int activeCounters = 0;

void* countedAllocate (std::size_t size)
{
    if (activeCounters > 0)
        ++allocationsOnThisThread;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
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
