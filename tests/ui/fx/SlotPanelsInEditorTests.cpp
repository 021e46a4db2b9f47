/*
 * Tests the editor's three effect slot panels and its four flow toggles in a real processor
 * window. The tests check fixed bounds, which effect set each slot shows when the window opens,
 * and how changes reach the panels. Those changes come from outside, from undo, or from a slot's
 * own controls. A change made through the state manager shows only after runPendingUiUpdates,
 * which stands for the editor's next tick, so the tests call it between a change and its check.
 */
#include "plugin/PluginProcessor.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/fx/PitchEffectUI.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

/** A processor and its window, as a host would have them; members go in reverse order, the
    gesture counter and the window before the processor. */
struct SlotPanelsInEditor : ::testing::Test
{
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    StateManager& sm = *processor->stateManager;
    // The fixture owns the window; resetting it closes the editor while the processor and its
    // state stay.
    std::unique_ptr<juce::AudioProcessorEditor> window{processor->createEditorIfNeeded()};
    GestureCounter gestures{*processor};

    AudioPluginAudioProcessorEditor& editor()
    {
        // The cast gives access to the concrete editor's slot panels and flow toggles.
        return *dynamic_cast<AudioPluginAudioProcessorEditor*> (window.get());
    }
    FXSlotPanel& panel (int slot) { return *editor().getSlotPanel (slot); }

    /** A change from outside the window (host, automation, undo, preset), then the next tick. */
    void hostSets (ParameterIndex index, float value)
    {
        sm.set_parameter_value (index, value);
        editor().runPendingUiUpdates();
    }

    /** The set shown in a slot, or −1. */
    int shownEffect (int slot)
    {
        // Effect UIs are checked in index order, so if more than one were shown the lowest index
        // would win.
        for (int k = 0; k < FXSlotPanel::kNumEffects; ++k)
            if (panel (slot).getEffectUI (k)->isShown())
                return k;
        return -1;
    }
};
} // namespace

TEST_F (SlotPanelsInEditor, SlotPanelsAndFlowTogglesSitAtTheirBounds)
{
    auto& e = editor();
    // Slot left edges; dx shifts slot A's expected bounds, e.g. slot B gets dx = 203 and a
    // selector x of 64 + 203 = 267.
    const int slotX[] = {35, 238, 442};
    for (int slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE (slot);
        auto& p = panel (slot);
        const int dx = slotX[slot] - slotX[0];
        EXPECT_EQ (p.getSelector().getBounds(), Rect (64 + dx, 455, 113, 115));
        // Selector and knobs are children of the editor itself, so their bounds are in editor
        // coordinates.
        EXPECT_EQ (p.getSelector().getParentComponent(), &e);
        const auto& ui = *p.getEffectUI (shownEffect (slot));
        EXPECT_EQ (ui.getKnob (3).getBounds(), Rect (119 + dx, 654, 52, 52));
        EXPECT_EQ (ui.getKnob (3).getParentComponent(), &e);
    }
    // Two 24 px toggles on the panels and two 12 px ones in the diagram; toggles 0 and 2 share one
    // parameter index, as do 1 and 3.
    const Rect flows[] = {{199, 573, 24, 24}, {404, 573, 24, 24}, {769, 417, 12, 12}, {819, 417, 12, 12}};
    const ParameterIndex flowIndex[] = {353, 354, 353, 354};
    for (int i = 0; i < 4; ++i)
    {
        // The assertion stops the loop before a null toggle is dereferenced.
        ASSERT_NE (e.getFlowToggle (i), nullptr);
        EXPECT_EQ (e.getFlowToggle (i)->getBounds(), flows[i]) << i;
        EXPECT_EQ (e.getFlowToggle (i)->getParameterIndex(), flowIndex[i]) << i;
    }
}

TEST_F (SlotPanelsInEditor, TheWindowOpensOnEachSlotsStoredEffect)
{
    // The defaults: pitch in A, bitcrush in B, reverb in C.
    EXPECT_EQ (shownEffect (0), 5);
    EXPECT_EQ (shownEffect (1), 0);
    EXPECT_EQ (shownEffect (2), 6);
    // Slot C's default effect shows the sync switch, while slot A's does not.
    EXPECT_TRUE (panel (2).getSyncButton().isVisible());
    EXPECT_FALSE (panel (0).getSyncButton().isVisible());

    // A window opened on a changed state shows it at once.
    window.reset();
    sm.set_parameter_value (pidx::slot (1, pidx::FX_EFFECT), 7.0f);
    sm.set_parameter_value (pidx::slot (1, pidx::FX_SYNC), 1.0f);
    window.reset (processor->createEditorIfNeeded());
    EXPECT_EQ (shownEffect (1), 7);
    auto& chop = *panel (1).getEffectUI (7);
    // With sync on, the visible first knob is the synced one.
    EXPECT_EQ (chop.getVisibleKnob (0), chop.getSyncedKnob (0));
}

TEST_F (SlotPanelsInEditor, AnEffectOrSyncChangeFromOutsideShowsOnTheNextTick)
{
    const auto effectB = pidx::slot (1, pidx::FX_EFFECT), syncB = pidx::slot (1, pidx::FX_SYNC);
    sm.set_parameter_value (effectB, 1.0f);
    EXPECT_EQ (shownEffect (1), 0); // nothing moves before the tick
    editor().runPendingUiUpdates();
    EXPECT_EQ (shownEffect (1), 1);
    EXPECT_TRUE (panel (1).getSyncButton().isVisible());

    auto& delay = *panel (1).getEffectUI (1);
    // Sync alone switches the delay's second knob between the synced and free time parameters on
    // the next tick.
    hostSets (syncB, 1.0f);
    EXPECT_EQ (delay.getVisibleKnob (1), delay.getSyncedKnob (1));
    EXPECT_EQ (delay.getVisibleKnob (1)->getParameterIndex(), pidx::slot (1, pidx::FX_DELAY_TIME_SYNC));
    hostSets (syncB, 0.0f);
    EXPECT_EQ (delay.getVisibleKnob (1)->getParameterIndex(), pidx::slot (1, pidx::FX_DELAY_TIME));

    // To bitcrush and back: the switch goes and returns with the knob that matches the sync value.
    hostSets (effectB, 0.0f);
    EXPECT_FALSE (panel (1).getSyncButton().isVisible());
    EXPECT_FALSE (panel (1).getSyncCaption().isVisible());
    // Sync changed while bitcrush shows moves nothing visible, but the delay comes back with its
    // synced knob.
    hostSets (syncB, 1.0f);
    EXPECT_EQ (shownEffect (1), 0);
    hostSets (effectB, 1.0f);
    EXPECT_TRUE (panel (1).getSyncButton().isVisible());
    EXPECT_EQ (delay.getVisibleKnob (1), delay.getSyncedKnob (1));

    // The other slots never moved.
    EXPECT_EQ (shownEffect (0), 5);
    EXPECT_EQ (shownEffect (2), 6);
}

TEST_F (SlotPanelsInEditor, AnUndoneEffectChangeShowsThePreviousSetOnTheNextTick)
{
    // An empty history means the one undo below reverts only the selector click.
    sm.apvts->copyState();
    sm.undo_manager.clearUndoHistory();
    auto& selectorA = panel (0).getSelector();
    // Rows are 12 px tall, so y = 42 is the middle of row 3 (36–47).
    MouseDriver{selectorA}.click ({40, 12 * 3 + 6}); // "grain"
    sm.apvts->copyState();                           // the value tree state's timer would catch up here
    editor().runPendingUiUpdates();
    EXPECT_EQ (shownEffect (0), 3);

    {
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    // After the undo restores the effect parameter, the tick brings back both the shown set and
    // the selector's frame.
    editor().runPendingUiUpdates();
    EXPECT_EQ (shownEffect (0), 5);
    EXPECT_EQ (selectorA.currentFrame(), 5);
}

TEST_F (SlotPanelsInEditor, ThePitchModeSwitchRebindsItsKnobsOnTheNextTick)
{
    const auto s = SlotParameterIndices::forSlot (2);
    // Pitch goes into slot C here, where it has a mode switch but no sync switch.
    hostSets (pidx::slot (2, pidx::FX_EFFECT), 5.0f);
    auto& pitch = dynamic_cast<PitchEffectUI&> (*panel (2).getEffectUI (5));
    EXPECT_TRUE (pitch.getModeSwitch().isVisible());
    EXPECT_FALSE (panel (2).getSyncButton().isVisible());

    // Each click flips the mode parameter; after the tick, the first two knobs rebind to the Hz
    // parameters and then back.
    click (pitch.getModeSwitch());
    editor().runPendingUiUpdates();
    EXPECT_EQ (sm.param_values[s.pitchHzMode]->load(), 1.0f);
    EXPECT_EQ (pitch.getKnob (0).getParameterIndex(), s.pitchHzFreq);
    EXPECT_EQ (pitch.getKnob (1).getParameterIndex(), s.pitchStereoDetuneHz);

    click (pitch.getModeSwitch());
    editor().runPendingUiUpdates();
    EXPECT_EQ (pitch.getKnob (0).getParameterIndex(), s.pitchFreqShift);
    EXPECT_EQ (pitch.getKnob (1).getParameterIndex(), s.pitchStereoDetune);
}

TEST_F (SlotPanelsInEditor, SlotControlsEditTheirOwnSlot)
{
    // Each slot's mix knob, dragged up, raises its own slot's dry/wet and no other.
    for (int slot = 0; slot < 3; ++slot)
        sm.set_parameter_value (pidx::slot (slot, pidx::FX_DRYWET), 0.0f);
    auto& mixB = panel (1).getEffectUI (shownEffect (1))->getKnob (3);
    MouseDriver mouse{mixB};
    // The drag runs from the centre of the 52 px knob 20 px upward, enough to lift the value above
    // 10.
    mouse.press ({26, 26});
    mouse.drag ({26, 6});
    mouse.release ({26, 6});
    EXPECT_GT (sm.param_values[pidx::slot (1, pidx::FX_DRYWET)]->load(), 10.0f);
    EXPECT_EQ (sm.param_values[pidx::slot (0, pidx::FX_DRYWET)]->load(), 0.0f);
    EXPECT_EQ (sm.param_values[pidx::slot (2, pidx::FX_DRYWET)]->load(), 0.0f);

    // Slot C's selector, clicked on its "delay" row, changes slot C; the window follows.
    auto& selectorC = panel (2).getSelector();
    // Row 1 spans y 12–23, so y = 18 hits its middle.
    MouseDriver{selectorC}.click ({40, 12 + 6});
    editor().runPendingUiUpdates();
    EXPECT_EQ (sm.param_values[pidx::slot (2, pidx::FX_EFFECT)]->load(), 1.0f);
    EXPECT_EQ (shownEffect (2), 1);
    EXPECT_EQ (shownEffect (1), 0);
    // Every gesture begun by the knob drag and the selector click has ended.
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (SlotPanelsInEditor, BothTogglesOfASwitchLightTogether)
{
    auto& panelAB = *editor().getFlowToggle (0);
    auto& diagramAB = *editor().getFlowToggle (2);
    // Toggles are drawn as part of the whole window, so each LED is sampled from a window snapshot
    // at the toggle's centre.
    const auto ledPixel = [this] (FlowToggle& t)
    {
        const auto shot = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        return shot.getPixelAt (t.getBounds().getCentreX(), t.getBounds().getCentreY());
    };
    const auto panelOff = ledPixel (panelAB), diagramOff = ledPixel (diagramAB);
    // Clicking the panel toggle sets the parameter it shares with diagram toggle 2, so both light,
    // while toggle 1's parameter stays off.
    click (panelAB);
    EXPECT_TRUE (diagramAB.isOn());
    EXPECT_NE (ledPixel (panelAB), panelOff);
    EXPECT_NE (ledPixel (diagramAB), diagramOff);
    EXPECT_FALSE (editor().getFlowToggle (1)->isOn());
}
