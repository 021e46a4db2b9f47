/*
 * Checks the visualizer's amplitude-scale helpers by calling them directly with hand-built inputs:
 * the fixed range for each scope choice, the row a level is drawn on, scale marks and labels, the
 * conversion of samples to dB, and the adaptive zoom step. The adaptive step is tested from a full
 * range, where it jumps, and from a narrower one, where each edge eases toward its target.
 * Expected values are worked out by hand from the blend factors and percentiles named in the
 * comments.
 */
#include "ui/visualizer/AmplitudeRange.h"

#include <gtest/gtest.h>

#include <limits>

using namespace AmplitudeRange;

TEST (AmplitudeRange, FixedRangesFollowTheScopeChoice)
{
    struct Case
    {
        float scope, bottom, top;
    };
    // The cases include in-between, out-of-range and NaN choices: 2.6 reads like 3, −3 like 0, and
    // 99 and NaN fall back to 5, the full −70 … +6 dB.
    for (auto c : {Case{5.0f, -70.0f, 6.0f}, Case{0.0f, -6.5625f, 0.5625f}, Case{3.0f, -35.0f, 3.0f},
                   Case{2.6f, -35.0f, 3.0f}, Case{-3.0f, -6.5625f, 0.5625f}, Case{99.0f, -70.0f, 6.0f},
                   Case{std::numeric_limits<float>::quiet_NaN(), -70.0f, 6.0f}})
    {
        const auto r = fixedRange (c.scope);
        EXPECT_FLOAT_EQ (r.bottom, c.bottom) << c.scope;
        EXPECT_FLOAT_EQ (r.top, c.top) << c.scope;
    }
}

TEST (AmplitudeRange, RowsOfValuesInsideAndOutsideTheRange)
{
    const Range full{-70.0f, 6.0f};
    EXPECT_EQ (rowOf (-6.0f, full, 200), 31); // floor (200 − 64 / 76 × 200)
    // A level above the top clamps to row 0; one below the bottom gives the height itself, 200,
    // one past the last row.
    EXPECT_EQ (rowOf (20.0f, full, 200), 0);
    EXPECT_EQ (rowOf (-90.0f, full, 200), 200);
    EXPECT_EQ (rowOf (-6.0f, Range{0.0f, 0.0f}, 200), 200); // an empty range draws nothing in the middle
}

TEST (AmplitudeRange, ScaleMarksAndLabels)
{
    // Marks run from +6 dB down to the range's bottom: scope 3 ends at −35 dB, so its list stops
    // at −32, and scope 0 ends at −6.5625, so it stops at −6.
    EXPECT_EQ (scaleMarks (5.0f), (std::vector<int>{6, 0, -6, -12, -18, -32, -48, -64}));
    EXPECT_EQ (scaleMarks (0.0f), (std::vector<int>{6, 0, -6}));
    EXPECT_EQ (scaleMarks (3.0f), (std::vector<int>{6, 0, -6, -12, -18, -32}));
    EXPECT_EQ (scaleLabel (0), "0 dB");
    EXPECT_EQ (scaleLabel (6), "+6 dB");
    EXPECT_EQ (scaleLabel (-12), "-12 dB");
}

TEST (AmplitudeRange, LevelsOfSamples)
{
    // Silence and NaN read as the −100 dB floor, and a negative sample is taken by its magnitude:
    // 20 · log10 (0.5) ≈ −6.0206.
    EXPECT_FLOAT_EQ (levelDb (0.0f), -100.0f);
    EXPECT_NEAR (levelDb (-0.5f), -6.0206f, 1e-3);
    EXPECT_FLOAT_EQ (levelDb (std::numeric_limits<float>::quiet_NaN()), -100.0f);
}

TEST (AmplitudeRange, AdaptiveZoomJumpsFromTheDefaultThenEases)
{
    // A steady −20 dB signal: targets −20.5 … −16 are narrower than 12 dB, so the window is
    // centred on them: −24.25 … −12.25.
    std::vector<float> steady (1000, -20.0f);
    const auto jumped = adaptiveStep (steady, Range{-70.0f, 6.0f});
    EXPECT_FLOAT_EQ (jumped.bottom, -24.25f);
    EXPECT_FLOAT_EQ (jumped.top, -12.25f);

    // From a narrower range the edges ease: outward quickly (0.6), inward slowly (0.97).
    std::vector<float> again (1000, -20.0f);
    const auto eased = adaptiveStep (again, Range{-30.0f, -15.0f});
    EXPECT_FLOAT_EQ (eased.bottom, -24.25f + (-30.0f + 24.25f) * 0.97f);
    EXPECT_FLOAT_EQ (eased.top, -12.25f + (-15.0f + 12.25f) * 0.6f);

    // An edge within 0.5 dB of its target stays.
    std::vector<float> near (1000, -20.0f);
    EXPECT_FLOAT_EQ (adaptiveStep (near, Range{-24.5f, -30.0f}).bottom, -24.5f);
}

TEST (AmplitudeRange, AQuietSignalDriftsTowardTheFullRange)
{
    std::vector<float> quiet (500, -80.0f);
    const auto r = adaptiveStep (quiet, Range{-30.0f, -10.0f});
    // With nothing to aim at, each edge keeps 92 % and takes 8 % of the full range: bottom −30 →
    // −33.2, top −10 → −8.72.
    EXPECT_FLOAT_EQ (r.bottom, 0.92f * -30.0f + 0.08f * -70.0f);
    EXPECT_FLOAT_EQ (r.top, 0.92f * -10.0f + 0.08f * 6.0f);
}

TEST (AmplitudeRange, LoudPeaksSetTheTopFromTheHighPercentile)
{
    // 99 % at −40 dB, 1 % at −3 dB: the 99.5th percentile is −3, the top +1, the bottom −40.5.
    std::vector<float> levels (1000, -40.0f);
    // Ten evenly spaced samples out of 1000 make up the loud 1 %.
    for (int i = 0; i < 10; ++i)
        levels[(size_t)(i * 100)] = -3.0f;
    const auto r = adaptiveStep (levels, Range{-70.0f, 6.0f});
    EXPECT_FLOAT_EQ (r.top, 1.0f);
    EXPECT_FLOAT_EQ (r.bottom, -40.5f);
}
