/*
 * Gives each thread a re-entrant guard over one StateManager's state_mutex. Thread-local variables
 * hold the manager and mode of the thread's innermost acquiring guard, so a later guard of the
 * same manager takes nothing, and destroying the acquiring guard restores what it replaced. When a
 * guard of another manager is nested inside, the (outer, inner) pair goes into one process-wide
 * set, and the reverse pair being present trips an assertion. forgetManager removes a dying
 * manager's pairs.
 */
#include "state/StateLock.h"

#include "state/StateManager.h"

#include <set>
#include <utility>

namespace
{
// Null while the thread holds no guard; each acquiring guard saves the old value and its
// destructor puts it back, so guards must end in reverse order.
thread_local StateManager* stateLockOwner = nullptr;
thread_local bool stateLockExclusive = false;

struct LockOrderRecord
{
    std::mutex mutex;
    std::set<std::pair<const StateManager*, const StateManager*>> seen;
};

LockOrderRecord& lockOrderRecord()
{
    static LockOrderRecord record;
    return record;
}
} // namespace

StateLock::StateLock (StateManager* manager, bool exclusive)
{
    // Re-entry: acquired stays false and neither holder owns a lock, so the destructor changes
    // nothing.
    if (stateLockOwner == manager)
        return;

    if (stateLockOwner != nullptr)
    {
        // Nesting guards of two managers is legal only if no thread ever nests them the other way.
        const bool consistent = noteNestedOrder (stateLockOwner, manager);
        jassert (consistent);
        juce::ignoreUnused (consistent);
    }

    if (exclusive)
        exclusiveHolder = std::unique_lock<std::shared_mutex> (manager->state_mutex);
    else
        sharedHolder = std::shared_lock<std::shared_mutex> (manager->state_mutex);

    // Set only after the lock is held, so currentOwner never names a manager whose lock is still
    // being waited for.
    previousOwner = stateLockOwner;
    previousExclusive = stateLockExclusive;
    stateLockOwner = manager;
    stateLockExclusive = exclusive;
    acquired = true;
}

StateLock::~StateLock()
{
    // Only the guard that took the lock restores the thread's previous owner and mode.
    if (acquired)
    {
        stateLockOwner = previousOwner;
        stateLockExclusive = previousExclusive;
    }

    if (sharedHolder.owns_lock())
        sharedHolder.unlock();
    if (exclusiveHolder.owns_lock())
        exclusiveHolder.unlock();
}

StateManager* StateLock::currentOwner() noexcept
{
    return stateLockOwner;
}

bool StateLock::currentlyExclusive() noexcept
{
    return stateLockExclusive;
}

bool StateLock::noteNestedOrder (const StateManager* outer, const StateManager* inner)
{
    auto& record = lockOrderRecord();
    const std::lock_guard<std::mutex> lock (record.mutex);
    record.seen.emplace (outer, inner);
    // The first nesting always passes: after (A, B) is recorded, a later (B, A) finds (A, B) and
    // returns false.
    return record.seen.count ({inner, outer}) == 0;
}

void StateLock::forgetManager (const StateManager* manager)
{
    auto& record = lockOrderRecord();
    const std::lock_guard<std::mutex> lock (record.mutex);
    for (auto it = record.seen.begin(); it != record.seen.end();)
    {
        // erase returns the next iterator, so the loop advances only when nothing was removed.
        if (it->first == manager || it->second == manager)
            it = record.seen.erase (it);
        else
            ++it;
    }
}
