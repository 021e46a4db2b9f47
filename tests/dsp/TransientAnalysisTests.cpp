#include "DetectorTestSignals.h"

#include <gtest/gtest.h>

using namespace detector_test;

namespace
{
constexpr double kRate = 44100.0;

std::vector<float> constantBlock (float value, int n)
{
    return std::vector<float> ((size_t)n, value);
}
} // namespace

TEST (TransientAnalysis, SeedsOnceFromTheFirstBlockWithSignal)
{
    struct Row
    {
        float rms;
        float expectedFloor;
    };
    for (const Row row : {Row{0.002f, 0.0006f}, Row{0.0005f, 0.0f}})
    {
        TransientDetector d (kRate);
        const auto snap = snapshotAtDefaults();
        auto x = constantBlock (row.rms, 512); // a constant has RMS equal to its value
        const float* ch[] = {x.data()};
        d.beginBlock (snap.data(), ch, 1, 512);
        EXPECT_NEAR (d.envelopes().noiseFloor, row.expectedFloor, 1e-7f) << row.rms;
        if (row.expectedFloor > 0.0f)
        {
            EXPECT_NEAR (d.envelopes().slow, 1.5f * row.rms, 1e-7f);
            EXPECT_NEAR (d.sustained().msA, row.rms * row.rms, 1e-10f);
        }
    }
}

TEST (TransientAnalysis, NonFiniteSamplesNeverReachTheSeed)
{
    // One inf among ordinary samples: the block seeds from the finite part only.
    TransientDetector d (kRate);
    const auto snap = snapshotAtDefaults();
    auto x = constantBlock (0.01f, 256);
    x[17] = std::numeric_limits<float>::infinity();
    x[99] = std::numeric_limits<float>::quiet_NaN();
    const float* ch[] = {x.data()};
    d.beginBlock (snap.data(), ch, 1, 256);
    EXPECT_TRUE (std::isfinite (d.envelopes().noiseFloor));
    EXPECT_GT (d.envelopes().noiseFloor, 0.0f);
    EXPECT_TRUE (std::isfinite (d.envelopes().fast) && std::isfinite (d.adaptive().peakEnv) &&
                 std::isfinite (d.sustained().msA));
}

TEST (TransientAnalysis, WorkingThresholdGlidesWithItsTimeConstantOnlyOnceWarm)
{
    // Direct variant: after the warm-up a step from −6 dB to −20 dB glides with 3 ms per block.
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::TD_LOOKAHEAD] = 0.0f;
    std::vector<float> x ((size_t)(0.6 * kRate), 0.0f);
    addNoise (x, 0, x.size(), -50.0f);
    runDetector (d, snap, x, 441);
    ASSERT_EQ (d.getWarmupRemaining(), 0);

    snap[pidx::TD_THRESHOLD_A] = -20.0f;
    const float from = dbToGain (-6.0f), to = dbToGain (-20.0f);
    std::vector<float> block (441, 0.0f);
    addNoise (block, 0, block.size(), -50.0f, 3);
    runDetector (d, snap, block, 441); // 10 ms: e^(−10/3) of the step remains
    EXPECT_NEAR (d.getThresholdA(), to + (from - to) * std::exp (-10.0f / 3.0f), 2e-4f);

    // With the defaults (Percussive, 10 ms lookahead) the warm-up never runs down and the
    // working threshold takes every new value at the next block.
    TransientDetector withLookahead (kRate);
    auto defaults = snapshotAtDefaults();
    runDetector (withLookahead, defaults, x, 441);
    defaults[pidx::TD_THRESHOLD_A] = -20.0f;
    runDetector (withLookahead, defaults, block, 441);
    EXPECT_FLOAT_EQ (withLookahead.getThresholdA(), to);
}

TEST (TransientAnalysis, NoiseFloorFollowsAToneFromItsFormulasAndSnapsDownAfterIt)
{
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    std::vector<float> x ((size_t)(2.0 * kRate), 0.0f);
    addNoise (x, 0, x.size(), -60.0f);
    addPad (x, (size_t)(0.5 * kRate), (size_t)(1.5 * kRate), kRate, -20.0f, 0.001);

    float worstRatio = 0.0f;
    size_t pos = 0;
    float floorAtToneEnd = 0.0f;
    while (pos < x.size())
    {
        std::vector<float> block (x.begin() + (long)pos, x.begin() + (long)pos + 441);
        runDetector (d, snap, block, 441);
        worstRatio = std::max (worstRatio, d.envelopes().noiseFloor / (0.7f * d.envelopes().peak));
        pos += 441;
        if (pos == (size_t)(1.5 * kRate))
            floorAtToneEnd = d.envelopes().noiseFloor;
    }
    EXPECT_LE (worstRatio, 1.0f + 1e-6f) << "the floor never exceeds 0.7 × the peak follower";
    // The steady tone lifts the floor through the history minimum far sooner than the 1200 ms
    // rise coefficient alone would (which would reach only 1 − e^(−1/1.2) ≈ 57 % in a second).
    const float toneMeanAbs = dbToGain (-20.0f) * 2.0f / (float)M_PI;
    EXPECT_GT (floorAtToneEnd, 0.85f * toneMeanAbs);
    // Half a second after the tone stopped the floor is back near the −60 dB bed.
    EXPECT_LT (d.envelopes().noiseFloor, 0.01f);
}

TEST (TransientAnalysis, GarbageInputKeepsEveryStateFiniteAndTheDetectorRecovers)
{
    for (const int mode : {0, 1, 2})
    {
        for (const float lookahead : {0.0f, 10.0f})
        {
            TransientDetector d (kRate);
            auto snap = snapshotAtDefaults();
            snap[pidx::TD_DETECTION_MODE] = (float)mode;
            snap[pidx::TD_LOOKAHEAD] = lookahead;

            std::vector<float> x ((size_t)(5.0 * kRate), 0.0f);
            addNoise (x, 0, x.size(), -50.0f);
            const float garbage[] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     1.0e30f,
                                     -1.0e30f,
                                     1.0e-40f};
            for (size_t k = 0; k < 4410; ++k)
                x[(size_t)(0.7 * kRate) + k] = garbage[k % 6];
            const size_t burst = (size_t)(4.5 * kRate);
            addNoise (x, burst, burst + (size_t)(0.1 * kRate), -3.0f, 5);

            const auto m = runDetector (d, snap, x, 512);
            for (const float v :
                 {d.envelopes().fast, d.envelopes().slow, d.envelopes().diff, d.envelopes().noiseFloor,
                  d.envelopes().peak, d.envelopes().valley, d.getThresholdA(), d.sustained().msA,
                  d.sustained().msB, d.sustained().event.peakRms, d.adaptive().peakEnv, d.adaptive().rmsLevel,
                  d.adaptive().crestScore, d.adaptive().percScore, d.getAdaptiveBlend(),
                  d.onsetBands().onsetFlux, d.onsetBands().onsetRatio, d.envelopes().attackMs,
                  d.envelopes().releaseMs})
                ASSERT_TRUE (std::isfinite (v)) << "mode " << mode << " lookahead " << lookahead;
            EXPECT_TRUE (neverBoth (m));

            // Recovered: a noise burst four seconds later is marked as a transient again, and
            // the quiet bed before it is not.
            const long hard = firstSet (m.hard, burst - 4410), soft = firstSet (m.soft, burst - 4410);
            const long marked = hard < 0 ? soft : (soft < 0 ? hard : std::min (hard, soft));
            EXPECT_GE (marked, (long)burst) << "mode " << mode << " lookahead " << lookahead;
            EXPECT_LT (marked, (long)(burst + 0.05 * kRate)) << "mode " << mode << " lookahead " << lookahead;
        }
    }
}

namespace
{
/** A stand-in detection stage: threshold A sees nothing, threshold B sees |x|. */
struct OnlyB : DetectionLevelSource
{
    int updates = 0;
    void update (const float*, float) override { ++updates; }
    void process (const float* x, float* levelA, float* levelB, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            levelA[i] = 0.0f;
            levelB[i] = std::abs (x[i]);
        }
    }
};
} // namespace

TEST (TransientAnalysis, DetectionLevelsComeFromTheInstalledSource)
{
    // Sustained, so the classes follow the detection levels alone: a loud burst that would be
    // hard through threshold A is soft when A's detection level is silent.
    for (const bool withSource : {false, true})
    {
        TransientDetector d (kRate);
        auto source = std::make_unique<OnlyB>();
        const auto* probe = source.get();
        if (withSource)
            d.setDetectionLevelSource (std::move (source));
        auto snap = snapshotAtDefaults();
        snap[pidx::TD_DETECTION_MODE] = 1.0f;
        snap[pidx::TD_LOOKAHEAD] = 0.0f;
        std::vector<float> x ((size_t)(1.5 * kRate), 0.0f);
        addNoise (x, 0, x.size(), -50.0f);
        addNoise (x, (size_t)(0.7 * kRate), (size_t)(1.2 * kRate), -1.0f, 4);
        const auto m = runDetector (d, snap, x, 512);
        if (withSource)
        {
            EXPECT_EQ (firstSet (m.hard, 0), -1);
            EXPECT_GE (firstSet (m.soft, 0), (long)(0.7 * kRate));
            EXPECT_EQ (probe->updates, (int)((x.size() + 511) / 512));
        }
        else
        {
            EXPECT_GE (firstSet (m.hard, 0), (long)(0.7 * kRate));
        }
    }
}
