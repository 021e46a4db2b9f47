/*
 * Checks conversion between parameter values and display text in both directions, through
 * value_to_text and text_to_value. The cases use rows of each kind: choice lists, dB, percent and
 * unitless values. The value-to-text cases fix the formatting rules, the text-to-value cases fix
 * parsing and what unparseable text gives, and the last two tests cover non-finite and huge input.
 */
#include "params/ParameterTable.h"
#include "params/ParameterValueText.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ParameterValueText, ValueToTextCases)
{
    using namespace pidx;
    struct Case { ParameterIndex index; float value; int maxLength; const char* expected; };
    // Whole values print with no decimals and other values with two. The unit follows after a
    // space, and the space stays when the unit is empty. Choice rows truncate the value to pick a
    // label, so 3.99 shows label 3. A nonzero maxLength cuts the text, so "-15.40 dB" becomes
    // "-15", and a large one adds no padding.
    const Case cases[] = {
        {slot (0, FX_EFFECT), 5.0f, 0, "pitch "},
        {TD_THRESHOLD_A, -6.0f, 0, "-6 dB"},
        {TD_THRESHOLD_A, -6.2f, 0, "-6.20 dB"},
        {lane (1, LANE_GAIN), 1.5f, 0, "1.50 dB"},
        {lane (1, LANE_GAIN), 2.0f, 0, "2 dB"},
        {slot (0, FX_DELAY_TIME_SYNC), 3.0f, 0, "1/4 "},
        {slot (0, FX_DELAY_TIME_SYNC), 3.99f, 0, "1/4 "},
        {slot (0, FX_DELAY_TIME_SYNC), 9.0f, 0, "1/32 "},
        {TD_THRESHOLD_A, -15.4f, 3, "-15"},
        {GLOBAL_MIX, 50.0f, 0, "50 %"},
        {GLOBAL_MIX, 50.0f, 20, "50 %"},
        {GLOBAL_BYPASS, 0.0f, 0, "0 "},
        {TD_DETECTION_MODE, 2.0f, 0, "Adaptive "},
        {slot (1, FX_FLANGER_RATE_SYNC), 3.0f, 0, "1/1 "},
        {lane (1, LANE_MUTE), 0.5f, 0, "0.50 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ (value_to_text (c.index, c.value, c.maxLength), juce::String (c.expected))
            << param_ids[c.index] << " at " << c.value;
}

TEST (ParameterValueText, TextToValueCases)
{
    using namespace pidx;
    struct Case { ParameterIndex index; const char* text; float expected; };
    // Choice text matches its label case-sensitively at the start, so "Pitch" fails. Text that
    // yields no number gives 0, not the -99 passed in. The unit may be in any case and may touch
    // the number, while the bypass row reads " 1" as 0 where the threshold row reads " 12" as 12.
    const Case cases[] = {
        {slot (0, FX_EFFECT), "pitch", 5.0f},
        {slot (0, FX_EFFECT), "pitch anything", 5.0f},
        {slot (0, FX_EFFECT), "Pitch", 0.0f},
        {TD_THRESHOLD_A, "-6.20 dB", -6.2f},
        {TD_THRESHOLD_A, "-6.2 DB", -6.2f},
        {TD_THRESHOLD_A, "-6.2dB", -6.2f},
        {TD_THRESHOLD_A, "   ", 0.0f},
        {TD_THRESHOLD_A, " dB", 0.0f},
        {TD_THRESHOLD_A, " 12", 12.0f},
        {GLOBAL_BYPASS, " 1", 0.0f},
        {slot (2, FX_DELAY_TIME_SYNC), "1/8", 5.0f},
        {GLOBAL_MIX, "75 %", 75.0f},
        {GLOBAL_MIX, "garbage", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (text_to_value (c.index, c.text, -99.0f), c.expected) << param_ids[c.index] << " '" << c.text << "'";
}

TEST (ParameterValueText, NonFiniteTypedValuesLeaveTheParameterWhereItWas)
{
    // Only a non-finite result returns the third argument, the current value; "1e999" and "-1e40"
    // overflow float to infinity and take that same path.
    for (const char* text : {"nan", "inf", "-inf", "NaN dB", "1e999", "-1e40"})
        EXPECT_EQ (text_to_value (pidx::TD_THRESHOLD_A, text, -12.0f), -12.0f) << text;
}

TEST (ParameterValueText, HugeAndNonFiniteValuesStillGiveText)
{
    // Formatting must still produce text for NaN and for a value far past the end of a choice
    // list.
    EXPECT_EQ (value_to_text (pidx::GLOBAL_MIX, std::numeric_limits<float>::quiet_NaN(), 0).isEmpty(), false);
    EXPECT_EQ (value_to_text (pidx::slot (0, pidx::FX_EFFECT), 1.0e30f, 0).isEmpty(), false);
}
