/*
 * Tests a toggle bound to one flow parameter. The fixture places it in a host component at fixed
 * bounds and drives it with a simulated mouse. Each test then reads back the parameter value, the
 * begin/end gesture counts and the undo history. The constructor and undo() both sync the value
 * tree state first, so each gesture lands as its own undo step.
 */
#include "ui/ControlTestSupport.h"
#include "ui/fx/FlowToggle.h"

#include <gtest/gtest.h>

namespace
{
struct Flow : ::testing::Test, ControlFixture
{
    const ParameterIndex flow = pidx::FX_FLOW_FLOW_BC;
    FlowToggle toggle{&sm, flow};
    MouseDriver mouse{toggle};

    Flow()
    {
        toggle.setBounds (404, 573, 24, 24);
        host.addAndMakeVisible (toggle);
        // Syncing before clearing the history means each test starts with nothing to undo.
        sm.apvts->copyState();
        sm.undo_manager.clearUndoHistory();
    }

    void undo()
    {
        sm.apvts->copyState(); // the value tree state's timer would catch up between gestures
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
};
} // namespace

TEST_F (Flow, APressFlipsAtOnceAndTheReleaseEndsTheGesture)
{
    EXPECT_EQ (toggle.getName(), "B>C");
    mouse.press ({12, 12});
    EXPECT_TRUE (toggle.isOn());
    EXPECT_EQ (value (flow), 1.0f);
    // The pair counts begun and ended gestures: the press opens one and sets the value at once,
    // before any release.
    EXPECT_EQ (gestures.of (flow), std::make_pair (1, 0));
    mouse.drag ({14, 14}); // holding does nothing more
    EXPECT_TRUE (toggle.isOn());
    mouse.release ({14, 14});
    // The release closes the gesture the press opened, and the drag opened none.
    EXPECT_EQ (gestures.of (flow), std::make_pair (1, 1));
    mouse.click ({12, 12});
    EXPECT_FALSE (toggle.isOn());
}

TEST_F (Flow, ADoubleClickLeavesTheSwitchAsItWasAsTwoUndoSteps)
{
    // The two presses of a double-click, with the value tree catching up between them as its timer
    // would, then the double-click event itself.
    mouse.click ({12, 12});
    sm.apvts->copyState();
    mouse.click ({12, 12});
    sm.apvts->copyState();
    // The two clicks turn the switch on and then off, and the double-click event adds no third
    // change, so the value ends at 0.
    toggle.mouseDoubleClick (mouseEventAt (toggle, {12, 12}, leftButton, 2));
    EXPECT_EQ (value (flow), 0.0f);
    // The history holds the two clicks as separate steps, so undoing walks back 0 → 1 → 0 and then
    // runs out.
    undo();
    EXPECT_EQ (value (flow), 1.0f);
    undo();
    EXPECT_EQ (value (flow), 0.0f);
    EXPECT_FALSE (sm.undo_manager.canUndo());
}

TEST_F (Flow, ARightClickTurnsAnActiveSwitchOffAsOneReset)
{
    // The test starts with the switch on and an empty history, so the right-click's reset is the
    // only step and turns it off.
    sm.set_parameter_value (flow, 1.0f);
    sm.apvts->copyState();
    sm.undo_manager.clearUndoHistory();
    mouse.press ({12, 12}, rightButton);
    mouse.release ({12, 12});
    sm.apvts->copyState();
    EXPECT_FALSE (toggle.isOn());
    EXPECT_EQ (undoName(), "Reset Parameter");
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (Flow, TheLedFillsTheToggleAsFarAsItsAspectAllows)
{
    const juce::Rectangle<int> led (0, 0, 50, 50);
    using R = juce::Rectangle<float>;
    // The LED's 50×50 image is square, so its area is the largest centred square. For 24×30 the
    // side is 24 and the top is (30−24)/2 = 3. For 40×20 the side is 20 and the left is (40−20)/2
    // = 10.
    EXPECT_EQ (FlowToggle::ledArea ({0, 0, 12, 12}, led), R (0, 0, 12, 12));
    EXPECT_EQ (FlowToggle::ledArea ({0, 0, 24, 30}, led), R (0, 3, 24, 24));
    EXPECT_EQ (FlowToggle::ledArea ({0, 0, 40, 20}, led), R (10, 0, 20, 20));

    // Off: nothing drawn, so the art's unlit LED shows. On: the lit LED, only inside its area.
    toggle.setSize (24, 30);
    const auto shot = [this] { return toggle.createComponentSnapshot (toggle.getLocalBounds(), true, 1.0f); };
    const auto off = shot();
    sm.set_parameter_value (flow, 1.0f);
    const auto on = shot();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 24; ++x)
        {
            ASSERT_EQ (off.getPixelAt (x, y).getAlpha(), 0);
            // With the 24×30 size, rows 0–2 and 27–29 lie outside the LED's area found above.
            if (y < 3 || y >= 27)
            {
                ASSERT_EQ (on.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            }
        }
    // The centre (12,15) lies inside the area, where the lit LED is nearly opaque and more green
    // than red.
    const auto centre = on.getPixelAt (12, 15);
    EXPECT_GT (centre.getAlpha(), 200);
    EXPECT_GT (centre.getGreen(), centre.getRed());
}
