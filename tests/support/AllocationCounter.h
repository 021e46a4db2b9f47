#pragma once

#include <atomic>
#include <cstddef>

/** Counts heap allocations made by the current thread while a scope is active, through a
    replaced global operator new. Used to prove the audio thread allocates nothing. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** Allocations made by this thread since construction. */
    size_t count() const;

private:
    size_t start;
};
