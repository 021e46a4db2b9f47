/*
 * Checks StateLock, the scoped guard over a StateManager's state_mutex. Each test takes guards on
 * the test thread and probes the mutex from a second thread through otherThreadCanLock.
 * StateLock's static currentOwner and currentlyExclusive report what the calling thread holds. The
 * tests cover nested guards of one manager, shared guards on two threads, nested guards of two
 * managers with the noteNestedOrder check, and a property write to an invalid tree.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
/** Whether another thread could take the manager's mutex in the given mode right now. */
bool otherThreadCanLock (StateManager& sm, bool exclusive)
{
    // The probe runs on its own thread because a try_lock from the thread already holding the
    // mutex would not show whether other threads are kept out. get() blocks until the answer is
    // back, and any lock the probe gets is released at once, so the mutex is left as it was found.
    return std::async (std::launch::async,
                       [&sm, exclusive]
                       {
                           if (exclusive)
                           {
                               const bool got = sm.state_mutex.try_lock();
                               if (got)
                                   sm.state_mutex.unlock();
                               return got;
                           }
                           const bool got = sm.state_mutex.try_lock_shared();
                           if (got)
                               sm.state_mutex.unlock_shared();
                           return got;
                       })
        .get();
}
} // namespace

TEST (StateLockThreads, NestedGuardsOfOneManagerTakeNothingAndKeepTheOuterMode)
{
    TestProcessor processor;
    auto& sm = *processor.manager;
    {
        // The exclusive outer guard allows the write below. The inner shared guard of the same
        // manager must leave the outer exclusive mode in place rather than take or change
        // anything.
        const StateLock outer (&sm, true);
        sm.set_state_property (sm.preset_state, StateIds::PRESET_NAME, "Nested", nullptr);
        EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), "Nested");
        {
            const StateLock inner (&sm, false);
            EXPECT_EQ (StateLock::currentOwner(), &sm);
        }
        EXPECT_TRUE (StateLock::currentlyExclusive());
        // The shared probe still fails after the inner scope closed, so the inner guard did not
        // release or weaken the outer exclusive lock.
        EXPECT_FALSE (otherThreadCanLock (sm, false));
    }
    EXPECT_EQ (StateLock::currentOwner(), nullptr);
    // Once both scopes have ended, the owner record is empty and the mutex is free even for an
    // exclusive lock.
    EXPECT_TRUE (otherThreadCanLock (sm, true));
}

TEST (StateLockThreads, SharedGuardsRunTogetherAndAnExclusiveOneWaitsForThem)
{
    TestProcessor processor;
    auto& sm = *processor.manager;

    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> firstIn, secondIn;
    // Each reader holds a shared guard, reports through its promise, then blocks on the shared
    // future, so both guards stay open together until release is set.
    auto reader = [&sm, released] (std::promise<void>& in)
    {
        const StateLock lock (&sm, false);
        in.set_value();
        released.wait();
    };
    std::thread a (reader, std::ref (firstIn));
    std::thread b (reader, std::ref (secondIn));
    firstIn.get_future().wait();
    secondIn.get_future().wait(); // both readers hold the lock at once

    // With two shared guards held, an exclusive lock from another thread must fail.
    EXPECT_FALSE (otherThreadCanLock (sm, true));
    release.set_value();
    a.join();
    b.join();
    // After both readers have joined, nothing holds the mutex.
    EXPECT_TRUE (otherThreadCanLock (sm, true));
}

TEST (StateLockThreads, AGuardOfAnotherManagerLocksItAndHandsTheRecordBack)
{
    TestProcessor first, second;
    auto* a = first.manager.get();
    auto* b = second.manager.get();
    {
        const StateLock outer (b, false);
        {
            // A guard of a different manager really locks it: currentOwner switches to a, and when
            // the guard closes it returns to b while a's mutex is free again.
            const StateLock inner (a, true);
            EXPECT_EQ (StateLock::currentOwner(), a);
            EXPECT_FALSE (otherThreadCanLock (*a, false));
        }
        EXPECT_EQ (StateLock::currentOwner(), b);
        EXPECT_TRUE (otherThreadCanLock (*a, true));
    }
    // The opposite nesting order is the one that could deadlock two threads.
    EXPECT_TRUE (StateLock::noteNestedOrder (b, a));
    // After b-outside-a has been accepted, the reverse nesting of the same two managers is
    // reported false.
    EXPECT_FALSE (StateLock::noteNestedOrder (a, b));
}

TEST (StateLockThreads, SettingAPropertyOfAnInvalidTreeDoesNothing)
{
    TestProcessor processor;
    juce::ValueTree invalid;
    // An invalid ValueTree is passed with the undo manager. The write must neither make the tree
    // valid nor leave an undo step behind.
    processor.manager->set_state_property (invalid, "X", 1, &processor.manager->undo_manager);
    EXPECT_FALSE (invalid.isValid());
    EXPECT_FALSE (processor.manager->undo_manager.canUndo());
}
