#pragma once

#include <functional>
#include <mutex>

/** The process-wide count of live processors and the resources that the interface shares between
    instances. One mutex guards both, so "am I the last instance?" and the teardown that follows
    happen as one step even when hosts create and destroy instances on different threads. */
namespace SharedResources
{
/** Counts a new processor in. */
void registerInstance();

/** Counts a processor out; the last one runs every registered release function, in the order
    they were registered, while still holding the lock. */
void unregisterInstance();

/** Number of live processors. */
int instanceCount();

/** Registers a function that releases a shared interface resource when the last processor goes.
    The interface calls it once per resource kind when it first creates the resource. */
void addReleaseFunction (std::function<void()> release);

/** Takes the same lock, for the interface's code that creates or reads a shared resource, so
    that it never races the last instance's teardown. Never take it inside a release function:
    those already run under it. */
std::unique_lock<std::mutex> lock();
} // namespace SharedResources
