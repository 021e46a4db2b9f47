/*
 * Checks the flanger: how closely its fast sine matches `std::sin`, that amount zero is a fixed 1
 * ms delay, and that width zero makes the channels equal. It also measures the LFO rate for free
 * and synced settings by summing `getLfoPhase` steps, and checks that non-finite input leaves the
 * output as if it were silence. Most cases go through the shared `run` helper, but the rate case
 * calls `processSample` itself so it can read the phase after every sample.
 */
#include "TimeEffectTestHelpers.h"
#include "fx/FlangerEffect.h"
#include "fx/SoftSaturate.h"

#include <gtest/gtest.h>

#include <limits>

using namespace timefx;

namespace
{
FxSlotParams::Flanger flangerGroup (float rate, float rateSync, float feedback, float amount, float width,
                                    float dryWet)
{
    // Field order of the struct: rate, sync index, feedback, amount, width, dry/wet.
    return {rate, rateSync, feedback, amount, width, dryWet};
}
} // namespace

TEST (FlangerEffect, FastSineStaysWithinTwoThousandthsOfSine)
{
    float worst = 0.0f;
    // 80001 points in 0.0005 rad steps cover several periods on both sides of zero.
    for (int i = -40000; i <= 40000; ++i)
    {
        const float a = (float)i * 0.0005f; // −20 … 20 rad
        worst = std::max (worst, std::abs (FlangerEffect::fastSine (a) - std::sin (a)));
    }
    EXPECT_LT (worst, 0.002f);
}

TEST (FlangerEffect, AmountZeroIsAFixedDelayOfOneMillisecond)
{
    for (float sr : {48000.0f, 96000.0f})
    {
        SCOPED_TRACE (sr);
        FlangerEffect flanger (sr);
        // Feedback and amount 0 with a fully wet mix leave only the fixed delay.
        const auto group = flangerGroup (2.0f, 0.0f, 0.0f, 0.0f, 100.0f, 100.0f);
        run (flanger, group, false, 120.0, (int)sr, silence()); // smoothed amount and width settle
        // 1 ms is 48 samples at 48 kHz and 96 at 96 kHz.
        const int delay = (int)(sr / 1000.0f);
        // Each call continues the same flanger, so each impulse meets the LFO at a different
        // phase.
        for (int start : {0, 777, 5000}) // at several LFO phases
        {
            const auto out =
                run (flanger, group, false, 120.0, start + delay + 10,
                     [start] (int i, float& l, float& r) { l = i == start ? 1.0f : 0.0f, r = 0.0f; });
            // The impulse comes back soft-saturated at exactly `start + delay`, and every other
            // sample stays below 1e-3.
            EXPECT_NEAR (out.left[(size_t)(start + delay)], softSaturate (1.0f), 1e-3f);
            EXPECT_LT (maxAbs (out.left, 0, (size_t)(start + delay)), 1e-3f);
            EXPECT_LT (maxAbs (out.left, (size_t)(start + delay + 1)), 1e-3f);
        }
    }
}

TEST (FlangerEffect, WidthZeroMakesBothChannelsEqual)
{
    struct Case
    {
        float width;
        bool equal;
    };
    for (const auto c : {Case{0.0f, true}, Case{100.0f, false}})
    {
        SCOPED_TRACE (c.width);
        FlangerEffect flanger (48000.0f);
        const auto group = flangerGroup (1.3f, 0.0f, 60.0f, 80.0f, c.width, 100.0f);
        Noise noiseL (1), noiseR (2);
        const auto out = run (flanger, group, false, 120.0, 72000,
                              [&] (int, float& l, float& r) { l = noiseL.next(), r = noiseR.next(); });
        float largestDifference = 0.0f;
        // The first 24000 samples (0.5 s) are skipped while smoothing settles.
        for (size_t i = 24000; i < out.left.size(); ++i)
            largestDifference = std::max (largestDifference, std::abs (out.left[i] - out.right[i]));
        if (c.equal)
            EXPECT_LT (largestDifference, 1e-6f);
        else
            EXPECT_GT (largestDifference, 0.1f);
    }
}

TEST (FlangerEffect, LfoRunsAtTheFreeOrSyncedRate)
{
    struct Case
    {
        const char* name;
        bool sync;
        float rate, rateSync;
        double bpm;
        double expectedHz;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Expected rates at 120 BPM (2 s bars): index 3 ("1/1") gives 0.5 Hz, index 0 ("4/1", 8 s)
    // 0.125 Hz, index 5 ("1/3") 1.5 Hz, and index 12 ("1/32") 16 Hz. The free rate does not go
    // below 0.01 Hz.
    const Case cases[] = {
        {"1/1 at 120 BPM", true, 0.5f, 3.0f, 120.0, 0.5},
        {"4/1 at 120 BPM", true, 0.5f, 0.0f, 120.0, 0.125},
        {"1/3 at 120 BPM", true, 0.5f, 5.0f, 120.0, 1.5},
        {"1/32 at 120 BPM", true, 0.5f, 12.0f, 120.0, 16.0},
        {"out-of-range sync index reads 4/1", true, 0.5f, 13.0f, 120.0, 0.125},
        {"non-finite sync index reads 4/1", true, 0.5f, nan, 120.0, 0.125},
        {"free 3 Hz", false, 3.0f, 0.0f, 120.0, 3.0},
        {"free rate held at 0.01 Hz", false, 0.001f, 0.0f, 120.0, 0.01},
    };
    constexpr float sr = 48000.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FlangerEffect flanger (sr);
        const auto group = flangerGroup (c.rate, c.rateSync, 0.0f, 50.0f, 50.0f, 50.0f);
        float l, r;
        for (int i = 0; i < (int)sr; ++i) // the rate glides from its initial 0.5 Hz
            flanger.processSample (0.0f, 0.0f, group, c.sync, c.bpm, l, r);
        double cycles = 0.0;
        float previous = flanger.getLfoPhase();
        for (int i = 0; i < 2 * (int)sr; ++i)
        {
            flanger.processSample (0.0f, 0.0f, group, c.sync, c.bpm, l, r);
            const float now = flanger.getLfoPhase();
            // The phase wraps in [0, 1): on a wrap, the step is `now + 1 − previous`. This count
            // needs less than one cycle per sample.
            cycles += now >= previous ? now - previous : now + 1.0f - previous;
            previous = now;
        }
        // Cycles over 2 s, halved to Hz, must agree to within 0.2 %.
        EXPECT_NEAR (cycles / 2.0, c.expectedHz, c.expectedHz * 2e-3);
    }
}

TEST (FlangerEffect, NonFiniteInputActsAsSilence)
{
    // The flanger is never reset, so a poisoned line would stay poisoned for good.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto group = flangerGroup (0.7f, 0.0f, 90.0f, 70.0f, 60.0f, 60.0f);
    auto input = [&] (bool hostile)
    {
        // Each generator gets its own `Noise` with the same start, so both runs see identical
        // noise except at samples 1000–1009.
        return [hostile, inf, nan, noise = Noise()] (int i, float& l, float& r) mutable
        {
            l = noise.next(), r = noise.next();
            if (i >= 1000 && i < 1010)
                l = r = hostile ? (i % 2 ? nan : -inf) : 0.0f;
        };
    };
    FlangerEffect poisoned (48000.0f), clean (48000.0f);
    const auto a = run (poisoned, group, false, 120.0, 20000, input (true));
    const auto b = run (clean, group, false, 120.0, 20000, input (false));
    // Exact equality: NaN and −inf inputs must give the same output, sample for sample, as zeros
    // in the same places.
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}
