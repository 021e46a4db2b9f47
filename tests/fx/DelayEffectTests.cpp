/*
 * Exercises the stereo delay through the shared time-effect helpers, where `run` feeds a
 * per-sample generator through the effect with one parameter group, sync flag and tempo, and
 * returns the left and right outputs. `delayGroup` packs the settings in the order the parameter
 * struct takes them, and `impulseAt` makes a one-sample click on both channels. The cases check
 * where the echo lands (free, synced, clamped and after a reset over full lines), that full
 * feedback on loud noise stays bounded, that full width drops the right input, and that time
 * changes leave no step in the output.
 */
#include "TimeEffectTestHelpers.h"
#include "fx/DelayEffect.h"
#include "fx/SoftSaturate.h"

#include <gtest/gtest.h>

#include <limits>

using namespace timefx;

namespace
{
constexpr float sr = 48000.0f;

// Field order of the returned struct: feedback, a field kept at 0, time in ms, sync index, width,
// dry/wet.
FxSlotParams::Delay delayGroup (float timeMs, float feedback, float width, float dryWet,
                                float timeSync = 3.0f)
{
    return {feedback, 0.0f, timeMs, timeSync, width, dryWet};
}

StereoInput impulseAt (int at)
{
    return [at] (int i, float& l, float& r) { l = r = (i == at ? 1.0f : 0.0f); };
}
} // namespace

TEST (DelayEffect, ImpulseReturnsAtTheExactDelayEvenAfterResetOverOldAudio)
{
    struct Case
    {
        const char* name;
        bool sync;
        float time, timeSync;
        double bpm;
        int expectedDelay;
        bool dirtyLines;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Synced times follow the tempo: "1/4" at 120 BPM is 0.5 s, or 24000 samples. "1/1" at 60 BPM
    // asks 4 s, and at 120 BPM 2 s (96000 samples); both are held to the line's 2 × 48000 − 2 =
    // 95998.
    const Case cases[] = {
        {"250 ms free", false, 250.0f, 0.0f, 120.0, 12000, false},
        {"250 ms free after reset", false, 250.0f, 0.0f, 120.0, 12000, true},
        {"1/4 at 120 BPM", true, 0.0f, 3.0f, 120.0, 24000, false},
        {"continuous sync value takes its integer part", true, 0.0f, 3.9f, 120.0, 24000, false},
        {"1/1 at 60 BPM is clamped to the line", true, 0.0f, 0.0f, 60.0, 2 * 48000 - 2, true},
        {"out-of-range sync index reads 1/1", true, 0.0f, 10.0f, 120.0, 2 * 48000 - 2, false},
        {"non-finite sync index reads 1/1", true, 0.0f, nan, 120.0, 2 * 48000 - 2, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DelayEffect delay (sr);
        const auto group = delayGroup (c.time, 0.0f, 0.0f, 100.0f, c.timeSync);
        // 2 s plus 500 samples of noise at 90 % feedback fill the whole line before the reset, so
        // a stale sample left behind would show up before or after the echo.
        if (c.dirtyLines)
        {
            Noise noise;
            run (delay, delayGroup (c.time, 90.0f, 30.0f, 100.0f, c.timeSync), c.sync, c.bpm, 2 * 48000 + 500,
                 [&] (int, float& l, float& r) { l = r = noise.next(); });
            delay.reset();
        }

        // 50 extra samples past the echo give a tail that must stay silent, since feedback is 0.
        const auto out = run (delay, group, c.sync, c.bpm, c.expectedDelay + 50, impulseAt (0));
        // Dry/wet 100 is capped at 0.98, so the echo carries √0.98 of the saturated impulse.
        const float echo = softSaturate (1.0f) * std::sqrt (0.98f);
        for (auto* channel : {&out.left, &out.right})
        {
            // The check starts at index 1 because sample 0 still carries the dry part that a 0.98
            // wet mix lets through.
            EXPECT_EQ (maxAbs (*channel, 1, (size_t)c.expectedDelay), 0.0f);
            EXPECT_NEAR ((*channel)[(size_t)c.expectedDelay], echo, 0.003f);
            EXPECT_EQ (maxAbs (*channel, (size_t)c.expectedDelay + 1), 0.0f);
        }
    }
}

TEST (DelayEffect, FullFeedbackOnLoudInputStaysBounded)
{
    DelayEffect delay (sr);
    Noise noise;
    // Input noise is scaled by 4, so the dry share alone can reach 4.
    const auto out =
        run (delay, delayGroup (10.0f, 100.0f, 50.0f, 50.0f), false, 120.0, 5 * 48000,
             [&] (int, float& l, float& r) { l = 4.0f * noise.next(), r = 4.0f * noise.next(); });
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i]));
        // Dry part at most 4, the saturated line at most 1.
        ASSERT_LE (std::abs (out.left[i]), 5.0f);
        ASSERT_LE (std::abs (out.right[i]), 5.0f);
    }
}

TEST (DelayEffect, FullWidthIgnoresTheRightInput)
{
    DelayEffect delay (sr);
    const auto group = delayGroup (50.0f, 80.0f, 100.0f, 50.0f);
    run (delay, group, false, 120.0, 24000, silence()); // let the width settle at 1
    Noise noise;
    const auto out = run (delay, group, false, 120.0, 48000,
                          [&] (int i, float& l, float& r) { l = 0.0f, r = i < 24000 ? noise.next() : 0.0f; });
    EXPECT_LT (maxAbs (out.left), 1e-4f);
    // With 80 % feedback, anything from the right input that reached the line would still be
    // audible in the second half.
    EXPECT_LT (maxAbs (out.right, 24000), 1e-4f) << "an echo of the right input";
}

TEST (DelayEffect, TimeChangesMakeNoDiscontinuity)
{
    // 230 Hz: the 150 ms jump is 34.5 cycles, so switching taps abruptly would flip the phase.
    for (float newTime : {254.0f, 400.0f, 100.0f})
    {
        SCOPED_TRACE (newTime);
        DelayEffect delay (sr);
        const auto input = sine (230.0, sr, 0.5f);
        // The first run settles the line at 250 ms; the second continues the same sine (index
        // offset 48000) at the new time.
        run (delay, delayGroup (250.0f, 0.0f, 0.0f, 100.0f), false, 120.0, 48000, input);
        const auto out = run (delay, delayGroup (newTime, 0.0f, 0.0f, 100.0f), false, 120.0, 24000,
                              [&] (int i, float& l, float& r) { input (i + 48000, l, r); });
        float largestStep = 0.0f;
        for (size_t i = 1; i < out.left.size(); ++i)
            largestStep = std::max (largestStep, std::abs (out.left[i] - out.left[i - 1]));
        // A 0.5 sine at 230 Hz moves by at most 0.015 per sample; the crossfade adds little to it.
        EXPECT_LT (largestStep, 0.025f);
    }
}
