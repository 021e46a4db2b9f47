/*
 * Tests three small editor buttons. RandomizeButton is checked through its effect on every
 * parameter and on the undo history. TapModeButton is checked through its caption and the
 * performance-mode parameter. LaneSelectorButton is checked through painted pixels and its click
 * callback. Clicks come from MouseDriver, and appearance is read from snapshots.
 */
#include "ui/ControlTestSupport.h"
#include "ui/controls/LaneSelectorButton.h"
#include "ui/controls/RandomizeButton.h"
#include "ui/controls/TapModeButton.h"

#include <gtest/gtest.h>

namespace
{
struct SmallButtons : ::testing::Test, ControlFixture
{
    // Renders the whole component at 1× and reads one pixel.
    static juce::Colour pixel (juce::Component& c, int x, int y)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }
};
} // namespace

TEST_F (SmallButtons, ARandomizeClickChangesEffectsAndSendsAsOneUndoStepNamedRandom)
{
    // A fixed seed makes the random draws repeat from run to run.
    sm.set_random_seed (7);
    sm.undo_manager.clearUndoHistory();
    std::vector<float> before;
    // Records every parameter so the changes, and the undo, can be compared against it.
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        before.push_back (value (i));

    RandomizeButton die (&sm, 2);
    die.setSize (24, 24);
    MouseDriver{die}.click ({5, 5});
    sm.apvts->copyState();

    // A changed parameter counts as a send if its param_randomize_sends entry is nonzero and as an
    // effect otherwise. fxRows counts the rows flagged in param_randomize_fx.
    int changedFx = 0, changedSends = 0, fxRows = 0;
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
    {
        fxRows += param_randomize_fx[i];
        if (value (i) != before[i])
            (param_randomize_sends[i] != 0 ? changedSends : changedFx)++;
    }
    EXPECT_GT (changedFx, fxRows * 9 / 10); // a draw may land on the value a row already had
    // At least 7 sends must change, the preset name must read RANDOM, and the whole click must be
    // a single undo step.
    EXPECT_GE (changedSends, 7);
    EXPECT_EQ (sm.get_preset_display_name (false), "RANDOM");
    EXPECT_EQ (undoName(), "Randomize Parameters");

    {
        // The undo runs under StateLock. Afterwards every parameter must be back at its value from
        // before the click.
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        EXPECT_FLOAT_EQ (value (i), before[i]) << i;
}

TEST_F (SmallButtons, TheTapModeCaptionFollowsPerformanceMode)
{
    sm.set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    TapModeButton tap (&sm);
    tap.setSize (65, 18);
    // Performance mode stored as 1 reads as gate mode, and 0 as latch mode.
    EXPECT_EQ (tap.getCaption(), "GATE MODE");

    MouseDriver{tap}.click ({5, 5});
    EXPECT_EQ (value (pidx::GLOBAL_PERFORMANCE_MODE), 0.0f);
    EXPECT_EQ (tap.getCaption(), "LATCH MODE");
    EXPECT_TRUE (gestures.balanced());

    // A change from the host or a preset reaches the caption through the editor's refresh.
    sm.set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    // refreshFromParameter returns true when the caption had to change; a second call with nothing
    // new returns false.
    EXPECT_TRUE (tap.refreshFromParameter());
    EXPECT_EQ (tap.getCaption(), "GATE MODE");
    EXPECT_FALSE (tap.refreshFromParameter());
}

TEST_F (SmallButtons, AnUnselectedLaneTabBrightensWhenHoveredAndASelectedOneIgnoresIt)
{
    LaneSelectorButton tab (2);
    tab.setSize (24, 18);
    int clicked = 0;
    tab.onClick = [&clicked] (int lane) { clicked = lane; };

    // Pixel (4, 9) lies inside the tab; hovering an unselected tab makes it more opaque.
    const auto plain = pixel (tab, 4, 9);
    MouseDriver{tab}.enter ({5, 5});
    EXPECT_GT (pixel (tab, 4, 9).getAlpha(), plain.getAlpha());

    // Once selected, the pixel holds the lane colour whether or not the pointer is over it.
    tab.selected = true;
    const auto hoveredSelected = pixel (tab, 4, 9);
    MouseDriver{tab}.exit ({5, 5});
    EXPECT_EQ (pixel (tab, 4, 9), hoveredSelected);
    EXPECT_EQ (hoveredSelected, LaneSelectorButton::laneColour (2));

    // The click reports the tab's own lane number.
    MouseDriver{tab}.click ({5, 5});
    EXPECT_EQ (clicked, 2);
}
