/*
 * Tests TextParamSlider, a one-line text control that shows a parameter as label, value and unit.
 * It edits the value by clicks, drags and right presses. A click toggles a two-state switch, steps
 * a choice to its next entry and leaves a plain number alone. A drag moves the value pixel by
 * pixel, with Shift for finer steps.
 */
#include "ui/ControlTestSupport.h"
#include "ui/controls/TextParamSlider.h"
#include "ui/theme/Typefaces.h"

#include <gtest/gtest.h>

namespace
{
struct TextSlider : ::testing::Test, ControlFixture
{
    // A 160 × 20 slider on `sm` for the given parameter.
    std::unique_ptr<TextParamSlider> make (ParameterIndex index)
    {
        auto slider = std::make_unique<TextParamSlider> (&sm, index);
        slider->setSize (160, 20);
        return slider;
    }
};
} // namespace

TEST_F (TextSlider, ShowsLabelValueAndUnit)
{
    struct Case
    {
        ParameterIndex index;
        float value;
        const char* text;
    };
    // Each case stores a value and expects the full text. The cases cover decibels, plain numbers,
    // milliseconds, a two-decimal Q, choice names, an off/on switch, a ratio, a percentage and a
    // choice with units.
    const Case cases[] = {
        {pidx::TD_THRESHOLD_A, -6.0f, "Thresh 1: -6.0dB"},
        {pidx::TD_SENSITIVITY_A, 50.0f, "Sens: 50"},
        {pidx::TD_HOLD_A, 0.0f, "Hold: 0ms"},
        {pidx::TD_EQ_LOWCUT_Q_A, 0.707f, "Q: 0.71"},
        {pidx::TD_DETECTION_MODE, 0.0f, "Mode: Percussive"},
        {pidx::TD_ADAPTIVE_ZOOM, 0.0f, "AutoZoom: Off"},
        {pidx::GLOBAL_SC_RATIO, 64.0f, "Ratio: 64:1"},
        {pidx::GLOBAL_INPUT_GAIN, 0.0f, "In: 0.0dB"},
        {pidx::GLOBAL_MIX, 100.0f, "Mix: 100%"},
        {pidx::TD_EQ_LOWCUT_SLOPE_A, 3.0f, "LC Slope: 24dB/oct"},
    };
    for (const auto& c : cases)
    {
        sm.set_parameter_value (c.index, c.value);
        EXPECT_EQ (make (c.index)->getDisplayText(), c.text);
    }

    // A choice number without an entry is shown as a number (band 1's types are stored as 2 and 3).
    const auto band1Type = pidx::laneBand (1, 1, pidx::BAND_TYPE);
    auto slider = make (band1Type);
    // With the label hidden only the value remains. The stored 2 has no entry, so it shows as the
    // number 2.0.
    slider->showLabel = false;
    EXPECT_EQ (slider->getDisplayText(), "2.0");
}

TEST_F (TextSlider, AClickTogglesASwitchStepsAChoiceAndLeavesANumberAlone)
{
    const auto zoom = pidx::TD_ADAPTIVE_ZOOM;
    const auto mode = pidx::TD_DETECTION_MODE;
    const auto sens = pidx::TD_SENSITIVITY_A;
    sm.set_parameter_value (zoom, 0.0f);
    sm.set_parameter_value (mode, 0.0f);
    sm.set_parameter_value (sens, 50.0f);

    auto zoomSlider = make (zoom);
    std::vector<float> reported;
    // onValueChange reports each new value: 1, then 0, for the two clicks.
    zoomSlider->onValueChange = [&reported] (float v) { reported.push_back (v); };
    MouseDriver{*zoomSlider}.click ({5, 5});
    EXPECT_FLOAT_EQ (value (zoom), 1.0f);
    MouseDriver{*zoomSlider}.click ({5, 5});
    EXPECT_FLOAT_EQ (value (zoom), 0.0f);
    EXPECT_EQ (reported, (std::vector<float>{1.0f, 0.0f}));

    auto modeSlider = make (mode);
    std::vector<juce::String> shown;
    // Three clicks walk the three detection modes and wrap from the last back to the first.
    for (int i = 0; i < 3; ++i)
    {
        MouseDriver{*modeSlider}.click ({5, 5});
        shown.push_back (modeSlider->getDisplayText());
    }
    EXPECT_EQ (shown, (std::vector<juce::String>{"Mode: Sustained", "Mode: Adaptive", "Mode: Percussive"}));

    auto sensSlider = make (sens);
    // A click on a numeric parameter changes nothing, and every click kept its gestures balanced.
    MouseDriver{*sensSlider}.click ({5, 5});
    EXPECT_FLOAT_EQ (value (sens), 50.0f);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (TextSlider, AOnePixelDragIsADragAndTheReleaseDoesNotToggle)
{
    const auto zoom = pidx::TD_ADAPTIVE_ZOOM;
    sm.set_parameter_value (zoom, 0.0f);
    auto slider = make (zoom);
    MouseDriver mouse{*slider};
    // A one-pixel move already counts as a drag, so the release does not toggle. Instead the value
    // moves by 0.01 of its 0 to 1 range.
    mouse.press ({5, 5});
    mouse.drag ({6, 5});
    mouse.release ({6, 5});
    EXPECT_NEAR (value (zoom), 0.01f, 1e-5f);
}

TEST_F (TextSlider, ADragOnASteppedHostParameterMovesItAlsoWithShift)
{
    // Input gain: 0.1 dB steps over 30 dB; a Shift pixel is 0.015 dB, less than half a step.
    const auto gain = pidx::GLOBAL_INPUT_GAIN;
    // Twenty Shift pixels (20 × 0.015 dB) and one plain pixel (0.01 × 30 dB) both come to 0.3 dB,
    // three steps. The text must show this before the release.
    for (const auto& [mods, pixels, expected] : {std::tuple{shiftLeft, 20, 0.3f}, {leftButton, 1, 0.3f}})
    {
        sm.set_parameter_value (gain, 0.0f);
        auto slider = make (gain);
        MouseDriver mouse{*slider};
        mouse.press ({0, 10}, mods);
        for (int x = 1; x <= pixels; ++x)
            mouse.drag ({x, 10}, mods);
        EXPECT_EQ (slider->getDisplayText(), "In: " + juce::String (expected, 1) + "dB");
        mouse.release ({pixels, 10});
        EXPECT_NEAR (value (gain), expected, 1e-4f);
    }
}

TEST_F (TextSlider, ARightPressResetsAndADragWithItHeldContinuesFromTheDefault)
{
    const auto sens = pidx::TD_SENSITIVITY_A;
    // From 90, a right press resets to the default 50. The 10-pixel drag with that button still
    // held adds 10, reaching 60.
    sm.set_parameter_value (sens, 90.0f);
    auto slider = make (sens);
    MouseDriver mouse{*slider};
    mouse.press ({0, 0}, rightButton);
    EXPECT_FLOAT_EQ (value (sens), 50.0f);
    mouse.drag ({10, 0}, rightButton);
    mouse.release ({10, 0});
    EXPECT_NEAR (value (sens), 60.0f, 1e-3f);
}

TEST_F (TextSlider, TheIdealWidthDoesNotDependOnTheHeight)
{
    sm.set_parameter_value (pidx::TD_SENSITIVITY_A, 50.0f);
    auto slider = make (pidx::TD_SENSITIVITY_A);
    // The text's width in the 14-point mono font, rounded up, must match at both heights below.
    const auto expected = (int)std::ceil (Typefaces::monoFont (14.0f).getStringWidthFloat ("Sens: 50"));
    slider->setSize (100, 12);
    EXPECT_EQ (slider->get_ideal_width(), expected);
    slider->setSize (100, 40);
    EXPECT_EQ (slider->get_ideal_width(), expected);
}

TEST_F (TextSlider, HoveringUnderlinesTheText)
{
    auto slider = make (pidx::TD_SENSITIVITY_A);
    slider->centred = true;
    // Counts the pixels of one row with an alpha above 40.
    const auto rowHasInk = [&slider] (int y)
    {
        const auto image = slider->createComponentSnapshot (slider->getLocalBounds(), true, 1.0f);
        int ink = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 40 ? 1 : 0;
        return ink;
    };
    // Underline row: 10, half the 20-pixel height, plus (int)(0.45 · 0.7 · 20) = (int)6.3 = 6,
    // giving y = 16.
    const int underlineY = 10 + (int)(0.45f * 0.7f * 20.0f);
    const int plain = rowHasInk (underlineY);
    MouseDriver{*slider}.enter ({5, 5});
    // Hovering must add more than 20 inked pixels to that row.
    EXPECT_GT (rowHasInk (underlineY), plain + 20);
}
