#include "DetectorTestSignals.h"

#include <gtest/gtest.h>

using namespace detector_test;

namespace
{
constexpr double kRate = 48000.0;

struct Trace
{
    Masks masks;
    std::vector<uint8_t> active, confirming; // a Sustained event; its start being confirmed
};

/** Runs sample by sample and records the Sustained event state. */
Trace traceSustained (TransientDetector& d, const Snapshot& snap, const std::vector<float>& x)
{
    Trace t;
    t.masks.hard.assign (x.size(), 0);
    t.masks.soft.assign (x.size(), 0);
    t.active.assign (x.size(), 0);
    t.confirming.assign (x.size(), 0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float* ch[] = {x.data() + i};
        d.processBlock (snap.data(), ch, 1, 1, t.masks.hard.data() + i, t.masks.soft.data() + i);
        t.active[i] = d.sustained().event.active ? 1 : 0;
        t.confirming[i] = d.sustained().event.confirmRun > 0 ? 1 : 0;
    }
    return t;
}
} // namespace

TEST (SustainedClassifier, PadFadingInGivesASoftEventWithThePartsTiming)
{
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::TD_DETECTION_MODE] = 1.0f;
    snap[pidx::TD_LOOKAHEAD] = 0.0f;

    // The noise bed stops with the pad: an event ends only below half the noise floor, which
    // the bed's own rms never reaches.
    std::vector<float> x ((size_t)(2.5 * kRate), 0.0f);
    const size_t padStart = (size_t)(0.6 * kRate), padEnd = (size_t)(1.4 * kRate);
    addNoise (x, 0, padEnd, -50.0f);
    addPad (x, padStart, padEnd, kRate, -10.0f, 0.2);
    const auto t = traceSustained (d, snap, x);

    const long start = firstSet (t.active, padStart);
    ASSERT_GE (start, (long)padStart);
    EXPECT_LT (start, (long)(padStart + 0.2 * kRate));
    EXPECT_EQ (firstSet (t.active, 0), start) << "the noise bed starts nothing";

    // The class value jumps at the start, so the soft byte is set on that very sample and not before.
    EXPECT_EQ (t.masks.soft[(size_t)start], 1);
    EXPECT_EQ (t.masks.soft[(size_t)start - 1], 0);
    EXPECT_EQ (firstSet (t.masks.hard, 0), -1) << "−10 dB stays below threshold A (−6 dB)";

    // At least 500 ms long, ending only after the pad has stopped.
    const long length = runLength (t.active, (size_t)start);
    EXPECT_GE (length, (long)d.sustainedTiming().minEventLength);
    const long end = start + length;
    EXPECT_GT (end, (long)padEnd);

    // The release needs 50 ms below the release level, so it ends at least that long after the pad.
    EXPECT_GE (end - (long)padEnd, (long)d.sustainedTiming().releaseLength);

    // After the end the soft value falls with 50 ms: the byte stays set for 50 ms × ln 4 more.
    const long softAfterEnd = runLength (t.masks.soft, (size_t)end);
    EXPECT_NEAR ((double)softAfterEnd / kRate * 1000.0, 50.0 * std::log (4.0), 0.1);
    EXPECT_TRUE (neverBoth (t.masks));
}

TEST (SustainedClassifier, StartNeedsTheConfirmationTimeOfTenMilliseconds)
{
    // A plateau that steps straight to −3 dB (above 0.7 × both thresholds) with a rising envelope:
    // confirmation counts one per sample, so the start comes 10 ms after the conditions first hold.
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::TD_DETECTION_MODE] = 1.0f;
    snap[pidx::TD_LOOKAHEAD] = 0.0f;
    std::vector<float> x ((size_t)(1.0 * kRate), 0.0f);
    addNoise (x, 0, x.size(), -50.0f);
    const size_t step = (size_t)(0.7 * kRate);
    addNoise (x, step, x.size(), -3.0f, 9);

    const auto t = traceSustained (d, snap, x);
    const long firstCount = firstSet (t.confirming, step);
    const long start = firstSet (t.active, step);
    ASSERT_GE (firstCount, 0);
    ASSERT_GE (start, 0);
    EXPECT_EQ (start - firstCount + 1, (long)d.sustainedTiming().confirmLength);
    EXPECT_EQ (t.masks.hard[(size_t)start] + t.masks.soft[(size_t)start], 1);
}

TEST (AdaptiveClassifier, SteadyToneDriftsSustainedAndALoudSampleHoldsPercussiveFor300ms)
{
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::TD_DETECTION_MODE] = 2.0f;
    snap[pidx::TD_LOOKAHEAD] = 0.0f;

    std::vector<float> tone ((size_t)(4.0 * kRate), 0.0f);
    addPad (tone, 0, tone.size(), kRate, -30.0f, 0.001);
    Masks m = runDetector (d, snap, tone, 480);
    ASSERT_EQ (d.getMode(), 2);
    EXPECT_LT (d.adaptive().percScore, 0.45f) << "a steady tone scores as sustained";
    EXPECT_GT (d.getAdaptiveBlend(), 0.7f);
    EXPECT_EQ (d.adaptive().subState, 1);

    // Per decision (20 ms) the blend moves 3 % of the way toward 1.
    const float before = d.getAdaptiveBlend();
    std::vector<float> more (tone.begin(), tone.begin() + d.adaptiveTiming().decisionPeriod);
    runDetector (d, snap, more, d.adaptiveTiming().decisionPeriod);
    EXPECT_NEAR (d.getAdaptiveBlend(), before * 0.97f + 0.03f, 1e-5f);

    // One sample above threshold B: forced percussive (H = 0) for exactly 300 ms; afterwards the
    // raised score lets the blend drift back toward sustained.
    std::vector<float> withSpike (tone.begin(), tone.begin() + (long)(4.0 * kRate));
    withSpike[100] = 0.5f;
    const size_t holdEnd = 100 + (size_t)(0.3 * kRate);
    float maxBlendAfter = 0.0f;
    for (size_t i = 0; i < withSpike.size(); ++i)
    {
        const float* ch[] = {withSpike.data() + i};
        uint8_t h = 0, s = 0;
        d.processBlock (snap.data(), ch, 1, 1, &h, &s);
        if (i >= 100 && i < holdEnd)
        {
            ASSERT_EQ (d.getAdaptiveBlend(), 0.0f) << i;
            ASSERT_EQ (d.adaptive().subState, 0) << i;
        }
        if (i == holdEnd - 1)
        {
            EXPECT_EQ (d.getLevelHold(), 1);
        }
        if (i >= holdEnd)
            maxBlendAfter = std::max (maxBlendAfter, d.getAdaptiveBlend());
    }
    EXPECT_EQ (d.getLevelHold(), 0);
    EXPECT_GT (maxBlendAfter, 0.7f);
}

TEST (AdaptiveClassifier, ScoreIsFrozenBelowTheMinimumLevel)
{
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::TD_DETECTION_MODE] = 2.0f;
    std::vector<float> quiet ((size_t)(1.0 * kRate), 0.0f);
    addPad (quiet, 0, quiet.size(), kRate, -66.0f, 0.001); // rms about 0.0004
    runDetector (d, snap, quiet, 512);
    EXPECT_EQ (d.adaptive().percScore, 0.6f);
}

TEST (AdaptiveClassifier, HardEventCarriesOverWhenTheSubStateTurnsSustained)
{
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::TD_DETECTION_MODE] = 2.0f;
    snap[pidx::TD_LOOKAHEAD] = 0.0f;
    std::vector<float> warm ((size_t)(0.1 * kRate), 0.0f);
    addNoise (warm, 0, warm.size(), -50.0f);
    runDetector (d, snap, warm, 480);

    // Force a percussive → sustained change in the middle of a hard event.
    auto& perc = TransientDetectorTestAccess::percussive (d);
    TransientDetectorTestAccess::adaptive (d).subState = 0;
    perc.event.active = perc.event.hard = true;
    perc.hardValue = 0.9f;
    perc.softValue = 0.0f;
    TransientDetectorTestAccess::levelHold (d) = 0;
    TransientDetectorTestAccess::adaptiveBlend (d) = 0.95f;
    std::vector<float> one (1, 0.0f);
    const auto m = runDetector (d, snap, one, 1);
    EXPECT_EQ (d.adaptive().subState, 1);
    EXPECT_EQ (m.hard[0], 1);
    EXPECT_FALSE (d.percussive().event.active);
    EXPECT_GT (d.sustained().hardValue, 0.99f);
    EXPECT_EQ (d.sustained().softValue, 0.0f);
}
