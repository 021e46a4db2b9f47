/*
 * Tests LaneOutputEq, lane 1's eight-band output EQ, through its free functions.
 * setLaneEqSampleRate sets the rate, and updateLaneEq reads the lane's parameter block. Audio runs
 * per channel, in stereo, or band by band with processBand. resetLaneEq clears state. The fixture
 * starts from defaults with every band off and the lane's EQ enabled, so a test hears only the
 * bands it sets. Gains are measured with sineGainDb on channel 0. Tests cover band-type mapping,
 * magnitudes at chosen frequencies, bit-exact bypass, which edits restart or redesign a band,
 * finite output for extreme values, and bit equality between the processing paths.
 */
#include "SignalMeasure.h"
#include "dsp/LaneOutputEq.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

using dsptest::sineGainDb;

namespace
{
constexpr float kRate = 48000.0f;

/** Lane 1's parameter block of a default snapshot, with helpers to set the EQ up. */
struct LaneEqFixture : ::testing::Test
{
    std::array<float, pidx::kNumParameters> snapshot = snapshotAtDefaults();
    LaneOutputEq eq;

    LaneEqFixture()
    {
        // The rate is set before any update, so the first design already uses 48 kHz.
        setLaneEqSampleRate (eq, kRate);
        for (int b = 1; b <= 8; ++b)
            value (b, pidx::BAND_ON) = 0.0f;
        snapshot[pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)] = 1.0f;
    }

    // Points at the start of lane 1's parameter block, which updateLaneEq reads from.
    float* lane() { return snapshot.data() + pidx::lane (1, 0); }
    float& value (int band, ParameterIndex field) { return snapshot[pidx::laneBand (1, band, field)]; }

    void setBand (int band, EqBandType type, float freq, float gain, float q, int slope = 1)
    {
        value (band, pidx::BAND_ON) = 1.0f;
        value (band, pidx::BAND_TYPE) = (float)type;
        value (band, pidx::BAND_FREQ) = freq;
        value (band, pidx::BAND_GAIN) = gain;
        value (band, pidx::BAND_Q) = q;
        value (band, pidx::BAND_SLOPE) = (float)slope;
    }

    /** Gain of the lane's channel 0 at one frequency, with the EQ as currently set. */
    double gainDb (double frequency, double settleSeconds = 1.0)
    {
        // Picks up the latest edits but does not clear state, so callers that change settings call
        // resetLaneEq first. The sine runs one sample at a time through channel 0.
        updateLaneEq (eq, lane());
        return sineGainDb (
            [this] (float x)
            {
                processLaneEq (eq, 0, &x, 1);
                return x;
            },
            frequency, kRate, settleSeconds);
    }

    std::vector<float> noise (int numSamples, unsigned seed = 7)
    {
        return test_signals::uniformNoise (numSamples, -1.0f, 1.0f, seed);
    }
};
} // namespace

TEST (EqBandType, StoredValuesAreForcedIntoTheBandsPair)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int band;
        float value;
        EqBandType expected;
    };
    // The cases expect a value to pick within its band's pair of types. Band 1 gives lowCut below
    // 3 and lowShelf from 3 up. Bands 2, 4 and 7 give bell below 1 and notch from 1 up. Band 8
    // gives highCut below 5 and highShelf from 5 up. NaN and -1e30 fall to the first type of the
    // pair.
    const Case cases[] = {
        {1, 0.0f, EqBandType::lowCut},    {1, 2.9f, EqBandType::lowCut},    {1, 2.6f, EqBandType::lowCut},
        {1, 3.0f, EqBandType::lowShelf},  {1, 1e30f, EqBandType::lowShelf}, {1, -1e30f, EqBandType::lowCut},
        {1, nan, EqBandType::lowCut},     {4, -3.0f, EqBandType::bell},     {4, 0.9f, EqBandType::bell},
        {4, 1.0f, EqBandType::notch},     {2, 1e30f, EqBandType::notch},    {7, nan, EqBandType::bell},
        {8, 4.99f, EqBandType::highCut},  {8, 5.0f, EqBandType::highShelf}, {8, 7.0f, EqBandType::highShelf},
        {8, -1e30f, EqBandType::highCut}, {8, nan, EqBandType::highCut},
    };
    for (const auto& c : cases)
        EXPECT_EQ (bandTypeForBand (c.band, c.value), c.expected)
            << "band " << c.band << " value " << c.value;
}

TEST_F (LaneEqFixture, BellGainAtItsCentreIsItsGain)
{
    for (const float freq : {100.0f, 1000.0f, 12000.0f})
        for (const float gain : {-24.0f, -6.0f, 0.0f, 3.0f, 24.0f})
            for (const float q : {0.3f, 0.707f, 8.0f})
            {
                setBand (4, EqBandType::bell, freq, gain, q);
                resetLaneEq (eq);
                // Every combination must hit its gain within 0.05 dB, including 0 dB and the ±24
                // dB extremes.
                EXPECT_NEAR (gainDb (freq), gain, 0.05) << freq << " Hz, " << gain << " dB, Q " << q;
            }
}

TEST_F (LaneEqFixture, NotchRemovesASteadySineAtItsCentre)
{
    setBand (3, EqBandType::notch, 1000.0f, 0.0f, 0.707f);
    // Depth of more than 60 dB at the centre, and within 0.1 dB a decade below.
    EXPECT_LT (gainDb (1000.0), -60.0);
    EXPECT_NEAR (gainDb (100.0), 0.0, 0.1);
}

TEST_F (LaneEqFixture, TwelveDecibelShelvesReachTheirGainAtOneEndAndHalfAtTheCutoff)
{
    // A = 10^(12/40): the shelf reaches A² (+12 dB) on its side, 1 on the other and A at fc.
    const double fullDb = 12.0, halfDb = 20.0 * std::log10 (std::pow (10.0, 12.0 / 40.0));
    struct Case
    {
        int band;
        EqBandType type;
        double lowEndDb, highEndDb;
    };
    const Case cases[] = {{1, EqBandType::lowShelf, fullDb, 0.0}, {8, EqBandType::highShelf, 0.0, fullDb}};

    for (const auto& c : cases)
    {
        for (int b = 1; b <= 8; ++b)
            value (b, pidx::BAND_ON) = 0.0f;
        setBand (c.band, c.type, 1000.0f, 12.0f, 0.707f);
        resetLaneEq (eq);
        EXPECT_NEAR (gainDb (1000.0), halfDb, 0.05) << (int)c.type;
        // 20 Hz is given two seconds to settle. 23000 Hz lies just under the 24000 Hz Nyquist
        // limit.
        EXPECT_NEAR (gainDb (20.0, 2.0), c.lowEndDb, 0.05) << (int)c.type;
        EXPECT_NEAR (gainDb (23000.0), c.highEndDb, 0.05) << (int)c.type;
    }
}

TEST_F (LaneEqFixture, CutBandsFilterBothChannelsAlike)
{
    setBand (1, EqBandType::lowCut, 200.0f, 0.0f, 2.0f, (int)CutSlope::dB30);
    setBand (8, EqBandType::highCut, 5000.0f, 0.0f, 0.707f, (int)CutSlope::brickwall);
    updateLaneEq (eq, lane());

    auto left = noise (2048), right = left;
    processLaneEq (eq, 0, left.data(), (int)left.size());
    processLaneEq (eq, 1, right.data(), (int)right.size());
    // Channel 1 fed the same noise must give identical output, so the two channels share one
    // design.
    EXPECT_EQ (left, right);

    // The band's gain at the cutoffs is that of its cascades: 3 dB per section.
    resetLaneEq (eq);
    // Q 2 contributes 20·log10(2) ≈ 6.02 dB at 200 Hz, less two sections' loss of
    // dsptest::kSectionLossDb each.
    EXPECT_NEAR (gainDb (200.0), 20.0 * std::log10 (2.0) - 2.0 * dsptest::kSectionLossDb, 0.05);
}

TEST_F (LaneEqFixture, EqOffPassesTheSignalBitForBit)
{
    setBand (2, EqBandType::bell, 500.0f, 12.0f, 1.0f);
    setBand (8, EqBandType::highCut, 2000.0f, 0.0f, 0.707f, 9);
    const auto input = noise (4096);

    // Two ways of bypassing are tried: lane off with both bands on, and lane on with both bands
    // off. Both must return the input bit for bit.
    for (const bool laneOn : {false, true})
    {
        snapshot[pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)] = laneOn ? 1.0f : 0.0f;
        value (2, pidx::BAND_ON) = laneOn ? 0.0f : 1.0f;
        value (8, pidx::BAND_ON) = laneOn ? 0.0f : 1.0f;
        updateLaneEq (eq, lane());

        auto out = input;
        processLaneEq (eq, 0, out.data(), (int)out.size());
        EXPECT_EQ (std::memcmp (out.data(), input.data(), input.size() * sizeof (float)), 0)
            << (laneOn ? "lane on, bands off" : "lane off, bands on");
    }
}

TEST_F (LaneEqFixture, TypeChangeRestartsABandButRetuningDoesNot)
{
    setBand (4, EqBandType::bell, 1000.0f, 6.0f, 1.0f);
    updateLaneEq (eq, lane());
    auto block = noise (512);
    processLaneEq (eq, 0, block.data(), 512);
    processLaneEq (eq, 1, block.data(), 512);
    const auto& band = eq.bands[3];
    // Band 4's state (index 3) is recorded for both channels after processing.
    const float s1 = band.s1[0], s2 = band.s2[1];
    ASSERT_NE (s1, 0.0f);

    value (4, pidx::BAND_FREQ) = 1200.0f;
    value (4, pidx::BAND_GAIN) = -3.0f;
    updateLaneEq (eq, lane());
    // Retuning the frequency and gain keeps both channels' state.
    EXPECT_EQ (band.s1[0], s1);
    EXPECT_EQ (band.s2[1], s2);

    value (4, pidx::BAND_TYPE) = (float)EqBandType::notch;
    updateLaneEq (eq, lane());
    EXPECT_EQ (band.type, EqBandType::notch);
    // A type change zeroes s1 and s2 of both channels.
    EXPECT_TRUE (band.s1[0] == 0.0f && band.s2[0] == 0.0f && band.s1[1] == 0.0f && band.s2[1] == 0.0f);

    // Switching a cut band's lane off and on again restarts its cascades too.
    setBand (1, EqBandType::lowCut, 100.0f, 0.0f, 0.707f, 8);
    updateLaneEq (eq, lane());
    processLaneEq (eq, 0, block.data(), 512);
    // The slope-8 cascade's eighth section must hold state after processing, or the restart check
    // below would prove nothing.
    ASSERT_NE (eq.bands[0].cut[0].sections[7].s1, 0.0f);
    snapshot[pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)] = 0.0f;
    updateLaneEq (eq, lane());
    EXPECT_NE (eq.bands[0].cut[0].sections[7].s1, 0.0f) << "switching off freezes";
    snapshot[pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)] = 1.0f;
    updateLaneEq (eq, lane());
    EXPECT_EQ (eq.bands[0].cut[0].sections[7].s1, 0.0f) << "switching on restarts";
}

TEST_F (LaneEqFixture, OnlyBandsWhoseBitsChangedAreRecomputed)
{
    setBand (5, EqBandType::bell, 1000.0f, 0.0f, 1.0f);
    setBand (6, EqBandType::bell, 3000.0f, 0.0f, 1.0f);
    updateLaneEq (eq, lane());

    // Mark both bands' designs, then touch only band 5 with a value equal in float but not in bits.
    eq.bands[4].a1 = eq.bands[5].a1 = -1.0f;
    value (5, pidx::BAND_GAIN) = -0.0f;
    updateLaneEq (eq, lane());
    EXPECT_NE (eq.bands[4].a1, -1.0f);
    EXPECT_EQ (eq.bands[5].a1, -1.0f);

    // A change of the lane's enable re-applies every band.
    snapshot[pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)] = 0.75f;
    updateLaneEq (eq, lane());
    EXPECT_NE (eq.bands[5].a1, -1.0f);
}

TEST_F (LaneEqFixture, SampleRateChangeRedesignsEveryBandFromRest)
{
    for (int b = 1; b <= 8; ++b)
        setBand (b, b == 1 ? EqBandType::lowCut : (b == 8 ? EqBandType::highShelf : EqBandType::bell),
                 250.0f * (float)b, 6.0f, 1.0f, 3);
    updateLaneEq (eq, lane());
    auto block = noise (512);
    processLaneEq (eq, 0, block.data(), 512);

    setLaneEqSampleRate (eq, 96000.0f);
    updateLaneEq (eq, lane());
    for (int b = 0; b < 8; ++b)
    {
        const auto& band = eq.bands[b];
        const float g = b == 0 ? band.cut[0].sections[0].g : band.g;
        // Expected g is tan(π·f/fs) with f = 250·(b+1). For band 1 that is tan(π·250/96000) ≈
        // 0.00818. Band 8's 6 dB high shelf scales it by sqrt(10^0.15).
        const float expected = std::tan (250.0f * (float)(b + 1) * 3.1415927f / 96000.0f);
        EXPECT_NEAR (g, b == 7 ? expected * std::sqrt (std::pow (10.0f, 0.15f)) : expected, 1e-6f) << b;
        EXPECT_EQ (band.s1[0], 0.0f);
        EXPECT_EQ (band.cut[0].sections[0].s1, 0.0f);
    }
}

TEST_F (LaneEqFixture, AnyGainFrequencyOrQGivesFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each value goes into the frequency, gain and Q of each non-cut type in turn. Every
    // coefficient and 64 samples of output must stay finite, and a reset between trials keeps one
    // bad state from reaching the next.
    const float hostile[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f};
    const EqBandType types[] = {EqBandType::bell, EqBandType::notch, EqBandType::lowShelf,
                                EqBandType::highShelf};

    for (const auto type : types)
        for (const float v : hostile)
        {
            const int band = type == EqBandType::lowShelf ? 1 : (type == EqBandType::highShelf ? 8 : 3);
            for (const auto field : {pidx::BAND_FREQ, pidx::BAND_GAIN, pidx::BAND_Q})
            {
                setBand (band, type, 1000.0f, 6.0f, 1.0f);
                value (band, field) = v;
                updateLaneEq (eq, lane());
                const auto& b = eq.bands[band - 1];
                ASSERT_TRUE (std::isfinite (b.g) && std::isfinite (b.k) && std::isfinite (b.a1) &&
                             std::isfinite (b.m0) && std::isfinite (b.m1) && std::isfinite (b.m2))
                    << "type " << (int)type << " field " << field << " value " << v;
                auto block = noise (64);
                processLaneEq (eq, 0, block.data(), 64);
                for (const float x : block)
                    ASSERT_TRUE (std::isfinite (x));
                resetLaneEq (eq);
            }
        }
}

TEST_F (LaneEqFixture, StereoProcessingMatchesChannelByChannelBitForBit)
{
    setBand (1, EqBandType::lowCut, 80.0f, 0.0f, 1.5f, (int)CutSlope::dB30);
    setBand (2, EqBandType::bell, 300.0f, 5.0f, 2.0f);
    setBand (3, EqBandType::notch, 1000.0f, 0.0f, 4.0f);
    setBand (8, EqBandType::highShelf, 6000.0f, -7.0f, 0.707f);
    // Copied before any update, then both are updated identically in each variant, so the two
    // start from the same state.
    LaneOutputEq other = eq;

    for (const int variant : {0, 1})
    {
        if (variant == 1)
        {
            // Variant 1 turns band 1 into a low shelf and band 8 into a brickwall high cut, so the
            // stereo path is compared with both a cut and a shelf at the ends.
            value (1, pidx::BAND_TYPE) = (float)EqBandType::lowShelf;
            value (8, pidx::BAND_TYPE) = (float)EqBandType::highCut;
            value (8, pidx::BAND_SLOPE) = (float)CutSlope::brickwall;
        }
        updateLaneEq (eq, lane());
        updateLaneEq (other, lane());

        auto left = noise (1000, 11), right = noise (1000, 12);
        auto refLeft = left, refRight = right;
        processLaneEqStereo (eq, left.data(), right.data(), 1000);
        processLaneEq (other, 0, refLeft.data(), 1000);
        processLaneEq (other, 1, refRight.data(), 1000);
        EXPECT_EQ (left, refLeft) << variant;
        EXPECT_EQ (right, refRight) << variant;
    }
}

TEST_F (LaneEqFixture, RunsOfSectionBandsMatchBandByBandBitForBit)
{
    // All eight bands single-section (shelves at the ends), so one run spans two vectors of the
    // cascade; block sizes fall below and above its skew.
    setBand (1, EqBandType::lowShelf, 90.0f, 6.0f, 0.8f);
    for (int b = 2; b <= 7; ++b)
        setBand (b, b % 2 == 0 ? EqBandType::bell : EqBandType::notch, 150.0f * (float)b, -4.0f + (float)b,
                 2.0f);
    setBand (8, EqBandType::highShelf, 8000.0f, -5.0f, 1.2f);
    updateLaneEq (eq, lane());
    LaneOutputEq stereo = eq, reference = eq;

    const auto left = noise (400, 21), right = noise (400, 22);
    size_t start = 0;
    // These sizes sum to 357 of the 400 samples. The same three EQ objects run every block, so
    // state carries across blocks of uneven size.
    for (const int n : {1, 2, 3, 9, 17, 64, 5, 256})
    {
        std::vector<float> l (left.begin() + (long)start, left.begin() + (long)start + n);
        std::vector<float> r (right.begin() + (long)start, right.begin() + (long)start + n);
        auto sl = l, sr = r, refL = l, refR = r;

        processLaneEq (eq, 0, l.data(), n);
        processLaneEq (eq, 1, r.data(), n);
        processLaneEqStereo (stereo, sl.data(), sr.data(), n);
        for (auto& band : reference.bands)
        {
            // The reference runs each band in array order, channel 0 then channel 1, per block.
            processBand (band, 0, refL.data(), n);
            processBand (band, 1, refR.data(), n);
        }

        ASSERT_EQ (l, refL) << "block of " << n;
        ASSERT_EQ (r, refR) << "block of " << n;
        ASSERT_EQ (sl, refL) << "block of " << n;
        ASSERT_EQ (sr, refR) << "block of " << n;
        start += (size_t)n;
    }
}
