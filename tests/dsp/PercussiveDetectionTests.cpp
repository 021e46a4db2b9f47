#include "DetectorTestSignals.h"

#include <gtest/gtest.h>

using namespace detector_test;

namespace
{
constexpr double kRate = 48000.0;

/** −50 dB noise bed long enough for the warm-up and the floor to settle. */
std::vector<float> noiseBed (double seconds)
{
    std::vector<float> x ((size_t)(seconds * kRate), 0.0f);
    addNoise (x, 0, x.size(), -50.0f);
    return x;
}

/** Percussive parameters with the given lookahead in ms. */
Snapshot percussive (float lookaheadMs)
{
    auto s = snapshotAtDefaults();
    s[pidx::TD_LOOKAHEAD] = lookaheadMs;
    return s;
}
} // namespace

TEST (PercussiveDirect, ClickAfterWarmupStartsOneHardEventOfAtLeastTheMinimumLength)
{
    TransientDetector d (kRate);
    const auto snap = percussive (0.0f);
    auto x = noiseBed (1.5);
    const size_t click = (size_t)(0.8 * kRate);
    addClick (x, click);
    addClick (x, click + (size_t)(0.010 * kRate)); // inside the 25 ms re-trigger block

    // Block size 1, so the event state can be watched per sample.
    Masks m;
    m.hard.assign (x.size(), 0);
    m.soft.assign (x.size(), 0);
    std::vector<size_t> starts;
    bool wasActive = false;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float* ch[] = {x.data() + i};
        d.processBlock (snap.data(), ch, 1, 1, m.hard.data() + i, m.soft.data() + i);
        if (d.percussive().event.active && !wasActive)
            starts.push_back (i);
        wasActive = d.percussive().event.active;
    }

    ASSERT_EQ (d.getWarmupRemaining(), 0);
    ASSERT_EQ (starts.size(), 1u) << "the second click, 10 ms later, must not start an event";
    EXPECT_GE (starts[0], click);
    EXPECT_LE (starts[0], click + 2);
    EXPECT_TRUE (d.percussive().event.hard || !d.percussive().event.active);

    // The hard byte follows the 3 ms class value: it passes 0.25 after about 0.86 ms.
    const long firstHard = firstSet (m.hard, click);
    ASSERT_GE (firstHard, 0);
    const double lagMs = (double)(firstHard - (long)starts[0]) * 1000.0 / kRate;
    EXPECT_NEAR (lagMs, 3.0 * std::log (1.0 / 0.75), 0.05);
    EXPECT_GE (runLength (m.hard, (size_t)firstHard), (long)(0.015 * kRate));
    EXPECT_EQ (firstSet (m.soft, click), -1);
    EXPECT_EQ (firstSet (m.hard, (size_t)(0.1 * kRate)), firstHard) << "no event from the noise bed";
    EXPECT_TRUE (neverBoth (m));
}

TEST (PercussiveDirect, DuringWarmupTheBytesAreThePlainThresholdTests)
{
    TransientDetector d (kRate);
    const auto snap = percussive (0.0f);
    std::vector<float> x ((size_t)(0.3 * kRate), 0.0f);
    addNoise (x, 0, x.size(), -50.0f);
    // Levels between the thresholds (−15 dB < |x| < −6 dB) and above A.
    x[1000] = 0.3f;
    x[2000] = -0.8f;
    const auto m = runDetector (d, snap, x, 256);
    EXPECT_EQ (m.soft[1000], 1);
    EXPECT_EQ (m.hard[1000], 0);
    EXPECT_EQ (m.hard[2000], 1);
    EXPECT_EQ (m.soft[2000], 0);
    EXPECT_EQ (m.hard[3000] + m.soft[3000], 0);
}

TEST (PercussiveLookahead, IsolatedClickIsMarkedFromItsAlignedSampleWithoutLag)
{
    for (const float ms : {10.0f, 2.0f})
    {
        TransientDetector d (kRate);
        const auto snap = percussive (ms);
        const int L = (int)std::lround (ms * 0.001 * kRate);
        auto x = noiseBed (1.2);
        const size_t click = (size_t)(0.8 * kRate);
        addClick (x, click);
        const auto m = runDetector (d, snap, x, 512);

        ASSERT_EQ (d.getLatencySamples(), L);
        const long first = firstSet (m.hard, click);
        ASSERT_GE (first, 0) << ms;
        // The candidate run of an isolated click begins at the click, so its aligned sample is the
        // first hard one: no pre-roll before it and no smoothing lag after it.
        EXPECT_EQ (first, (long)click + L) << ms;
        EXPECT_GE (runLength (m.hard, (size_t)first), (long)(0.015 * kRate)) << ms;
        EXPECT_EQ (firstSet (m.hard, 0), first) << "nothing marked from the noise bed";
        EXPECT_TRUE (neverBoth (m));
    }
}

TEST (PercussiveLookahead, OnsetMarksItsCandidateRunBeforeTheDetectionWithoutGaps)
{
    // A snare after a kick: candidate runs form inside the kick's tail and the snare's onset
    // backfills them. Every hard run must be contiguous and start on or after the kick.
    TransientDetector d (kRate);
    const auto snap = percussive (10.0f);
    auto x = noiseBed (2.0);
    const size_t kick = (size_t)(0.8 * kRate), snare = (size_t)(1.1 * kRate);
    addKick (x, kick, kRate);
    addSnare (x, snare, kRate);
    const auto m = runDetector (d, snap, x, 480);
    const long L = 480;

    const long firstHard = firstSet (m.hard, 0);
    ASSERT_GE (firstHard, (long)kick) << "nothing before the kick's candidate run";
    EXPECT_LE (firstHard, (long)kick + L + 48) << "within 1 ms of the kick's aligned start";

    // No isolated single-sample hard bytes (the symptom of releasing a backfilled slot early).
    for (size_t i = 1; i + 1 < m.hard.size(); ++i)
    {
        if (m.hard[i] != 0)
        {
            ASSERT_TRUE (m.hard[i - 1] != 0 || m.hard[i + 1] != 0) << "lone hard byte at " << i;
        }
    }

    EXPECT_GE (firstSet (m.hard, snare), (long)snare);
    EXPECT_LE (firstSet (m.hard, snare), (long)snare + L + 48);
    EXPECT_TRUE (neverBoth (m));
}

TEST (PercussiveModeChange, SwitchingToSustainedClearsTheEventAndTheNextLookaheadSamples)
{
    TransientDetector d (kRate);
    auto snap = percussive (10.0f);
    auto x = noiseBed (1.0);
    addClick (x, (size_t)(0.8 * kRate));
    runDetector (d, snap, std::vector<float> (x.begin(), x.begin() + (long)(0.8 * kRate) + 50), 64);
    ASSERT_TRUE (d.percussive().event.active);

    snap[pidx::TD_DETECTION_MODE] = 1.7f; // truncates to Sustained
    std::vector<float> rest (x.begin() + (long)(0.8 * kRate) + 50, x.end());
    const auto after = runDetector (d, snap, rest, 64);
    EXPECT_EQ (d.getMode(), 1);
    EXPECT_FALSE (d.percussive().event.active);
    EXPECT_EQ (d.percussive().hardValue, 0.0f);
    EXPECT_EQ (firstSet (after.hard, 0), -1) << "the hard decisions in flight are dropped";

    for (const auto& [value, expected] : std::vector<std::pair<float, int>>{{-0.5f, 0}, {2.9f, 2}, {1.0f, 1}})
    {
        snap[pidx::TD_DETECTION_MODE] = value;
        d.selectMode (snap.data());
        EXPECT_EQ (d.getMode(), expected) << value;
    }
}
