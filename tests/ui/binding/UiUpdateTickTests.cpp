/*
 * Tests UiUpdateTick, which takes the StateManager's dirty flags and runs the callbacks registered
 * for each parameter. Each run serves a bounded number of indices and keeps a round-robin position
 * between runs. The tick also handles the modified mark, the preset, status and send-gate hooks,
 * and changes that arrive from another thread. The fixture registers one component per parameter,
 * with a callback that counts calls by index. Each test builds its own tick over the fixture's
 * manager, calls run, and checks the counts, flags and position.
 */
#include "../../state/StateTestSupport.h"
#include "ui/binding/UiUpdateTick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct UiUpdateTickThreads : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
    // The vector is sized once and never resized, so the component addresses passed to
    // register_component stay valid for the whole test.
    std::vector<juce::Component> components = std::vector<juce::Component> (pidx::kNumParameters);
    std::vector<int> calls = std::vector<int> (pidx::kNumParameters, 0);

    void registerAll()
    {
        // Each callback is keyed by index and component address; the captured i makes it count
        // into the slot of its own index.
        for (size_t i = 0; i < pidx::kNumParameters; ++i)
            sm.register_component (i, &components[i], [this, i] { ++calls[i]; });
    }

    void raise (size_t index)
    {
        // Both flags are raised because the tests expect changed_flag to stay set until every
        // dirty index has been served.
        sm.dirty_flags[index] = true;
        sm.changed_flag = true;
    }

    int totalCalls() const
    {
        int total = 0;
        for (auto c : calls)
            total += c;
        return total;
    }
};
} // namespace

// Indices 100 to 139 are dirty. The first run serves 32 of them, 100 to 131, and leaves the
// position at 132 with changed_flag still set. The second run serves 132 to 139, bringing the
// total to 40 with one call each, and clears the flag.
TEST_F (UiUpdateTickThreads, FortyDirtyIndicesAreHandledAsThirtyTwoThenEightRoundRobin)
{
    // Clearing first means the counts come only from the 40 indices raised here.
    clearFlags (sm);
    registerAll();
    for (size_t i = 100; i < 140; ++i)
        raise (i);

    UiUpdateTick tick (sm);
    tick.run();
    EXPECT_EQ (totalCalls(), 32);
    EXPECT_EQ (calls[131], 1);
    EXPECT_EQ (calls[132], 0);
    EXPECT_EQ (tick.getRoundRobinPosition(), 132u);
    EXPECT_TRUE (sm.changed_flag.load());

    tick.run();
    EXPECT_EQ (totalCalls(), 40);
    for (size_t i = 100; i < 140; ++i)
        EXPECT_EQ (calls[i], 1) << i;
    EXPECT_EQ (tick.getRoundRobinPosition(), 132u); // a full pass leaves the position where it was
    EXPECT_FALSE (sm.changed_flag.load());
}

TEST_F (UiUpdateTickThreads, AFullPassFindsTheLastIndexAndKeepsThePosition)
{
    clearFlags (sm);
    registerAll();
    // A single dirty index at 363 is served in one run, which then reports position 0 and clears
    // changed_flag.
    raise (363);
    UiUpdateTick tick (sm);
    tick.run();
    EXPECT_EQ (calls[363], 1);
    EXPECT_EQ (tick.getRoundRobinPosition(), 0u);
    EXPECT_FALSE (sm.changed_flag.load());
}

TEST_F (UiUpdateTickThreads, ACallbackThatUnregistersAnotherComponentStopsItsCall)
{
    clearFlags (sm);
    juce::Component a, b;
    int aCalls = 0, bCalls = 0;
    // Whichever runs first unregisters the other, so exactly one of the two runs.
    sm.register_component (7, &a,
                           [&]
                           {
                               ++aCalls;
                               sm.unregister_component (7, &b);
                           });
    sm.register_component (7, &b,
                           [&]
                           {
                               ++bCalls;
                               sm.unregister_component (7, &a);
                           });
    // Both callbacks share index 7, so one run over that index sees the registry change while it
    // is being served.
    raise (7);
    UiUpdateTick (sm).run();
    EXPECT_EQ (aCalls + bCalls, 1);
}

TEST_F (UiUpdateTickThreads, TheModifiedMarkIsSetOnceAndListenersHearOnlyARealChange)
{
    struct Counter : juce::ValueTree::Listener
    {
        int count = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
    } counter;
    sm.preset_state.addListener (&counter);

    // Two raises before one run still cause a single property change. Raising the flag again once
    // PRESET_MODIFIED is already true causes none.
    UiUpdateTick tick (sm);
    sm.modified_flag = true;
    sm.modified_flag = true;
    tick.run();
    EXPECT_TRUE ((bool)sm.preset_state[StateIds::PRESET_MODIFIED]);
    EXPECT_EQ (counter.count, 1);

    sm.modified_flag = true;
    tick.run();
    EXPECT_EQ (counter.count, 1);
    sm.preset_state.removeListener (&counter);
}

TEST_F (UiUpdateTickThreads, PresetNameUpdateNoticeAndGateHooksRunOnlyOnNews)
{
    int presetCalls = 0, noticeCalls = 0, sendCalls = 0;
    std::atomic<bool> destroyed{false};
    std::array<std::atomic<uint8_t>, 9> gates{};
    EditorView::Sources sources;
    sources.isBeingDestroyed = &destroyed;
    sources.sendGates = &gates;
    UiUpdateTick tick (sm, {[&] { ++presetCalls; }, [&] { ++noticeCalls; }, [&] { ++sendCalls; }},
                       EditorView (sources));

    tick.run(); // a fresh manager starts with the preset bar to redraw
    EXPECT_EQ (presetCalls, 1);
    EXPECT_EQ (noticeCalls, 0);
    sm.status_dirty = true;
    tick.run();
    EXPECT_EQ (noticeCalls, 1);

    // Gate 4 changes while performance mode is off, and the send hook stays silent. After the mode
    // is switched on, two runs give one call, and setting gate 4 back to 0 gives a second.
    gates[4] = 1;
    tick.run();
    EXPECT_EQ (sendCalls, 0) << "gates are ignored while performance mode is off";
    sm.set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    tick.run();
    tick.run();
    EXPECT_EQ (sendCalls, 1);
    gates[4] = 0;
    tick.run();
    EXPECT_EQ (sendCalls, 2);

    // With isBeingDestroyed set, neither run nor run(true) calls the notice hook or clears
    // status_dirty.
    destroyed = true;
    sm.status_dirty = true;
    sm.preset_display_dirty = true;
    tick.run();
    tick.run (true);
    EXPECT_EQ (noticeCalls, 1);
    EXPECT_TRUE (sm.status_dirty.load()) << "nothing is consumed while the processor goes away";
}

TEST_F (UiUpdateTickThreads, ChangesFromAnotherThreadReachTheirCallbacksExactlyOnce)
{
    registerAll();
    UiUpdateTick tick (sm);
    // The first run serves whatever a fresh manager starts with, and the counts are then zeroed so
    // only the threaded changes are counted.
    tick.run();
    std::fill (calls.begin(), calls.end(), 0);

    // Only host parameters are toggled here, since the other thread changes them through
    // setValueNotifyingHost.
    std::vector<ParameterIndex> hostIndices;
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_is_host[i] != 0)
            hostIndices.push_back (i);

    // Each round flips every host parameter once from another thread while this thread keeps
    // running the tick. Twenty more runs then serve the rest, and every host callback must have
    // run exactly round + 1 times, so no change is lost or served twice.
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<bool> done{false};
        std::thread automation (
            [&]
            {
                for (auto index : hostIndices)
                {
                    auto* parameter = sm.apvts->getParameter (param_ids[index]);
                    const auto current = parameter->getValue();
                    // Flipping across 0.5 always gives a value different from the current one, so
                    // every round is a real change.
                    parameter->setValueNotifyingHost (current < 0.5f ? 1.0f : 0.0f);
                }
                done = true;
            });

        while (!done)
            tick.run();
        automation.join();
        for (int i = 0; i < 20; ++i)
            tick.run();

        for (auto index : hostIndices)
            ASSERT_EQ (calls[index], round + 1) << param_ids[index] << " in round " << round;
    }
}
