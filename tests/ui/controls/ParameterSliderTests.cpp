/*
 * Tests ParameterSlider, the rotary knob, on the lane gain by feeding it scripted presses, drags
 * and releases through MouseDriver. It reads back the stored value, its normalised form, the frame
 * index and the host's tooltip. A plain pixel of drag moves the normalised value by 0.01 and a
 * Shift pixel by a twentieth of that. Horizontal and vertical travel add together.
 */
#include "plugin/SharedResources.h"
#include "ui/ControlTestSupport.h"
#include "ui/controls/ParameterSlider.h"

#include <gtest/gtest.h>

namespace
{
struct Knob : ::testing::Test, ControlFixture
{
    // The lane gain: a host parameter of −15 … +15 dB in 0.1 dB steps, default 0.
    const ParameterIndex index = pidx::lane (1, pidx::LANE_GAIN);
    ParameterSlider knob{&sm, index};
    MouseDriver mouse{knob};

    Knob()
    {
        // Placing the knob at (100, 100) in the host lets the tooltip position be checked in host
        // coordinates.
        knob.setBounds (100, 100, 52, 52);
        host.addAndMakeVisible (knob);
    }

    // One press, drag and release, with the press and the drag carrying the same modifiers.
    void dragBy (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = leftButton)
    {
        mouse.press (from, mods);
        mouse.drag (to, mods);
        mouse.release (to);
    }
};
} // namespace

TEST_F (Knob, AHundredPixelDragSpansTheRangeAndShiftMovesATwentiethAsFar)
{
    struct Case
    {
        const char* what;
        juce::Point<int> to;
        juce::ModifierKeys mods;
        float expectedNormalised;
    };
    // Each case starts from 0 dB, normalised 0.5. A 100-pixel drag right or up reaches 1.0, and
    // 100 left reaches 0.0. Forty Shift pixels add 40 × 0.0005 = 0.02, and 10 right plus 10 up add
    // 0.2 together.
    const Case cases[] = {
        {"right 100", {100, 0}, leftButton, 1.0f},
        {"up 100", {0, -100}, leftButton, 1.0f},
        {"left 100", {-100, 0}, leftButton, 0.0f},
        {"right 40 with Shift", {40, 0}, shiftLeft, 0.5f + 0.02f},
        {"diagonal up 10, right 10", {10, -10}, leftButton, 0.7f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sm.set_parameter_value (index, 0.0f);
        dragBy ({0, 0}, c.to, c.mods);
        EXPECT_NEAR (normalised (index), c.expectedNormalised, 1e-4f);
    }
}

TEST_F (Knob, ManySmallDragsOfAPressAccumulateOnASteppedParameter)
{
    // 0.1 dB steps: one Shift pixel is 0.015 dB, lost if every event restarted from the stored value.
    sm.set_parameter_value (index, 0.0f);
    mouse.press ({0, 0}, shiftLeft);
    for (int x = 1; x <= 20; ++x)
        mouse.drag ({x, 0}, shiftLeft);
    mouse.release ({20, 0});
    EXPECT_NEAR (value (index), 0.3f, 1e-4f);
}

TEST_F (Knob, TheFrameFollowsTheValue)
{
    // 128 frames span the range: −15 dB is frame 0, +15 dB is frame 127, and the midpoint 0.5 ×
    // 127 = 63.5 shows as frame 64.
    for (const auto& [v, frame] : {std::pair{-15.0f, 0}, {0.0f, 64}, {15.0f, 127}})
    {
        sm.set_parameter_value (index, v);
        EXPECT_EQ (knob.getFrameIndex(), frame) << v;
    }
}

TEST_F (Knob, TheReadoutShowsBesideTheKnobWhileDraggingAndTheStoredValueAfterRelease)
{
    auto& tip = host.tooltip;
    sm.set_parameter_value (index, 0.0f);
    // The press alone opens the readout with the stored value's text.
    mouse.press ({10, 10});
    ASSERT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.getText(), sm.get_parameter_text (index));
    // Anchored at (width + 5, height / 2 − 10) of the knob, the box starts 10 right and 20 below it.
    EXPECT_EQ (tip.getPosition(), juce::Point<int> (100 + 52 + 5 + 10, 100 + 26 - 10 + 20));

    mouse.drag ({12, 10}, shiftLeft); // 0.03 dB: the knob's own position, not the snapped value
    // Two Shift pixels add 2 × 0.0005 = 0.001 to the normalised drag value, and the readout
    // formats that value, not the stored one.
    EXPECT_NEAR (knob.getDragValue(), 0.5f + 0.001f, 1e-6f);
    EXPECT_EQ (tip.getText(), sm.apvts->getParameter (param_ids[index])->getText (knob.getDragValue(), 20));

    mouse.release ({12, 10});
    // After release the drag value is below zero and the readout hides. The stored value stays 0
    // dB, since 0.03 dB is under half a 0.1 dB step.
    EXPECT_LT (knob.getDragValue(), 0.0f);
    EXPECT_FALSE (tip.isVisible());
    EXPECT_FLOAT_EQ (value (index), 0.0f);
    EXPECT_EQ (knob.getFrameIndex(), 64);
}

TEST_F (Knob, DraggingOnAfterARightPressStartsFromTheDefault)
{
    sm.set_parameter_value (index, 15.0f);
    // A right press resets to the 0 dB default at once. The 10-pixel drag that follows adds 10 ×
    // 0.01 × 30 dB = 3 dB from there.
    mouse.press ({0, 0}, rightButton);
    EXPECT_FLOAT_EQ (value (index), 0.0f);
    mouse.drag ({10, 0}, rightButton);
    mouse.release ({10, 0});
    EXPECT_NEAR (value (index), 3.0f, 1e-4f);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (Knob, PaintsItsFrameWithoutHoldingUpWhenNoFrameIsCachedYet)
{
    sm.set_parameter_value (index, 15.0f);
    const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (image.isValid());
    // Painting must yield an image whether or not the frame strip is loaded; the cache checks only
    // run when it is.
    if (KnobFrameCache::isStripLoaded())
    {
        EXPECT_TRUE (KnobFrameCache::isCached (127, false));
        // Large frames are cached apart from small ones, so frame 127 must be cached again after
        // switching.
        knob.largeFrames = true;
        knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (KnobFrameCache::isCached (127, true));
        EXPECT_EQ (ParameterSlider::render_frame (127, true).getWidth(), KnobFrameCache::kLargeSize);
        EXPECT_EQ (ParameterSlider::render_frame (127, false).getWidth(), KnobFrameCache::kSmallSize);
    }
}
