/*
 * Google Test checks of the cut filter, run at 48 kHz: its gain at the cutoff and its stop-band
 * slopes, how cutoff, Q and slope index are clamped, and what happens to the filter states on a
 * slope change or redesign. The later tests show that block processing, for one filter or a pair,
 * matches the sample-by-sample high-pass and low-pass calls exactly. The sample-by-sample path is
 * the reference, so each block test runs a second, identically designed filter through it and
 * compares every output with ASSERT_EQ rather than a tolerance.
 */
#include "SignalMeasure.h"
#include "dsp/CutFilter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

using dsptest::sineGainDb;

namespace
{
constexpr float kRate = 48000.0f;

// Sets the slope before designing, the order the tests follow, and returns the filter by value so
// each caller starts from its own fresh state.
CutFilter designed (int slope, float frequency, float q, float sampleRate = kRate)
{
    CutFilter f;
    f.setSlope (slope);
    designCutFilter (f, frequency, q, sampleRate);
    return f;
}

// Only fills the filter's states; the output is thrown away. Uniform noise in -1..1 with a fixed
// seed keeps runs repeatable.
void runNoise (CutFilter& f, int numSamples, unsigned seed = 1)
{
    for (const float x : test_signals::uniformNoise (numSamples, -1.0f, 1.0f, seed))
        f.processHighPass (x);
}

bool stateIsZero (const SvfSection& s)
{
    return s.s1 == 0.0f && s.s2 == 0.0f;
}
} // namespace

TEST (CutFilter, EachSectionLoses3dBAtTheCutoffForEverySlope)
{
    for (int slope = 0; slope <= 9; ++slope)
    {
        // A first-order stage counts as one section here, so each stage adds one kSectionLossDb of
        // loss at the cutoff.
        const int sections = kCutSlopeSections[slope] + (kCutSlopeFirstOrder[slope] ? 1 : 0);
        const double expected = -dsptest::kSectionLossDb * sections;

        for (const float fc : {100.0f, 1000.0f, 8000.0f})
        {
            // Separate high-pass and low-pass filters, so each measurement starts from rest rather
            // than from the other's states.
            auto hp = designed (slope, fc, 0.707f);
            auto lp = designed (slope, fc, 0.707f);
            EXPECT_NEAR (sineGainDb ([&] (float x) { return hp.processHighPass (x); }, fc, kRate), expected,
                         0.05)
                << "high-pass, slope " << slope << ", fc " << fc;
            EXPECT_NEAR (sineGainDb ([&] (float x) { return lp.processLowPass (x); }, fc, kRate), expected,
                         0.05)
                << "low-pass, slope " << slope << ", fc " << fc;
        }
    }
}

TEST (CutFilter, BrickwallIsAbout48dBDownAtTheCutoffWhateverTheQ)
{
    for (const float q : {0.1f, 0.707f, 10.0f})
    {
        auto f = designed ((int)CutSlope::brickwall, 2000.0f, q);
        // -48.16 dB is sixteen times about 3.01 dB, one loss per section of the sixteen-section
        // brickwall, and Q must not change it.
        EXPECT_NEAR (sineGainDb ([&] (float x) { return f.processLowPass (x); }, 2000.0, kRate), -48.16, 0.05)
            << "q " << q;
    }
}

TEST (CutFilter, StopBandFallsAtTheSlopeOfItsChoice)
{
    // Each octave is taken as deep in the stop band as float arithmetic can still resolve
    // (about -200 dB), where the local slope is within ~1.5 % of its asymptote.
    struct Case
    {
        int slope;
        double dbPerOctave;
        double divisor; // measured between fc / divisor and fc / (2 · divisor)
    };
    // Slope indices 0 to 8 with their nominal dB per octave. The steeper slopes are measured
    // nearer the cutoff, with a smaller divisor, so the deeper stop band stays resolvable.
    const Case cases[] = {{0, 6, 8},  {1, 12, 8}, {2, 18, 8}, {3, 24, 8}, {4, 30, 8},
                          {5, 36, 4}, {6, 48, 4}, {7, 72, 2}, {8, 96, 2}};
    const float fc = 8000.0f;

    for (const auto& c : cases)
    {
        auto upper = designed (c.slope, fc, 0.707f);
        auto lower = designed (c.slope, fc, 0.707f);
        // With fc 8000 and divisor 8 this is the gain at 1000 Hz; b is at 500 Hz, so a - b is the
        // fall over one octave, within 2.5 %.
        const double a =
            sineGainDb ([&] (float x) { return upper.processHighPass (x); }, fc / c.divisor, kRate);
        const double b =
            sineGainDb ([&] (float x) { return lower.processHighPass (x); }, fc / (2 * c.divisor), kRate);
        EXPECT_NEAR (a - b, c.dbPerOctave, 0.025 * c.dbPerOctave) << "slope " << c.slope;
    }
}

TEST (CutFilter, BrickwallStopBandIsSixteenTimesOneSection)
{
    // 192 dB/oct cannot be resolved across a whole octave in float, but the brickwall is sixteen
    // identical sections, so its response in dB is sixteen times that of the "12" slope.
    const float fc = 8000.0f;
    // Two points close above and below the octave, where the wall's roughly sixteen-fold loss is
    // still resolvable in float.
    for (const double f : {fc / 1.5, fc / 2.0})
    {
        auto wall = designed ((int)CutSlope::brickwall, fc, 0.707f);
        auto one = designed ((int)CutSlope::dB12, fc, 0.707f);
        const double wallDb = sineGainDb ([&] (float x) { return wall.processHighPass (x); }, f, kRate);
        const double oneDb = sineGainDb ([&] (float x) { return one.processHighPass (x); }, f, kRate);
        EXPECT_NEAR (wallDb, 16.0 * oneDb, 0.5) << "at " << f << " Hz";
    }
}

TEST (CutFilter, CutoffIsHeldBetween20HzAndNearNyquist)
{
    struct Case
    {
        float requested, sampleRate, expectedCutoff;
    };
    // The expected cutoffs are consistent with a floor of 20 Hz (negative requests included) and a
    // ceiling of 0.45 of the rate: 0.45 × 48000 = 21600 and 0.45 × 44100 = 19845.
    const Case cases[] = {{10.0f, 48000.0f, 20.0f},
                          {-5.0f, 48000.0f, 20.0f},
                          {30000.0f, 48000.0f, 21600.0f},
                          {20000.0f, 44100.0f, 19845.0f},
                          {1000.0f, 48000.0f, 1000.0f}};

    for (const auto& c : cases)
    {
        auto f = designed ((int)CutSlope::dB12, c.requested, 0.707f, c.sampleRate);
        EXPECT_NEAR (
            sineGainDb ([&] (float x) { return f.processLowPass (x); }, c.expectedCutoff, c.sampleRate, 2.0),
            -dsptest::kSectionLossDb, 0.05)
            << "requested " << c.requested << " at " << c.sampleRate;
    }
}

TEST (CutFilter, OnlyTheFirstSectionTakesQAndTheBrickwallTakesNone)
{
    struct Case
    {
        int slope;
        float q;
        float expectedK0;
    };
    // The expected k values fit k = 1/Q with Q held to 0.025..40. Q 0.01 gives 40, Q 100 gives
    // 0.025 and Q 2 gives 0.5. The brickwall's first section, like every later section, gets
    // 1.4144272, which is 1/0.707.
    const Case cases[] = {{3, 0.01f, 40.0f}, {3, 100.0f, 0.025f}, {3, 2.0f, 0.5f}, {9, 0.01f, 1.4144272f}};

    for (const auto& c : cases)
    {
        const auto f = designed (c.slope, 1000.0f, c.q);
        EXPECT_FLOAT_EQ (f.sections[0].k, c.expectedK0) << "slope " << c.slope << " q " << c.q;
        for (int i = 1; i < f.numSections; ++i)
            EXPECT_FLOAT_EQ (f.sections[(size_t)i].k, 1.4144272f);
    }

    // The one-pole "6" has no second-order section for Q to act on.
    auto lowQ = designed (0, 1000.0f, 0.1f), highQ = designed (0, 1000.0f, 30.0f);
    // Exact equality: the one-pole's gain must not move at all with Q.
    EXPECT_EQ (sineGainDb ([&] (float x) { return lowQ.processHighPass (x); }, 300.0, kRate),
               sineGainDb ([&] (float x) { return highQ.processHighPass (x); }, 300.0, kRate));
}

TEST (CutFilter, SlopeChangeZeroesExactlyTheSectionsItDrops)
{
    auto f = designed ((int)CutSlope::dB96, 500.0f, 0.707f);
    runNoise (f, 1000);
    const auto before = f.sections;

    // Going from the 96 slope to the 24 slope keeps sections 0 and 1 untouched and clears 2 to 7,
    // so re-adding them later cannot replay stale state.
    f.setSlope ((int)CutSlope::dB24);
    for (size_t i = 0; i < 8; ++i)
    {
        if (i < 2)
        {
            EXPECT_EQ (f.sections[i].s1, before[i].s1) << i;
            EXPECT_EQ (f.sections[i].s2, before[i].s2) << i;
        }
        else
        {
            EXPECT_TRUE (stateIsZero (f.sections[i])) << "dropped section " << i;
        }
    }

    runNoise (f, 100, 2);
    // Sections 0 and 1 kept running and hold state; the returning sections 2 to 7 must still be at
    // rest.
    f.setSlope ((int)CutSlope::dB96);
    EXPECT_FALSE (stateIsZero (f.sections[0]));
    EXPECT_FALSE (stateIsZero (f.sections[1]));
    for (size_t i = 2; i < 8; ++i)
        EXPECT_TRUE (stateIsZero (f.sections[i])) << "returning section " << i;

    // "18" -> "24" drops the one-pole and clears it; "24" -> "30" brings it back from rest.
    auto g = designed ((int)CutSlope::dB18, 500.0f, 0.707f);
    runNoise (g, 1000);
    // Guards the checks below: a state that was already zero would prove nothing about clearing.
    ASSERT_NE (g.firstOrderState, 0.0f);
    g.setSlope ((int)CutSlope::dB24);
    EXPECT_FALSE (g.hasFirstOrder);
    EXPECT_EQ (g.firstOrderState, 0.0f);
    runNoise (g, 100);
    g.setSlope ((int)CutSlope::dB30);
    EXPECT_TRUE (g.hasFirstOrder);
    EXPECT_EQ (g.firstOrderState, 0.0f);
}

TEST (CutFilter, RedesignKeepsTheRunningState)
{
    auto f = designed ((int)CutSlope::dB30, 500.0f, 0.707f);
    runNoise (f, 1000);
    const auto sections = f.sections;
    const float firstOrder = f.firstOrderState;

    // A new frequency and Q on the 30 slope, which has two second-order sections plus the
    // one-pole. The states must carry over while the changed g shows the coefficients were
    // actually redesigned.
    designCutFilter (f, 2000.0f, 3.0f, kRate);

    EXPECT_EQ (f.firstOrderState, firstOrder);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (f.sections[i].s1, sections[i].s1);
        EXPECT_EQ (f.sections[i].s2, sections[i].s2);
        EXPECT_NE (f.sections[i].g, sections[i].g);
    }
}

TEST (CutFilter, SlopeIndexClampsBeforeTruncating)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values are clamped to 0..9 before truncation, so 12, 1e30 and infinity give 9, negatives
    // give 0, 3.99 truncates to 3, and NaN falls to 0.
    const std::pair<float, int> cases[] = {{0.0f, 0},  {3.99f, 3},  {9.7f, 9}, {-0.5f, 0}, {12.0f, 9},
                                           {1e30f, 9}, {-1e30f, 0}, {inf, 9},  {-inf, 0},  {nan, 0}};
    for (const auto& [value, index] : cases)
        EXPECT_EQ (cutSlopeIndex (value), index) << value;
}

TEST (CutFilter, DesignGivesFiniteCoefficientsForAnyValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f, -0.0f, 1e-30f};

    // Three slopes, including the one-pole-only slope 0 and the brickwall slope 9, times 8 × 8
    // extreme frequency and Q values, gives 192 designs. Each is also fed one unit sample so the
    // output is checked, not just the coefficients.
    for (const int slope : {0, 2, 9})
        for (const float frequency : values)
            for (const float q : values)
            {
                auto f = designed (slope, frequency, q);
                ASSERT_TRUE (std::isfinite (f.firstOrderCoeff));
                for (int i = 0; i < f.numSections; ++i)
                {
                    const auto& s = f.sections[(size_t)i];
                    ASSERT_TRUE (std::isfinite (s.g) && std::isfinite (s.k) && std::isfinite (s.a1) &&
                                 std::isfinite (s.a2) && std::isfinite (s.a3))
                        << "slope " << slope << " f " << frequency << " q " << q;
                }
                ASSERT_TRUE (std::isfinite (f.processHighPass (1.0f)));
            }
}

namespace
{
std::vector<float> noiseWithClicks (int numSamples)
{
    // Fixed seed 5, so every run and every test gets the same input.
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> x ((size_t)numSamples);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = i % 97 == 3 ? 4.0f : dist (rng);
    return x;
}

/** Block sizes run section by section, and block sizes for the wavefront shorter and longer than
    a sixteen-section cascade's skew, mixed so each block starts from the previous one's states. */
constexpr int kBlockSizes[] = {1, 3, 9, 17, 12, 64, 8, 5, 250};
} // namespace

TEST (CutFilter, BlockProcessingMatchesSampleBySampleBitForBit)
{
    const auto input = noiseWithClicks (500);

    // Sets numSections and hasFirstOrder directly rather than through setSlope, to cover every
    // section count with and without the one-pole.
    for (int count = 1; count <= CutFilter::maxSections; ++count)
        for (const bool firstOrder : {false, true})
            for (const bool highPass : {true, false})
            {
                CutFilter block, reference;
                block.numSections = reference.numSections = count;
                block.hasFirstOrder = reference.hasFirstOrder = firstOrder;
                designCutFilter (block, 900.0f, 3.0f, kRate);
                designCutFilter (reference, 900.0f, 3.0f, kRate);

                size_t start = 0;
                // The block sizes add up to 369, within the 500 input samples. Each block
                // continues from the states the previous one left.
                for (const int n : kBlockSizes)
                {
                    // Both filters are retuned at the same point, so the comparison also covers
                    // coefficient changes mid-stream.
                    if (n == 64) // a retune between blocks keeps the states
                    {
                        designCutFilter (block, 5000.0f, 0.5f, kRate);
                        designCutFilter (reference, 5000.0f, 0.5f, kRate);
                    }
                    std::vector<float> x (input.begin() + (long)start, input.begin() + (long)start + n);
                    block.processBlock (highPass, x.data(), n);
                    for (int i = 0; i < n; ++i)
                    {
                        const float expected = highPass ? reference.processHighPass (input[start + (size_t)i])
                                                        : reference.processLowPass (input[start + (size_t)i]);
                        // Bit-for-bit equality: any reordering of the arithmetic in the block path
                        // would fail here.
                        ASSERT_EQ (x[(size_t)i], expected)
                            << count << " sections, first order " << firstOrder << ", high-pass " << highPass
                            << ", sample " << start + (size_t)i;
                    }
                    start += (size_t)n;
                }

                // Compares all maxSections states, including ones past count, so the block path
                // must leave unused sections as the reference does.
                for (size_t i = 0; i < CutFilter::maxSections; ++i)
                {
                    EXPECT_EQ (block.sections[i].s1, reference.sections[i].s1) << count << " section " << i;
                    EXPECT_EQ (block.sections[i].s2, reference.sections[i].s2) << count << " section " << i;
                }
                EXPECT_EQ (block.firstOrderState, reference.firstOrderState);
            }
}

TEST (CutFilter, PairOfBlocksMatchesEachFilterSampleBySample)
{
    struct Case
    {
        int slopeA, slopeB;
    };
    // Equal layouts run side by side; unequal ones (first-order section on one side only, or no
    // second-order section at all) must still give each filter its own result.
    const Case cases[] = {{9, 9}, {9, 2}, {0, 8}, {4, 4}, {1, 6}};
    const auto inputA = noiseWithClicks (500);
    // The reversed copy gives the two filters different signals, so mixing up their inputs or
    // states would show.
    auto inputB = inputA;
    std::reverse (inputB.begin(), inputB.end());

    for (const auto& c : cases)
        for (const bool highPass : {true, false})
        {
            auto a = designed (c.slopeA, 300.0f, 1.0f), b = designed (c.slopeB, 2000.0f, 4.0f);
            // Copies taken before any processing serve as the sample-by-sample references for each
            // filter.
            auto refA = a, refB = b;
            size_t start = 0;
            for (const int n : kBlockSizes)
            {
                std::vector<float> xa (inputA.begin() + (long)start, inputA.begin() + (long)start + n);
                std::vector<float> xb (inputB.begin() + (long)start, inputB.begin() + (long)start + n);
                // Both buffers are processed in place in one call, and each must match its own
                // filter's reference exactly.
                CutFilter::processBlockPair (highPass, a, b, xa.data(), xb.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const size_t k = start + (size_t)i;
                    ASSERT_EQ (xa[(size_t)i],
                               highPass ? refA.processHighPass (inputA[k]) : refA.processLowPass (inputA[k]))
                        << c.slopeA << "/" << c.slopeB << " sample " << k;
                    ASSERT_EQ (xb[(size_t)i],
                               highPass ? refB.processHighPass (inputB[k]) : refB.processLowPass (inputB[k]))
                        << c.slopeA << "/" << c.slopeB << " sample " << k;
                }
                start += (size_t)n;
            }
        }
}
