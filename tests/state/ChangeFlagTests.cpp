/*
 * Checks how StateManager marks edits. A change to a stored parameter, whether made through
 * set_parameter_value or by host automation on another thread, raises changed_flag, that
 * parameter's dirty_flags entry, modified_flag and preset_display_dirty, and it updates the
 * state_values mirror keyed by parameter id. A host echoing a value a parameter already holds
 * raises nothing, and changes to the preset tree raise no parameter flag. Each test clears the
 * flags first so that only its own edit shows. The file also covers component registration, where
 * registering the same component under the same index again replaces its callback, and what
 * destroying the manager does to stored callbacks.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
// sm refers into processor's manager, so it must be declared after processor: members are
// initialised in declaration order.
struct ChangeFlagThreads : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
};
} // namespace

TEST_F (ChangeFlagThreads, AStoredEditRaisesItsFlagsAndUpdatesTheMirror)
{
    // Cleared first so that anything raised afterwards belongs to the edit below.
    clearFlags (sm);
    sm.set_parameter_value (pidx::TD_SENSITIVITY_A, 42.5f);

    EXPECT_TRUE (sm.changed_flag.load());
    EXPECT_TRUE (sm.dirty_flags[pidx::TD_SENSITIVITY_A].load());
    EXPECT_TRUE (sm.modified_flag.load());
    // The mirror is looked up by the parameter's id string and holds the same value that was set.
    EXPECT_FLOAT_EQ (sm.state_values.at ("TD_SENSITIVITY_A").load(), 42.5f);
}

TEST_F (ChangeFlagThreads, HostAutomationOnAnotherThreadRaisesTheSameFlags)
{
    clearFlags (sm);
    auto* parameter = sm.apvts->getParameter (param_ids[pidx::TD_THRESHOLD_B]);
    // The value is set on a separate thread that is joined before any check. The flags must
    // therefore be raised by the notification path itself, not by anything run on the test's
    // thread.
    std::thread automation ([parameter] { parameter->setValueNotifyingHost (0.25f); });
    automation.join();

    EXPECT_TRUE (sm.changed_flag.load());
    EXPECT_TRUE (sm.dirty_flags[pidx::TD_THRESHOLD_B].load());
    EXPECT_TRUE (sm.modified_flag.load());
}

TEST_F (ChangeFlagThreads, TheHostsFirstEchoOfTheCurrentValuesRaisesNoFlagAndARealChangeDoes)
{
    // The value tree state reports the first notification of each parameter even at the value it
    // holds; a host echoes every value it was given once.
    clearFlags (sm);
    // Only host parameters are echoed. Each is set to the normalised value it already holds, as a
    // host does once for every value it was given.
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_is_host[i] != 0)
        {
            auto* parameter = sm.apvts->getParameter (param_ids[i]);
            parameter->setValueNotifyingHost (parameter->getValue());
        }
    EXPECT_FALSE (sm.changed_flag.load());
    EXPECT_FALSE (sm.modified_flag.load());
    EXPECT_FALSE (sm.preset_display_dirty.load());
    EXPECT_EQ (std::count_if (sm.dirty_flags.begin(), sm.dirty_flags.end(),
                              [] (const auto& flag) { return flag.load(); }),
               0);

    // A change, and one back to the value held before it (as an undo makes), each raise them.
    auto* threshold = sm.apvts->getParameter (param_ids[pidx::TD_THRESHOLD_B]);
    const auto before = threshold->getValue();
    // The second pass restores the original value. It must still count as a change because it
    // differs from 0.25, the value held just before it.
    for (const auto position : {0.25f, before})
    {
        SCOPED_TRACE (position);
        clearFlags (sm);
        threshold->setValueNotifyingHost (position);
        EXPECT_TRUE (sm.changed_flag.load());
        EXPECT_TRUE (sm.dirty_flags[pidx::TD_THRESHOLD_B].load());
        EXPECT_TRUE (sm.modified_flag.load());
        EXPECT_TRUE (sm.preset_display_dirty.load());
    }
}

TEST_F (ChangeFlagThreads, OnlyTheFirstChangeAfterTheModifiedMarkWasShownRedrawsThePresetBar)
{
    clearFlags (sm);
    sm.set_parameter_value (pidx::TD_SENSITIVITY_A, 1.0f);
    // exchange(false) reads and clears the flag in one step, as the preset bar would when it
    // redraws. The next edit must not raise it again, because the modified mark is already shown.
    EXPECT_TRUE (sm.preset_display_dirty.exchange (false));
    sm.set_parameter_value (pidx::TD_SENSITIVITY_A, 2.0f);
    EXPECT_FALSE (sm.preset_display_dirty.load());
}

TEST_F (ChangeFlagThreads, PresetTreeChangesAndUnknownPropertiesRaiseNoParameterFlag)
{
    clearFlags (sm);
    // A preset-tree property such as the name is not a parameter, so neither the changed flag nor
    // the modified flag rises.
    sm.set_state_property (sm.preset_state, StateIds::PRESET_NAME, "Other", nullptr);
    EXPECT_FALSE (sm.changed_flag.load());
    EXPECT_FALSE (sm.modified_flag.load());

    const auto entriesBefore = sm.state_values.size();
    // An unknown property on the properties tree still counts as a state change. It matches no
    // parameter index, though, so no dirty flag rises and no mirror entry is added.
    sm.set_state_property (sm.properties_tree, "NOT_A_PARAMETER", 3.0, nullptr);
    EXPECT_TRUE (sm.changed_flag.load());
    EXPECT_TRUE (sm.modified_flag.load());
    for (const auto& flag : sm.dirty_flags)
        EXPECT_FALSE (flag.load());
    EXPECT_EQ (sm.state_values.size(), entriesBefore);
}

TEST_F (ChangeFlagThreads, RegisteringTwiceKeepsOneEntryWithTheLatestCallback)
{
    juce::Component component;
    int first = 0, second = 0;
    sm.register_component (5, &component, [&] { ++first; });
    sm.register_component (5, &component, [&] { ++second; });
    // The registry holds one entry per component under each index, so the second call replaces the
    // callback instead of adding a second one.
    ASSERT_EQ (sm.component_registry[5].size(), 1u);
    sm.component_registry[5].begin()->second();
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);

    // Registered with an empty callback, the entry still ends up callable, as the bool check below
    // shows, so invoking it cannot throw std::bad_function_call.
    sm.register_component (6, &component, {});
    ASSERT_EQ (sm.component_registry[6].size(), 1u);
    EXPECT_TRUE ((bool)sm.component_registry[6].begin()->second);

    sm.unregister_component (5, &component);
    sm.unregister_component (6, &component);
    EXPECT_TRUE (sm.component_registry[5].empty());
}

TEST (StateManagerLifetimeThreads, DestructionDropsRegisteredCallbacksAndIgnoresLateUnregisters)
{
    auto processor = std::make_unique<TestProcessor>();
    juce::Component component;
    auto token = std::make_shared<int> (0);
    processor->manager->register_component (3, &component, [token] {});
    // Two owners: the test itself and the callback copy held in the registry.
    EXPECT_EQ (token.use_count(), 2);

    // With destroying set, unregister_component leaves the registry as it is, as the entry still
    // present below shows.
    processor->manager->destroying = true;
    processor->manager->unregister_component (3, &component);
    EXPECT_EQ (processor->manager->component_registry[3].size(), 1u);

    processor.reset();
    // Destroying the processor frees the stored callback, so the token drops back to the test's
    // own reference.
    EXPECT_EQ (token.use_count(), 1);
}
