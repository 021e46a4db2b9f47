/*
 * Checks what a freshly built PluginProcessor's StateManager holds before anything is edited. Each
 * table parameter starts at its default and maps back from its ID. The host parameters reach the
 * host in table order, with their text converters. A bare StateManager creates its preset folders.
 * The last test also shows that two processors keep separate values and undo managers.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (StateManagerConstruction, EveryParameterStartsAtItsDefault)
{
    PluginProcessor processor;
    auto& sm = *processor.stateManager;

    // Walks the parameter tables by index. Each entry needs a live atomic value holding its
    // default, a reverse map from ID back to the same index, and a clear dirty flag.
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        ASSERT_NE (sm.param_values[i], nullptr);
        EXPECT_EQ (sm.param_values[i]->load(), param_defaults[i]) << param_ids[i];
        EXPECT_EQ (sm.index_by_id.at (param_ids[i]), i);
        EXPECT_FALSE (sm.dirty_flags[i].load());
    }

    EXPECT_EQ (sm.properties_tree.getType(), StateIds::PROPERTIES);
    EXPECT_EQ (sm.properties_tree.getNumProperties(), 206);
    // Every stored property must hold a double from the start, checked by walking the tree's
    // properties by position.
    for (int p = 0; p < sm.properties_tree.getNumProperties(); ++p)
        EXPECT_TRUE (sm.properties_tree.getProperty (sm.properties_tree.getPropertyName (p)).isDouble());

    EXPECT_EQ (sm.preset_state.getNumProperties(), 1);
    EXPECT_EQ (sm.preset_state.getProperty (StateIds::PRESET_NAME).toString(), "INIT");
    EXPECT_FALSE (sm.changed_flag.load());
    // A new manager begins with modified_flag and preset_display_dirty raised, but changed_flag
    // and status_dirty clear.
    EXPECT_TRUE (sm.modified_flag.load());
    EXPECT_TRUE (sm.preset_display_dirty.load());
    EXPECT_FALSE (sm.status_dirty.load());
    EXPECT_NE (sm.update_checker, nullptr);
}

TEST (StateManagerConstruction, HostSeesTheHostParametersInTableOrder)
{
    PluginProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 158);

    // next walks the host's list while i walks the table, skipping entries whose param_is_host is
    // zero. The two line up only if the host list holds the host parameters in table order with
    // none missing.
    int next = 0;
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        if (param_is_host[i] == 0)
            continue;
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (params[next++]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), param_ids[i]);
        EXPECT_EQ (p->getName (100), param_names[i]);
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getVersionHint(), 0x10100);
        EXPECT_FLOAT_EQ (p->get(), param_defaults[i]);
    }
}

TEST (StateManagerConstruction, HostTextConvertersFollowTheTable)
{
    PluginProcessor processor;
    auto* threshold = processor.stateManager->apvts->getParameter ("TD_THRESHOLD_A");
    ASSERT_NE (threshold, nullptr);
    // At its starting value the threshold's text is "-6 dB". Typed text with the unit is read back
    // through the same converter, so "-12.4 dB" returns -12.4.
    EXPECT_EQ (threshold->getText (threshold->getValue(), 20), "-6 dB");
    EXPECT_FLOAT_EQ (threshold->convertFrom0to1 (threshold->getValueForText ("-12.4 dB")), -12.4f);

    // A typed non-finite number leaves the parameter where it is.
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-20.0f));
    // getValueForText gives back the current normalised position for "nan", so converting it
    // returns the -20 set just above.
    EXPECT_FLOAT_EQ (threshold->convertFrom0to1 (threshold->getValueForText ("nan")), -20.0f);

    auto* effect = processor.stateManager->apvts->getParameter ("FX_B_EFFECT");
    // A choice parameter's text is its effect name as the table gives it, trailing space included.
    // A typed name maps back to its index, so reverb gives 6.
    EXPECT_EQ (effect->getText (effect->getValue(), 20), "bitcrush ");
    EXPECT_FLOAT_EQ (effect->convertFrom0to1 (effect->getValueForText ("reverb")), 6.0f);
}

TEST (StateManagerConstruction, CreatesMissingPresetFoldersAndInstancesAreIndependent)
{
    // The path lies under a temp file name that is not yet a folder, so the StateManager
    // constructor itself must create Presets and its User child.
    const auto root = juce::File::createTempFile ("vortell-root").getChildFile ("Presets");
    juce::AudioProcessorGraph dummy; // any AudioProcessor can host the parameters
    {
        StateManager a (&dummy, root);
        EXPECT_TRUE (root.isDirectory());
        EXPECT_TRUE (root.getChildFile ("User").isDirectory());
        EXPECT_EQ (a.presets_root, root);
        EXPECT_EQ (a.user_presets_folder, root.getChildFile ("User"));
        EXPECT_EQ (a.preset_extension, ".vortell");
    }
    // Removes the temp parent, which was created as a folder along with Presets.
    root.getParentDirectory().deleteRecursively();

    PluginProcessor p1, p2;
    // setValueNotifyingHost takes a normalised 0..1 position: 0.25 lands as 25 in p1's
    // param_values. p2 keeps its 100, so the two processors share no parameter storage.
    p1.stateManager->apvts->getParameter ("GLOBAL_MIX")->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (p1.stateManager->param_values[pidx::GLOBAL_MIX]->load(), 25.0f);
    EXPECT_FLOAT_EQ (p2.stateManager->param_values[pidx::GLOBAL_MIX]->load(), 100.0f);
    EXPECT_NE (&p1.stateManager->undo_manager, &p2.stateManager->undo_manager);
}
