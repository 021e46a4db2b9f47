#pragma once

#include <mutex>
#include <shared_mutex>

class StateManager;

/** Scoped, per-thread re-entrant guard of one state manager's trees and undo history: exclusive
    for writers, shared for readers. A guard nested inside another guard of the same manager on
    the same thread takes nothing and relies on the outer one, whatever mode it asks for. */
class StateLock
{
public:
    StateLock (StateManager* manager, bool exclusive);
    ~StateLock();

    /** The manager whose lock the calling thread holds through its innermost guard, or null. */
    static StateManager* currentOwner() noexcept;

    /** Whether the calling thread's innermost acquiring guard took its lock exclusively. */
    static bool currentlyExclusive() noexcept;

    /** Records that a guard of `inner` was taken while the thread held `outer`. Returns false when
        the opposite order has been seen before: two threads doing both would deadlock. */
    static bool noteNestedOrder (const StateManager* outer, const StateManager* inner);

    /** Forgets the recorded lock orders of a manager that is going away (its address may be reused). */
    static void forgetManager (const StateManager* manager);

private:
    std::unique_lock<std::shared_mutex> exclusiveHolder;
    std::shared_lock<std::shared_mutex> sharedHolder;
    StateManager* previousOwner = nullptr;
    bool previousExclusive = false;
    bool acquired = false;

    StateLock (const StateLock&) = delete;
    StateLock& operator= (const StateLock&) = delete;
    StateLock (StateLock&&) = delete;
    StateLock& operator= (StateLock&&) = delete;
};
