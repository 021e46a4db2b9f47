/*
 * Two tests drive the delay, flanger and grain effects one sample at a time with noise. The first
 * runs four seconds while switching sync on and off and resetting now and then, and expects no
 * heap allocations at all. The second puts each hostile value into every field of every parameter
 * group, at each tempo and both sync settings, and requires every output sample to stay finite.
 * Each hostile case builds fresh effects, so no state carries over from an earlier case.
 */
#include "TimeEffectTestHelpers.h"
#include "fx/DelayEffect.h"
#include "fx/FlangerEffect.h"
#include "fx/GrainEffect.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace timefx;

TEST (TimeEffects, ProcessingAndResetAllocateNothing)
{
    constexpr float sr = 48000.0f;
    DelayEffect delay (sr);
    FlangerEffect flanger (sr);
    GrainEffect grain (sr);
    grain.setRandomSeed (5);
    const FxSlotParams::Delay delayGroup{70.0f, 0.0f, 120.0f, 2.0f, 60.0f, 50.0f};
    const FxSlotParams::Flanger flangerGroup{2.0f, 5.0f, 80.0f, 90.0f, 70.0f, 50.0f};
    Noise noise;

    // Created after the effects and parameter groups, so only the processing loop below is
    // measured.
    AllocationCounter allocations;
    float l, r;
    // 4 × 48000 gives 192000 samples, four seconds of audio.
    for (int i = 0; i < 4 * (int)sr; ++i)
    {
        const float x = noise.next();
        // At this tempo the synced rate is as fast as the grain effect allows: a dense cloud of voices.
        const bool sync = (i / 20000) % 2 == 1;
        // The fourth grain field sweeps from -24 to 23, changing on every sample, so grain
        // parameters never settle.
        const FxSlotParams::Grain grainGroup{100.0f, 100.0f, 10.0f, (float)(i % 48) - 24.0f, 2.0f, 50.0f};
        // l and r are overwritten by each call, because only allocation is checked here.
        delay.processSample (x, -x, delayGroup, sync, 300.0, l, r);
        flanger.processSample (x, -x, flangerGroup, sync, 300.0, l, r);
        grain.processSample (x, -x, grainGroup, sync, 1.0e6, l, r);
        // Fires at i = 49999, 99999 and 149999, three resets in the run; the flanger is never
        // reset.
        if (i % 50000 == 49999)
        {
            delay.reset();
            grain.reset();
        }
    }
    EXPECT_EQ (allocations.count(), 0u);
}

TEST (TimeEffects, HostileParameterValuesKeepTheOutputFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each value fills all six fields of a group, so every parameter sees it at once.
    const float hostile[] = {nan, inf, -inf, 1e30f, -1e30f};
    // Tempos include NaN, zero and an extreme value, because synced rates are derived from the
    // tempo.
    const double tempos[] = {120.0, std::numeric_limits<double>::quiet_NaN(), 0.0, 1e9};
    constexpr float sr = 44100.0f;

    for (float v : hostile)
        for (double bpm : tempos)
            for (bool sync : {false, true})
            {
                // Labels any failure with the value, tempo and sync setting of the case.
                SCOPED_TRACE (::testing::Message() << v << " at " << bpm << " BPM, sync " << sync);
                DelayEffect delay (sr);
                FlangerEffect flanger (sr);
                GrainEffect grain (sr);
                const FxSlotParams::Delay delayGroup{v, v, v, v, v, v};
                const FxSlotParams::Flanger flangerGroup{v, v, v, v, v, v};
                const FxSlotParams::Grain grainGroup{v, v, v, v, v, v};
                Noise noise;
                for (int i = 0; i < 6000; ++i)
                {
                    float out[6];
                    const float x = noise.next();
                    delay.processSample (x, x, delayGroup, sync, bpm, out[0], out[1]);
                    flanger.processSample (x, x, flangerGroup, sync, bpm, out[2], out[3]);
                    grain.processSample (x, x, grainGroup, sync, bpm, out[4], out[5]);
                    // ASSERT stops the case at the first non-finite sample, and the message names
                    // its index.
                    for (float o : out)
                        ASSERT_TRUE (std::isfinite (o)) << "at " << i;
                }
            }
}
