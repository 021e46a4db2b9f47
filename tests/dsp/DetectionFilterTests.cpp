/*
 * Tests DetectionFilters and EqMonitor, the per-threshold low-cut and high-cut pairs that shape
 * the detection signal. Their output is compared, mostly with exact equality, against a
 * DetectionFilter designed by updateDetectionFilter from the same snapshot values. The fixture
 * edits threshold A's cut parameters directly and threshold B's by adding one stride to A's
 * indices. DetectionFilters must give the plain magnitude at defaults, keep the two thresholds
 * independent, freeze a switched-off cut's state, and take edits only at refresh. EqMonitor must
 * play the filter that each solo combination selects, advance only that pair's channel states, and
 * redesign only when asked.
 */
#include "SignalMeasure.h"
#include "dsp/DetectionFilters.h"
#include "dsp/EqMonitor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
// Threshold B's parameters sit this many slots after threshold A's, so t = 1 adds one stride to
// every A index.
constexpr size_t kStride = pidx::kDetectionFilterStride;

struct DetectionFixture : ::testing::Test
{
    std::array<float, pidx::kNumParameters> snapshot = snapshotAtDefaults();

    /** Turns threshold t's (0 = A, 1 = B) low cut on at a frequency and slope. */
    void lowCut (int t, float freq, CutSlope slope)
    {
        snapshot[pidx::TD_EQ_LOWCUT_A + kStride * (size_t)t] = 1.0f;
        snapshot[pidx::TD_EQ_LOWCUT_FREQ_A + kStride * (size_t)t] = freq;
        snapshot[pidx::TD_EQ_LOWCUT_SLOPE_A + kStride * (size_t)t] = (float)slope;
    }

    void highCut (int t, float freq, CutSlope slope)
    {
        snapshot[pidx::TD_EQ_HIGHCUT_A + kStride * (size_t)t] = 1.0f;
        snapshot[pidx::TD_EQ_HIGHCUT_FREQ_A + kStride * (size_t)t] = freq;
        snapshot[pidx::TD_EQ_HIGHCUT_SLOPE_A + kStride * (size_t)t] = (float)slope;
    }

    /** A filter pair designed from threshold t's values, as a reference. */
    DetectionFilter reference (int t, float sampleRate = kRate) const
    {
        DetectionFilter f;
        // The pointer starts at threshold t's low-cut switch, so the design reads that threshold's
        // block from there.
        updateDetectionFilter (f, snapshot.data() + pidx::TD_EQ_LOWCUT_A + kStride * (size_t)t, sampleRate);
        return f;
    }

    static std::vector<float> noise (int numSamples, unsigned seed = 3)
    {
        // Spans ±2, beyond full scale, with a fixed seed so every run sees the same samples.
        return test_signals::uniformNoise (numSamples, -2.0f, 2.0f, seed);
    }
};
} // namespace

TEST_F (DetectionFixture, DefaultsGiveTheMagnitudeOfTheInputOnBothThresholds)
{
    DetectionFilters filters;
    filters.refresh (snapshot.data(), kRate);
    for (const float x : noise (4096))
    {
        float dA, dB;
        filters.process (x, dA, dB);
        ASSERT_EQ (std::memcmp (&dA, &dB, sizeof (float)), 0);
        const float magnitude = std::abs (x);
        ASSERT_EQ (std::memcmp (&dA, &magnitude, sizeof (float)), 0);
    }
}

TEST_F (DetectionFixture, LowCutOnOneThresholdLeavesTheOtherUntouched)
{
    lowCut (0, 1000.0f, CutSlope::dB24);
    DetectionFilters filters;
    filters.refresh (snapshot.data(), kRate);

    // A 50 Hz sine is far below the 1000 Hz 24 dB low cut. Only the second half second is summed
    // so the filter's start-up is excluded. A's energy must then sit more than 80 dB under B's.
    const double w = 2.0 * M_PI * 50.0 / kRate;
    double sumA = 0, sumB = 0;
    for (int n = 0; n < (int)kRate; ++n)
    {
        const float x = (float)std::sin (w * n);
        float dA, dB;
        filters.process (x, dA, dB);
        // B has no cut enabled, so it must give exactly |x| on every sample.
        ASSERT_EQ (dB, std::abs (x));
        if (n >= (int)kRate / 2)
        {
            sumA += (double)dA * dA;
            sumB += (double)dB * dB;
        }
    }
    EXPECT_LT (10.0 * std::log10 (sumA / sumB), -80.0);
}

TEST_F (DetectionFixture, ACutSwitchedOffHoldsItsStateUntilSwitchedOnAgain)
{
    lowCut (0, 300.0f, CutSlope::dB36);
    highCut (0, 3000.0f, CutSlope::dB18);
    DetectionFilters filters;
    auto ref = reference (0);
    const auto input = noise (3000);

    // Three 1000-sample blocks with A's low cut on, off, then on again, while its high cut stays
    // on throughout.
    for (int block = 0; block < 3; ++block)
    {
        const bool on = block != 1;
        snapshot[pidx::TD_EQ_LOWCUT_A] = on ? 1.0f : 0.0f;
        filters.refresh (snapshot.data(), kRate);
        for (int i = block * 1000; i < (block + 1) * 1000; ++i)
        {
            float dA, dB;
            filters.process (input[(size_t)i], dA, dB);
            // The reference low cut only ever sees the samples of the blocks where it is on.
            float x = input[(size_t)i];
            if (on)
                x = ref.lowCut.processHighPass (x);
            x = ref.highCut.processLowPass (x);
            ASSERT_EQ (dA, std::abs (x)) << "sample " << i;
        }
    }
}

TEST_F (DetectionFixture, DetectionEditsApplyAtTheNextRefreshOnly)
{
    DetectionFilters filters;
    filters.refresh (snapshot.data(), kRate);
    lowCut (1, 2000.0f, CutSlope::dB12);

    float dA, dB;
    // The edit to B's low cut has not been refreshed yet, so B still yields the raw 0.5.
    filters.process (0.5f, dA, dB);
    EXPECT_EQ (dB, 0.5f);

    filters.refresh (snapshot.data(), kRate);
    filters.process (0.5f, dA, dB);
    auto ref = reference (1);
    // After the refresh, B's first sample matches a freshly designed reference's first sample,
    // while A, left unedited, still gives 0.5.
    EXPECT_EQ (dB, std::abs (filterDetectionSample (ref, 0.5f)));
    EXPECT_EQ (dA, 0.5f);
}

namespace
{
// What a case expects at the monitor's output: the unfiltered input, or one threshold's filter
// pair.
enum class Heard
{
    input,
    thresholdA,
    thresholdB
};
} // namespace

TEST_F (DetectionFixture, MonitorPlaysTheChosenThresholdsFilter)
{
    struct Case
    {
        const char* name;
        bool soloA, soloB, aLow, aHigh, bLow, bHigh;
        int channels;
        Heard heard;
    };
    // The cases expect the following. With one solo, that threshold is heard only if it has a cut
    // on. With both solos, A wins when it has a cut, B comes next, and with no cut anywhere the
    // input passes. In mono only the left buffer changes.
    const Case cases[] = {
        {"no solo", false, false, true, true, true, true, 2, Heard::input},
        {"solo A, A's cuts off", true, false, false, false, true, true, 2, Heard::input},
        {"solo A", true, false, true, false, false, true, 2, Heard::thresholdA},
        {"solo B", false, true, true, false, false, true, 2, Heard::thresholdB},
        {"both, A's cuts off", true, true, false, false, false, true, 2, Heard::thresholdB},
        {"both, A's low cut on", true, true, true, false, false, true, 2, Heard::thresholdA},
        {"both, A's high cut on", true, true, false, true, true, false, 2, Heard::thresholdA},
        {"both, all cuts off", true, true, false, false, false, false, 2, Heard::input},
        {"mono, solo A", true, false, true, true, false, false, 1, Heard::thresholdA},
        {"mono, both, B", true, true, false, false, true, false, 1, Heard::thresholdB},
    };

    for (const auto& c : cases)
    {
        snapshot = snapshotAtDefaults();
        snapshot[pidx::TD_EQ_SOLO_A] = c.soloA ? 1.0f : 0.0f;
        snapshot[pidx::TD_EQ_SOLO_B] = c.soloB ? 1.0f : 0.0f;
        if (c.aLow)
            lowCut (0, 400.0f, CutSlope::dB24);
        if (c.aHigh)
            highCut (0, 2000.0f, CutSlope::dB12);
        if (c.bLow)
            lowCut (1, 900.0f, CutSlope::dB6);
        if (c.bHigh)
            highCut (1, 5000.0f, CutSlope::dB48);

        EqMonitor monitor;
        const auto left = noise (1024, 1), right = noise (1024, 2);
        auto outL = left, outR = right;
        float* channels[] = {outL.data(), outR.data()};
        // 1024 samples are fed as 512, then an empty call, then the remaining 512. Filter state
        // must carry across the calls, and a zero-length block must change nothing.
        monitor.process (snapshot.data(), kRate, channels, c.channels, 512);
        monitor.process (snapshot.data(), kRate, channels, c.channels, 0);
        float* rest[] = {outL.data() + 512, outR.data() + 512};
        monitor.process (snapshot.data(), kRate, rest, c.channels, 512);

        auto expectL = left, expectR = right;
        if (c.heard != Heard::input)
        {
            const int t = c.heard == Heard::thresholdA ? 0 : 1;
            // Each channel gets its own reference because each keeps its own filter state. With
            // one channel the right buffer must come back as the untouched noise.
            auto refL = reference (t), refR = reference (t);
            for (auto& x : expectL)
                x = filterDetectionSample (refL, x);
            if (c.channels > 1)
                for (auto& x : expectR)
                    x = filterDetectionSample (refR, x);
        }
        EXPECT_EQ (outL, expectL) << c.name;
        EXPECT_EQ (outR, expectR) << c.name;

        // Only the heard pair's channels advance; the other pair and an absent channel stay at rest.
        for (int t = 0; t < 2; ++t)
            for (int ch = 0; ch < 2; ++ch)
            {
                const bool ran =
                    c.heard != Heard::input && t == (c.heard == Heard::thresholdA ? 0 : 1) && ch < c.channels;
                const auto& f = monitor.filter (t, ch);
                // Rest is judged only by the first section's s1 of each cut and the low cut's
                // first-order state.
                const bool atRest = f.lowCut.sections[0].s1 == 0.0f && f.highCut.sections[0].s1 == 0.0f &&
                                    f.lowCut.firstOrderState == 0.0f;
                EXPECT_EQ (atRest, !ran) << c.name << ", threshold " << t << ", channel " << ch;
            }
    }
}

TEST_F (DetectionFixture, MonitorFollowsEditsOnlyWhileItsSoloIsOn)
{
    EqMonitor monitor;
    float sample = 0.25f;
    float* channels[] = {&sample};

    snapshot[pidx::TD_EQ_SOLO_A] = 1.0f;
    // This first call with A soloed lets the monitor pick up A's current design.
    monitor.process (snapshot.data(), kRate, channels, 1, 1);

    snapshot[pidx::TD_EQ_SOLO_A] = 0.0f;
    lowCut (0, 1000.0f, CutSlope::dB12);
    monitor.process (snapshot.data(), kRate, channels, 1, 1);
    // With the solo off, the edit made to A's low cut is not taken in.
    EXPECT_FALSE (monitor.filter (0, 0).lowCutOn) << "edits wait while the monitor is off";

    snapshot[pidx::TD_EQ_SOLO_A] = 1.0f;
    monitor.process (snapshot.data(), kRate, channels, 1, 1);
    EXPECT_TRUE (monitor.filter (0, 0).lowCutOn);
    // Channel 1 is designed as well, even though only one channel is processed.
    EXPECT_TRUE (monitor.filter (0, 1).lowCutOn);

    // reset clears states but keeps the design; a new rate redesigns at the next use.
    monitor.reset();
    EXPECT_EQ (monitor.filter (0, 0).lowCut.sections[0].s1, 0.0f);
    const float g48 = monitor.filter (0, 0).lowCut.sections[0].g;
    monitor.invalidateDesign();
    // After invalidateDesign, the next process at 96 kHz must redesign. Its gain coefficient must
    // match a 96 kHz reference and differ from the 48 kHz one.
    monitor.process (snapshot.data(), 96000.0f, channels, 1, 1);
    EXPECT_EQ (monitor.filter (0, 0).lowCut.sections[0].g, reference (0, 96000.0f).lowCut.sections[0].g);
    EXPECT_NE (monitor.filter (0, 0).lowCut.sections[0].g, g48);
}
