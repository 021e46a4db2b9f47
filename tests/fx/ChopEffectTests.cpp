#include "fx/ChopEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;

FxSlotParams::Repeater freeRate (float hz, float repeats, float decay = 0.0f, float jitter = 0.0f)
{
    return {hz, 0.0f, repeats, jitter, decay};
}

/** Runs a mono repeater over a ramp (sample n has the value n, exact in float), so each output
    sample tells which recorded sample is playing. Flags are given as global sample positions;
    `paramsAt` may change the parameters at a block boundary. */
struct RampRun
{
    std::vector<float> out;
    ChopEffect chop{1, kRate};

    template <typename ParamsAt>
    RampRun (int numSamples, const std::vector<int>& triggerAt, ParamsAt paramsAt, int blockSize = 480)
    {
        out.resize ((size_t)numSamples);
        for (int n = 0; n < numSamples; ++n)
            out[(size_t)n] = (float)n;

        std::vector<uint8_t> flags;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int len = std::min (blockSize, numSamples - start);
            flags.assign ((size_t)len, 0);
            for (int t : triggerAt)
                if (t >= start && t < start + len)
                    flags[(size_t)(t - start)] = 1;
            float* channels[] = {out.data() + start, nullptr};
            chop.process (channels, len, paramsAt (start), false, &flags, 120.0);
        }
    }
};

// 8 Hz at 48 kHz: 6000-sample segments, 192 extra samples recorded for the loop crossfade.
constexpr int kSegment = 6000;
constexpr int kCaptureEnd = 6192;
constexpr int kFade = 240;
constexpr int kCrossfade = 192;
} // namespace

TEST (ChopEffect, FixedLengthsFollowTheSampleRateAndTheRateSettings)
{
    struct Case
    {
        float sampleRate;
        int fade, crossfadeMax;
    };
    for (auto c : {Case{44100.0f, 221, 176}, Case{8000.0f, 64, 64}, Case{48000.0f, 240, 192}})
    {
        ChopEffect chop (2, c.sampleRate);
        EXPECT_EQ (chop.getFadeLength(), c.fade) << c.sampleRate;
        EXPECT_EQ (chop.getCrossfadeMax(), c.crossfadeMax) << c.sampleRate;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct LengthCase
    {
        bool sync;
        float rate, rateSync;
        double bpm;
        int segment;
    };
    const LengthCase lengths[] = {
        {false, 8.0f, 0.0f, 120.0, 6000}, // free rate
        {true, 8.0f, 3.0f, 120.0, 24000}, // "1/4" at 120 BPM = 0.5 s
        {true, 8.0f, 0.0f, 120.0, 95808}, // "1/1" asks 2 s, limited to the capture minus the crossfade
        {true, 8.0f, 3.0f, 0.0, 24000},   // no tempo counts as 120 BPM
        {true, 8.0f, 3.0f, std::numeric_limits<double>::quiet_NaN(), 24000},
        {true, 8.0f, 3.0f, 1.0e-300, 95808}, // a tiny tempo gives a huge length, clamped before conversion
        {true, 8.0f, nan, 120.0, 95808},     // NaN division counts as "1/1"
        {true, 8.0f, 42.0f, 120.0, 3000},    // division beyond the table clamps to "1/32"
        {false, nan, 0.0f, 120.0, 48000},    // no valid rate: 1 Hz
        {false, 1.0e-30f, 0.0f, 120.0, 95808},
        {false, inf, 0.0f, 120.0, 1},
    };
    for (const auto& c : lengths)
    {
        ChopEffect chop (1, kRate);
        std::vector<float> x (64, 0.0f);
        std::vector<uint8_t> flags (64, 0);
        flags[0] = 1;
        float* channels[] = {x.data(), nullptr};
        chop.process (channels, 64, {c.rate, c.rateSync, 4.0f, 0.0f, 0.0f}, c.sync, &flags, c.bpm);
        EXPECT_EQ (chop.getSegmentLength(), c.segment) << c.rate << " " << c.rateSync << " " << c.bpm;
        EXPECT_EQ (chop.getCaptureEnd(), std::min (c.segment + 192, 96000));
    }
}

TEST (ChopEffect, CapturesThenRepeatsWithFadeInCrossfadesAndFadeOut)
{
    const int total = 40000;
    RampRun run (total, {0}, [] (int) { return freeRate (8.0f, 4.0f); });
    const auto& out = run.out;

    for (int n = 0; n < kCaptureEnd; ++n)
        ASSERT_EQ (out[(size_t)n], (float)n) << "capture passes through, sample " << n;

    // First repetition fades in from the dry ramp to the segment's start.
    for (int p : {0, 60, 120, 239})
    {
        const float x = (float)(kCaptureEnd + p);
        EXPECT_NEAR (out[(size_t)(kCaptureEnd + p)], x + ((float)p - x) * (float)p / kFade, 0.01f) << p;
    }
    for (int rep = 0; rep < 4; ++rep)
    {
        const int start = kCaptureEnd + rep * kSegment;
        // Later repetitions begin on the recorded continuation of the previous one and cross over.
        if (rep > 0)
        {
            EXPECT_EQ (out[(size_t)start], (float)kSegment) << rep;
            EXPECT_NEAR (out[(size_t)(start + 96)], 0.5f * (kSegment + 96) + 0.5f * 96, 0.01f) << rep;
        }
        for (int p = std::max (kCrossfade, kFade); p < kSegment; p += 997)
            EXPECT_EQ (out[(size_t)(start + p)], (float)p) << "repetition " << rep << " position " << p;
    }

    // After the last repetition the segment's start fades back into the dry signal.
    const int stop = kCaptureEnd + 4 * kSegment;
    EXPECT_EQ (out[(size_t)stop], (float)kSegment);
    for (int n = stop + kFade; n < total; ++n)
        ASSERT_EQ (out[(size_t)n], (float)n) << n;
    EXPECT_EQ (run.chop.getState(), ChopEffect::idle);

    // No hard jumps anywhere: the steepest move is the 240-sample fade-out across a 30000 step.
    for (int n = 1; n < total; ++n)
        ASSERT_LT (std::abs (out[(size_t)n] - out[(size_t)(n - 1)]), 130.0f) << n;
}

TEST (ChopEffect, VolumeDecayLowersEachRepetitionByThreeDecibelsAtFullDecay)
{
    RampRun run (40000, {0}, [] (int) { return freeRate (8.0f, 4.0f, 100.0f); });
    for (int rep = 0; rep < 4; ++rep)
    {
        const float played = run.out[(size_t)(kCaptureEnd + rep * kSegment + 3000)];
        EXPECT_NEAR (20.0 * std::log10 (played / 3000.0f), -3.0 * rep, 1.0e-3) << rep;
    }
}

TEST (ChopEffect, RepeatsSetToZeroFadeBackToDryAndBlockTriggers)
{
    const int cut = 30 * 480; // a block boundary inside the second repetition
    const int position = cut - (kCaptureEnd + kSegment);
    RampRun run (30000, {0, 20000}, [cut] (int start) { return freeRate (8.0f, start < cut ? 4.0f : 0.0f); });
    for (int n = cut + kFade; n < 30000; ++n)
        ASSERT_EQ (run.out[(size_t)n], (float)n) << n;
    // Mid-fade the output lies between the repetition and the dry signal.
    const float mid = run.out[(size_t)(cut + kFade / 2)];
    EXPECT_NEAR (mid, 0.5f * (float)(position + kFade / 2) + 0.5f * (float)(cut + kFade / 2), 0.01f);
    EXPECT_EQ (run.chop.getState(), ChopEffect::idle) << "the trigger at 20000 was refused";
}

TEST (ChopEffect, TriggersWhileBusyAreIgnoredAndTheNextOneAfterwardsCaptures)
{
    const auto params = [] (int) { return freeRate (8.0f, 2.0f); };
    RampRun single (20000, {0}, params);
    RampRun busy (20000, {0, 100, 7000, 12000}, params);
    EXPECT_EQ (single.out, busy.out);

    const int end = kCaptureEnd + 2 * kSegment + kFade;
    RampRun again (end + 1000, {0, end + 10}, params);
    EXPECT_EQ (again.chop.getState(), ChopEffect::capturing);
    for (int n = end; n < end + 1000; ++n)
        ASSERT_EQ (again.out[(size_t)n], (float)n);
}

TEST (ChopEffect, LoweringTheRateMidRepeatKeepsTheSegmentAndItsCrossfade)
{
    // Without jitter a longer live length would run into the crossfade tail and loop with a click;
    // the repetition length stays capped at the captured segment instead.
    RampRun steady (30000, {0}, [] (int) { return freeRate (8.0f, 3.0f); });
    RampRun lowered (30000, {0}, [] (int start) { return freeRate (start < 8000 ? 8.0f : 0.5f, 3.0f); });
    EXPECT_EQ (steady.out, lowered.out);
}

TEST (ChopEffect, FallbackTriggerWorksWithoutFlagsOrPastTheirEnd)
{
    ChopEffect chop (2, kRate);
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    float* channels[] = {left.data(), right.data()};
    const auto params = freeRate (8.0f, 4.0f);

    chop.process (channels, 512, params, false, nullptr, 120.0);
    EXPECT_EQ (chop.getState(), ChopEffect::idle) << "silence does not trigger";

    const std::vector<uint8_t> shortFlags (8, 0);
    left[300] = right[300] = 0.5f;
    chop.process (channels, 512, params, false, &shortFlags, 120.0);
    EXPECT_EQ (chop.getState(), ChopEffect::capturing) << "a click beyond the flags triggers";
    EXPECT_EQ (left[300], 0.5f);

    chop.reset();
    EXPECT_EQ (chop.getState(), ChopEffect::idle);
}

TEST (ChopEffect, HostileSettingsNeverTouchMemoryOutsideTheCapture)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float sampleRate : {0.0f, -48000.0f, nan, 10.0f})
    {
        ChopEffect chop (2, sampleRate);
        std::vector<float> x (256, 0.25f);
        const std::vector<uint8_t> flags (256, 1);
        float* channels[] = {x.data(), x.data()};
        chop.process (channels, 256, freeRate (8.0f, 4.0f), false, &flags, 120.0);
        EXPECT_EQ (chop.getState(), ChopEffect::idle) << sampleRate;
        EXPECT_EQ (x[255], 0.25f);
    }

    // Jitter at its extremes, NaN repeats (as 0) and decay: lengths stay inside the capture.
    RampRun wild (60000, {0, 30000},
                  [nan] (int start) {
                      return FxSlotParams::Repeater{40.0f, 0.0f, start < 30000 ? 16.0f : nan, 1.0e9f, 1.0e9f};
                  });
    for (float v : wild.out)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_EQ (wild.out[59999], 59999.0f);
}
