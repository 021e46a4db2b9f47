/*
 * Checks the three per-sample effects against exact expectations and against double-precision
 * reimplementations. The bitcrusher's static quantiser and its hold length are tested apart from
 * each other. The overdrive and the waveshaper are compared sample by sample with the
 * `OverdriveReference` and `waveshaperReference` formulas over the synthetic `testSignal`. Shared
 * cases cover non-finite input and a dry/wet of 0 returning the input unchanged.
 */
#include "fx/BitcrushEffect.h"
#include "fx/OverdriveEffect.h"
#include "fx/WaveshaperEffect.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A 220 Hz tone at 0.6, a 30 Hz tone at 0.2 and noise within ±0.15, so every sample stays within
// ±0.95.
std::vector<float> testSignal (int n, float sampleRate)
{
    std::vector<float> x ((size_t)n);
    test_signals::LcgNoise rng;
    for (int i = 0; i < n; ++i)
    {
        const float noise = rng.unit() - 0.5f;
        x[(size_t)i] = 0.6f * (float)std::sin (2.0 * kPi * 220.0 * i / sampleRate) + 0.3f * noise +
                       0.2f * (float)std::sin (2.0 * kPi * 30.0 * i / sampleRate);
    }
    return x;
}

// ---- Bitcrush ------------------------------------------------------------------------------

TEST (Bitcrush, QuantiserLevelsAndSteps)
{
    struct Case
    {
        float h;
        int bits;
        float expected;
    };
    // One bit rounds everything short of ±1 to zero. Two bits give the step 1 (0.49 → 0, 0.5 → 1),
    // three give 0.5, and four give 0.25. Values out of range clamp to ±1, and 16 bits leaves
    // 0.123456 within float tolerance.
    const Case cases[] = {
        {0.99f, 1, 0.0f},   {-0.99f, 1, 0.0f},
        {1.0f, 1, 1.0f},    {-1.0f, 1, -1.0f},
        {0.49f, 2, 0.0f},   {0.5f, 2, 1.0f},
        {-0.5f, 2, -1.0f},  {0.3f, 3, 0.5f},
        {0.2f, 3, 0.0f},    {-0.8f, 3, -1.0f},
        {0.26f, 4, 0.25f},  {3.0f, 8, 1.0f},
        {-7.0f, 15, -1.0f}, {0.123456f, 16, 0.123456f},
        {1e30f, 4, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (BitcrushEffect::quantise (c.h, c.bits), c.expected)
            << "h " << c.h << " bits " << c.bits;

    // From two bits on, a sweep over −1…1 meets 2^(b−1)+1 distinct levels spaced 2^(2−b) apart.
    for (int bits = 2; bits <= 12; ++bits)
    {
        std::set<float> levels;
        for (int i = -20000; i <= 20000; ++i)
            levels.insert (BitcrushEffect::quantise ((float)i / 20000.0f, bits));
        // For example, three bits give five levels: −1, −0.5, 0, 0.5 and 1.
        EXPECT_EQ ((int)levels.size(), (1 << (bits - 1)) + 1) << "bits " << bits;
        // The gap between the two lowest levels is the step size.
        EXPECT_FLOAT_EQ (*std::next (levels.begin()) - *levels.begin(), std::ldexp (1.0f, 2 - bits));
    }
}

TEST (Bitcrush, HoldLengthFollowsRateAndSampleRate)
{
    struct Case
    {
        float sampleRate;
        float rate;
        int expectedHold;
    };
    // Hold is the sample rate over the crush rate: 48000/20 = 2400, and 44100/20000 = 2.205 → 2. A
    // rate of 5 is expected to hold 2205 = 44100/20, and 96000 at 48 kHz still holds one sample.
    const Case cases[] = {
        {44100.0f, 20000.0f, 2}, {48000.0f, 20.0f, 2400}, {44100.0f, 5.0f, 2205}, {48000.0f, 96000.0f, 1}};
    for (const auto& c : cases)
    {
        BitcrushEffect crush (c.sampleRate);
        crush.setParameters ({c.rate, 16.0f, 0.0f, 100.0f});
        // Comparisons with NaN are false, so the first output always counts as a capture.
        float previous = std::numeric_limits<float>::quiet_NaN();
        std::vector<int> captures;
        for (int i = 0; i < 3 * c.expectedHold + 1; ++i)
        {
            float l, r;
            // The input rises by 1e-3 per sample, far above the 16-bit step, so each new capture
            // moves the output by more than the 1e-4 threshold.
            crush.processSample (l, r, (float)(i + 1) * 1e-3f, 0.0f);
            if (!(std::abs (l - previous) < 1e-4f))
                captures.push_back (i);
            previous = l;
        }
        ASSERT_GE (captures.size(), 3u);
        // Gaps between captures are measured rather than positions, because the first capture may
        // be sample 0.
        EXPECT_EQ (captures[1] - captures[0], c.expectedHold) << "rate " << c.rate;
        EXPECT_EQ (captures[2] - captures[1], c.expectedHold);
    }
}

TEST (Bitcrush, TransparentBeforeSettingsAndAtDryWetZero)
{
    const auto x = testSignal (2000, 44100.0f);
    BitcrushEffect fresh (44100.0f);
    BitcrushEffect dry (44100.0f);
    // Only the fourth field, at 0, distinguishes this instance from the pass-through one above.
    dry.setParameters ({50.0f, 3.0f, 100.0f, 0.0f});
    for (float v : x)
    {
        float l, r;
        fresh.processSample (l, r, v, -v);
        ASSERT_EQ (l, v);
        ASSERT_EQ (r, -v);
        dry.processSample (l, r, v, -v);
        ASSERT_EQ (l, v);
        ASSERT_EQ (r, -v);
    }
}

TEST (Bitcrush, FullWanderKeepsRateWithinHalfAndOneAndAHalf)
{
    BitcrushEffect crush (48000.0f);
    crush.setParameters ({1000.0f, 16.0f, 100.0f, 100.0f});
    int shortest = 1 << 30, longest = 0;
    for (int i = 0; i < 48000 * 20; ++i)
    {
        float l, r;
        crush.processSample (l, r, 0.0f, 0.0f);
        shortest = std::min (shortest, crush.currentHoldLength());
        longest = std::max (longest, crush.currentHoldLength());
    }
    // A 1000 Hz rate wandering ±50 % spans 500–1500 Hz, which at 48 kHz is a hold of 32 to 96
    // samples.
    EXPECT_GE (shortest, 32); // 48000 / 1500
    EXPECT_LE (longest, 96);  // 48000 / 500
    // The inner bounds show that twenty seconds actually reach near both extremes.
    EXPECT_LT (shortest, 40); // it really wanders
    EXPECT_GT (longest, 70);
}

TEST (Bitcrush, NonFiniteInputCountsAsSilence)
{
    BitcrushEffect crush (48000.0f);
    // A rate equal to the sample rate holds for one sample, and 0.5 lies exactly on the 8-bit grid
    // (step 1/64).
    crush.setParameters ({48000.0f, 8.0f, 0.0f, 100.0f});
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        float l, r;
        crush.processSample (l, r, bad, -bad);
        EXPECT_EQ (l, 0.0f);
        EXPECT_EQ (r, 0.0f);
        // A finite sample right after the bad one must come out unchanged, so no state was
        // poisoned.
        crush.processSample (l, r, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ (l, 0.5f);
    }
}

// ---- Overdrive -----------------------------------------------------------------------------

/** The overdrive's formulas in double precision. */
struct OverdriveReference
{
    // The defaults make an identity. Brace-initialising with one value sets only `sampleRate`.
    double sampleRate, gain = 1, makeup = 1, freqCoef = 0, toneCoef = 0.5, dryWet = 1, low = 0, tone = 0;

    void set (double drive, double freq, double toneParam, double dw)
    {
        const double d = drive * 0.01;
        // Gain runs from 1 at drive 0 to 1000 at drive 100, and is about 8.8 at drive 50.
        gain = 1.0 + 999.0 * std::pow (d, 7.0);
        // The makeup exponent is 0.7 below drive 50 and bends to 0.43 at 60, continuous at both
        // joins. From 60 it falls linearly, reaching 0.25 at 100, so makeup = 1000^−0.25 ≈ 0.1778.
        double e = 0.7;
        if (d >= 0.6)
            e = 0.7 - 0.0045 * drive;
        else if (d >= 0.5)
            e = 0.7 - 0.0045 * drive * (0.1 * drive - 5.0);
        makeup = std::pow (gain, -e);
        // At 8 kHz with 20000 Hz the raw coefficient is about 15.7, so the 0.99 cap keeps the
        // one-pole filter stable.
        freqCoef = std::min (2.0 * kPi * std::clamp (freq, 20.0, 20000.0) / sampleRate, 0.99);
        toneCoef = std::min ((150.0 * kPi * toneParam + 1000.0 * kPi) / sampleRate, 0.99);
        dryWet = dw * 0.01;
    }

    double process (double in)
    {
        // High-pass: `low` is read before its update, so this subtracts the previous low-pass
        // state.
        double x = in - low;
        low += freqCoef * (in - low);
        x *= gain;
        // The cubic soft clip reaches exactly ±2/3 at |x| = 1, so the hard limit joins it without
        // a jump.
        x = x > 1 ? 2.0 / 3.0 : (x < -1 ? -2.0 / 3.0 : x - x * x * x / 3.0);
        // The makeup-scaled clip output is low-passed by the tone filter.
        tone += toneCoef * (x * makeup - tone);
        return in + dryWet * (tone - in);
    }
};

TEST (Overdrive, MatchesDoublePrecisionReference)
{
    struct Case
    {
        float sampleRate, drive, freq, tone, dryWet;
    };
    // Includes a frequency of 5, below the 20 Hz clamp, and an 8 kHz rate where both coefficients
    // hit the cap.
    const Case cases[] = {
        {48000, 0, 20, 0, 100}, {48000, 30, 1000, 50, 100},    {48000, 55, 200, 100, 100},
        {44100, 60, 5, 20, 70}, {44100, 100, 20000, 100, 100}, {8000, 80, 20000, 100, 40},
    };
    for (const auto& c : cases)
    {
        OverdriveEffect drive (c.sampleRate);
        drive.setParameters ({c.drive, c.freq, c.tone, c.dryWet});
        OverdriveReference ref{c.sampleRate};
        ref.set (c.drive, c.freq, c.tone, c.dryWet);
        EXPECT_LE (drive.getFreqCoef(), 0.99f);
        EXPECT_LE (drive.getToneCoef(), 0.99f);

        const auto x = testSignal (4000, c.sampleRate);
        double worst = 0;
        for (float v : x)
        {
            float l, r;
            drive.processSample (l, r, v, v);
            worst = std::max (worst, std::abs ((double)l - ref.process (v)));
            ASSERT_EQ (l, r);
        }
        // The float implementation may drift from the double reference by up to 2e-4.
        EXPECT_LT (worst, 2e-4) << "drive " << c.drive << " freq " << c.freq;
    }
}

TEST (Overdrive, DriveEndpointsAndRecomputeThreshold)
{
    OverdriveEffect drive (48000.0f);
    drive.setParameters ({0.0f, 1000.0f, 50.0f, 100.0f});
    EXPECT_FLOAT_EQ (drive.getGain(), 1.0f);
    EXPECT_FLOAT_EQ (drive.getMakeup(), 1.0f);

    drive.setParameters ({100.0f, 1000.0f, 50.0f, 100.0f});
    EXPECT_FLOAT_EQ (drive.getGain(), 1000.0f);
    EXPECT_NEAR (drive.getMakeup(), 0.1778f, 1e-4f);

    // Changes of 0.4 in drive and frequency leave the stored gain as it was, while the 0.6 drive
    // change below forces a recompute.
    drive.setParameters ({99.6f, 1000.4f, 50.0f, 100.0f}); // within the thresholds: kept
    EXPECT_FLOAT_EQ (drive.getGain(), 1000.0f);
    drive.setParameters ({99.4f, 1000.0f, 50.0f, 100.0f});
    EXPECT_LT (drive.getGain(), 1000.0f);
}

TEST (Overdrive, NonFiniteInputDoesNotPoisonTheFilters)
{
    OverdriveEffect hit (48000.0f), clean (48000.0f);
    for (auto* d : {&hit, &clean})
        d->setParameters ({70.0f, 300.0f, 60.0f, 100.0f});
    const auto x = testSignal (500, 48000.0f);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // NaN at sample 100 and −∞ at 200. The twin instance gets 0 there, and outputs must match
        // exactly throughout.
        const float bad = i == 100 ? std::numeric_limits<float>::quiet_NaN()
                                   : (i == 200 ? -std::numeric_limits<float>::infinity() : x[i]);
        const float good = (i == 100 || i == 200) ? 0.0f : x[i];
        float l1, r1, l2, r2;
        hit.processSample (l1, r1, bad, bad);
        clean.processSample (l2, r2, good, good);
        ASSERT_TRUE (std::isfinite (l1) && std::isfinite (r1)) << i;
        ASSERT_EQ (l1, l2) << i;
    }
}

// ---- Waveshaper ----------------------------------------------------------------------------

double waveshaperReference (double gain, double fold, double asym, double dryWet, double x)
{
    // Input gain from 1 to 20 as the gain goes from 0 to 100.
    const double b = 1 + 0.19 * gain;
    const double u = b * x;
    // Asymmetry scales the positive half by up to 3 and the negative half by up to 1.5.
    const double c = u >= 0 ? 1 + 2 * asym : 1 + 0.5 * asym;
    const double v = u * c, a = std::abs (v);
    const double n = v * (0.77306265 + a + a * a * a * (0.7571185 + 0.013933236 * v * v * v * v));
    // Dividing by `c` sets the limit at 1/c: with asym 1, that is 1/3 for the positive half and
    // 2/3 for the negative half.
    double f = n / ((std::abs (n) + 0.7959565) * c);
    // Folding starts only above 0.1, so a fold of 0.1 changes only the compensation factor below.
    if (fold * 0.01 > 0.001)
    {
        // The fold threshold runs from 1 at fold 0 down to 0.2 at fold 100.
        const double t = 1 - 0.008 * fold;
        if (std::abs (f) > t)
        {
            const double e = std::abs (f) - t;
            // Triangle reflection. With t = 0.2 and |f| = 0.7: e = 0.5, k = 1, l = 0.1, and an odd
            // k gives l = 0.3, so f = −0.1.
            const double k = std::trunc (e / (2 * t));
            double l = e - k * 2 * t;
            if (std::fmod (k, 2.0) != 0)
                l = 2 * t - l;
            f = f > 0 ? t - l : -(t - l);
        }
    }
    // Divides out the input gain by 1/√b and lifts the level by up to 2.5 at fold 100.
    const double y = (1 + 0.015 * fold) / std::sqrt (b) * f;
    // A linear dry/wet blend, where 0 returns `x` itself.
    return x + dryWet * 0.01 * (y - x);
}

TEST (Waveshaper, MatchesDoublePrecisionReference)
{
    struct Case
    {
        float gain, fold, asym, dryWet;
    };
    const Case cases[] = {{0, 0, 0, 100},      {50, 1, 1, 100}, {100, 0.1f, 0, 100}, {100, 100, 0, 100},
                          {30, 60, 0.5f, 100}, {80, 25, 1, 35}, {100, 100, 1, 100}};
    for (const auto& c : cases)
    {
        double worst = 0;
        for (int i = -400; i <= 400; ++i)
        {
            // Inputs from −2 to 2 in steps of 0.005.
            const float x = (float)i / 200.0f;
            const float got = WaveshaperEffect::shape ({c.gain, c.fold, c.asym, c.dryWet}, x);
            worst =
                std::max (worst, std::abs (got - waveshaperReference (c.gain, c.fold, c.asym, c.dryWet, x)));
        }
        // The integer-bit inverse square root is within about 0.2 % of 1/√b.
        EXPECT_LT (worst, 4e-3) << "gain " << c.gain << " fold " << c.fold << " asym " << c.asym;
    }
}

TEST (Waveshaper, SymmetryLimitsAndFoldThreshold)
{
    for (int i = 1; i <= 300; ++i)
    {
        const float x = (float)i / 100.0f;
        // With asym 0 the curve must be exactly odd.
        EXPECT_EQ (WaveshaperEffect::shape ({60, 30, 0, 100}, -x),
                   -WaveshaperEffect::shape ({60, 30, 0, 100}, x));
    }

    // Asym 1, before the loudness compensation: the halves limit at 1/3 and −2/3.
    const float g = WaveshaperEffect::fastInverseSqrt (1.0f + 0.19f * 100.0f);
    EXPECT_NEAR (WaveshaperEffect::shape ({100, 0, 1, 100}, 50.0f) / g, 1.0f / 3.0f, 1e-3f);
    EXPECT_NEAR (WaveshaperEffect::shape ({100, 0, 1, 100}, -50.0f) / g, -2.0f / 3.0f, 1e-3f);

    // Fold 100 reflects everything above 0.2; fold 0.1 only lifts the loudness compensation.
    const float unfolded = WaveshaperEffect::shape ({0, 0, 0, 100}, 0.6f);
    EXPECT_FLOAT_EQ (WaveshaperEffect::shape ({0, 0.1f, 0, 100}, 0.6f), unfolded * 1.0015f);
    // Folded magnitude stays within 0.2, times the 2.5 fold lift, times the gain compensation `g`.
    EXPECT_LE (std::abs (WaveshaperEffect::shape ({100, 100, 0, 100}, 10.0f)), 0.2f * 2.5f * g + 1e-6f);

    // Extreme inputs through the rational curve must not overflow to infinity or NaN.
    for (float huge : {1e6f, -1e30f})
        EXPECT_TRUE (std::isfinite (WaveshaperEffect::shape ({100, 50, 1, 100}, huge)));
}

TEST (SampleEffects, DryWetZeroReturnsTheInputExactly)
{
    const auto x = testSignal (3000, 48000.0f);
    BitcrushEffect crush (48000.0f);
    crush.setParameters ({200.0f, 2.0f, 50.0f, 0.0f});
    OverdriveEffect drive (48000.0f);
    drive.setParameters ({100.0f, 2000.0f, 10.0f, 0.0f});
    for (float v : x)
    {
        float l, r;
        crush.processSample (l, r, v, 0.5f * v);
        ASSERT_EQ (l, v);
        ASSERT_EQ (r, 0.5f * v);
        drive.processSample (l, r, v, 0.5f * v);
        ASSERT_EQ (l, v);
        ASSERT_EQ (r, 0.5f * v);
        // The waveshaper at dry/wet 0 returns the input exactly, even with the maximum gain, fold
        // and asymmetry.
        ASSERT_EQ (WaveshaperEffect::shape ({100, 100, 1, 0}, v), v);
    }
}
} // namespace
