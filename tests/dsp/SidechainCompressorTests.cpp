/*
 * Checks SidechainCompressor by the gain it writes into unit-filled ducked buffers while a key
 * signal drives it. settledGainDb holds a stereo key at one level until the gain has settled, and
 * the static-curve table is built on it. The other tests check the value process returns, how
 * applySettings turns milliseconds into coefficients, and that a NaN key leaves the envelope
 * finite and the output untouched.
 */
#include "dsp/SidechainCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;

float toDb (float gain)
{
    // Gain 0.5 gives about −6.02 dB, and gain 1 gives exactly 0 dB, which is what the
    // no-compression cases expect.
    return 20.0f * std::log10 (gain);
}

/** Runs a steady stereo key at `keyDb` for two seconds and returns the settled gain in dB. */
float settledGainDb (float keyDb, float ratio, float rightSign = 1.0f)
{
    SidechainCompressor comp (kRate);
    // The settings are ratio, 10 ms attack and 150 ms release, the same order that
    // TimeSettingsAreSanitisedAndFloored relies on.
    comp.applySettings (ratio, 10.0f, 150.0f);
    const int n = 512;
    const float level = std::pow (10.0f, keyDb / 20.0f);
    std::vector<float> keyL ((size_t)n, level), keyR ((size_t)n, rightSign * level);
    std::vector<float> duckL ((size_t)n), duckR ((size_t)n);
    const float* key[2] = {keyL.data(), keyR.data()};
    float* ducked[2] = {duckL.data(), duckR.data()};
    // 96000 / 512 truncates to 187 blocks, about 1.99 s, which is many release time constants.
    for (int block = 0; block < 2 * (int)kRate / n; ++block)
    {
        // The buffers are set back to unity before every block, so the last sample read back is
        // that block's gain on a unit signal.
        std::fill (duckL.begin(), duckL.end(), 1.0f);
        std::fill (duckR.begin(), duckR.end(), 1.0f);
        comp.process (key, ducked, 2, n);
    }
    // Exact equality: the two channels must get the same gain.
    EXPECT_EQ (duckL.back(), duckR.back());
    return toDb (duckL.back());
}

TEST (SidechainCompressor, StaticGainTable)
{
    struct Case
    {
        float keyDb, ratio, expectedDb;
    };
    // Above the threshold the gain is −over × (1 − 1/ratio). For example, −12 dB at 4:1 is 12 dB
    // over, giving −12 × 3/4 = −9 dB, and −6 dB at 2:1 is 18 dB over, giving −9 dB. A NaN ratio at
    // −12 dB uses 64:1, giving −11.81 dB.
    const Case cases[] = {
        {-30.0f, 4.0f, 0.0f}, // below the −24 dB threshold
        {-24.5f, 64.0f, 0.0f},
        {-12.0f, 4.0f, -9.0f},            // 12 dB over at 4:1
        {-18.0f, 64.0f, -6.0f * 63 / 64}, // 6 dB over at 64:1
        {-6.0f, 2.0f, -9.0f},
        {-12.0f, 0.5f, 0.0f},                                                // a ratio below 1 acts as 1
        {-12.0f, std::numeric_limits<float>::quiet_NaN(), -12.0f * 63 / 64}, // not finite: the default 64:1
    };
    for (const auto& c : cases)
        EXPECT_NEAR (settledGainDb (c.keyDb, c.ratio), c.expectedDb, 0.02f)
            << c.keyDb << " dB at " << c.ratio;

    // Each channel alone is 18 dB over the threshold here, yet the expected gain is exactly 0 dB.
    EXPECT_FLOAT_EQ (settledGainDb (-6.0f, 64.0f, -1.0f), 0.0f); // channels that cancel key nothing
}

TEST (SidechainCompressor, ReturnsTheBlockMinimumAndOneForAnEmptyBlock)
{
    SidechainCompressor comp (kRate);
    // At 48 kHz the 200-sample burst at 0.9 lasts about 4.2 ms. The 4800-sample block then leaves
    // 75 ms of 10 ms release after it.
    comp.applySettings (8.0f, 0.1f, 10.0f);
    const int n = 4800;
    std::vector<float> key ((size_t)n, 0.0f), ducked ((size_t)n, 1.0f);
    for (int i = 1000; i < 1200; ++i)
        key[(size_t)i] = 0.9f; // a burst, then release
    const float* k[1] = {key.data()};
    float* d[1] = {ducked.data()};
    const float lowest = comp.process (k, d, 1, n);
    EXPECT_LT (lowest, 0.5f);
    EXPECT_FLOAT_EQ (lowest, *std::min_element (ducked.begin(), ducked.end()));
    EXPECT_GT (ducked.back(), lowest); // released again by the block's end

    // With zero samples the returned minimum must be exactly 1.
    EXPECT_EQ (comp.process (k, d, 1, 0), 1.0f);
}

TEST (SidechainCompressor, TimeSettingsAreSanitisedAndFloored)
{
    struct Case
    {
        float attackMs, releaseMs, expectedAttackS, expectedReleaseS;
    };
    // Attack is floored at 0.1 ms and release at 10 ms, and non-finite times fall back to 10 ms
    // and 150 ms. As a worked coefficient, 10 ms at 48 kHz gives exp(−1/480) ≈ 0.99792.
    const Case cases[] = {
        {0.1f, 10.0f, 0.0001f, 0.01f},
        {0.0f, 5.0f, 0.0001f, 0.01f}, // below the parameter ranges
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0.01f, 0.15f},
        {100.0f, 1000.0f, 0.1f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SidechainCompressor comp (kRate);
        comp.applySettings (4.0f, c.attackMs, c.releaseMs);
        EXPECT_FLOAT_EQ (comp.getAttackCoeff(), std::exp (-1.0f / (c.expectedAttackS * kRate))) << c.attackMs;
        EXPECT_FLOAT_EQ (comp.getReleaseCoeff(), std::exp (-1.0f / (c.expectedReleaseS * kRate)))
            << c.releaseMs;
    }
}

TEST (SidechainCompressor, NonFiniteKeyDoesNotStickInTheEnvelope)
{
    SidechainCompressor comp (kRate);
    comp.applySettings (4.0f, 10.0f, 150.0f);
    std::vector<float> key (256, std::numeric_limits<float>::quiet_NaN()), ducked (256, 1.0f);
    const float* k[1] = {key.data()};
    float* d[1] = {ducked.data()};
    // An all-NaN key must apply no gain, so process returns 1 and every ducked sample stays
    // exactly 1.
    EXPECT_EQ (comp.process (k, d, 1, 256), 1.0f);
    EXPECT_TRUE (std::isfinite (comp.getEnvelope()));
    for (float v : ducked)
        ASSERT_EQ (v, 1.0f);
}
} // namespace
