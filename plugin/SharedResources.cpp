/*
 * Keeps one process-wide registry in which a mutex guards both the live-instance count and the
 * release functions, so counting the last instance out and releasing shared resources happen under
 * one lock.
 */
#include "plugin/SharedResources.h"

#include <vector>

namespace
{
struct Registry
{
    std::mutex mutex;
    int count = 0;
    std::vector<std::function<void()>> releaseFunctions;
};

Registry& registry()
{
    // A function-local static is built on first use, with thread-safe initialisation, by whichever
    // instance arrives first.
    static Registry r;
    return r;
}
} // namespace

void SharedResources::registerInstance()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> lock (r.mutex);
    ++r.count;
}

void SharedResources::unregisterInstance()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> lock (r.mutex);
    if (--r.count == 0)
        for (auto& release : r.releaseFunctions)
            release();
}

int SharedResources::instanceCount()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> lock (r.mutex);
    return r.count;
}

void SharedResources::addReleaseFunction (std::function<void()> release)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> lock (r.mutex);
    r.releaseFunctions.push_back (std::move (release));
}

std::unique_lock<std::mutex> SharedResources::lock()
{
    return std::unique_lock<std::mutex> (registry().mutex);
}
