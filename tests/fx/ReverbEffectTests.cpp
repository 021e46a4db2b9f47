/*
 * Checks the reverb through its block `process` call, always rendering in place so each output
 * buffer is also its input. The `run` helper splits a span of a stereo buffer into blocks, so
 * spans can be rendered back to back with different settings or around a `reset`. `schroederT60`
 * turns a rendered impulse tail into a measured decay time. The tests cover tail length, exact dry
 * pass-through, silence after reset, block-size independence, vector-path agreement, mono/stereo
 * equivalence, non-finite input and shimmer state.
 */
#include "fx/reverb/ReverbEffect.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;

// Builds a reverb record from the three swept values. The first two fields are zero and the sixth
// is 100, and `feedback` defaults to 50.
FxSlotParams::Reverb reverbParams (float size, float decay, float dryWet, float feedback = 50.0f)
{
    return {0.0f, 0.0f, size, decay, feedback, 100.0f, dryWet};
}

struct Stereo
{
    std::vector<float> left, right;
    // Zero-filled buffers of `n` samples per channel, used for impulse and silence inputs.
    explicit Stereo (int n) : left ((size_t)n, 0.0f), right ((size_t)n, 0.0f) {}
    Stereo (std::vector<float> l, std::vector<float> r) : left (std::move (l)), right (std::move (r)) {}
};

/** Processes `signal` in place, in blocks, from sample `from` to `to`. */
void run (ReverbEffect& reverb, Stereo& signal, const FxSlotParams::Reverb& params, int from, int to,
          int blockSize = 512)
{
    // The last block holds whatever remains, so `to - from` need not be a multiple of `blockSize`.
    for (int start = from; start < to; start += blockSize)
    {
        const int n = std::min (blockSize, to - start);
        // Output pointers equal input pointers, so the wet result overwrites `signal`. The tempo
        // is fixed at 120.
        reverb.process (signal.left.data() + start, signal.right.data() + start, signal.left.data() + start,
                        signal.right.data() + start, n, 120.0, params, false);
    }
}

/** T60 from the Schroeder backward-integrated energy decay of the stereo response from `start`,
    extrapolated from its −5 … −25 dB range. */
double schroederT60 (const Stereo& response, int start)
{
    // Only samples from `start` to the end take part, so pre-impulse silence does not dilute the
    // curve.
    const int n = (int)response.left.size() - start;
    std::vector<double> edc ((size_t)n);
    double sum = 0.0;
    // Backward integration: each `edc[i]` is the energy from sample `start + i` to the end.
    // `edc[0]` is the total, and the curve never rises with `i`.
    for (int i = n - 1; i >= 0; --i)
    {
        const double l = response.left[(size_t)(start + i)];
        const double r = response.right[(size_t)(start + i)];
        sum += l * l + r * r;
        edc[(size_t)i] = sum;
    }
    int at5 = -1, at25 = -1;
    for (int i = 0; i < n; ++i)
    {
        // Level relative to the total energy. Because the curve is non-increasing, the first index
        // past each threshold is its crossing.
        const double db = 10.0 * std::log10 (edc[(size_t)i] / edc[0]);
        if (at5 < 0 && db <= -5.0)
            at5 = i;
        if (at25 < 0 && db <= -25.0)
        {
            at25 = i;
            break;
        }
    }
    // Returns −1 when the tail never falls 25 dB. On an all-zero response `edc[0]` is 0, every dB
    // value is NaN, every comparison fails, and −1 follows too.
    if (at5 < 0 || at25 < 0)
        return -1.0;
    // The 20 dB span times three extrapolates to 60 dB. With crossings 16000 samples apart at 48
    // kHz, this gives 3 × 16000 / 48000 = 1.0 s.
    return 3.0 * (at25 - at5) / (double)kRate;
}
} // namespace

TEST (ReverbEffect, ImpulseTailIsFiniteAndDecaysAtTheMappedT60)
{
    for (float decay : {1500.0f, 3000.0f, 5000.0f})
    {
        // Expected T60 in seconds, quadratic in decay. For 5000 it is 0.1 + 19.9 × 0.25 = 5.075 s,
        // and for 1500 about 0.548 s.
        const double mapped = 0.1 + 19.9 * (decay / 10000.0) * (decay / 10000.0);
        // One second of silence runs before the impulse.
        const int settle = (int)kRate;
        // Room for the mapped tail plus another second, so the −25 dB point is reached before the
        // buffer ends.
        const int total = settle + (int)((mapped + 1.0) * kRate);

        ReverbEffect reverb (kRate);
        Stereo signal (total);
        signal.left[(size_t)settle] = signal.right[(size_t)settle] = 0.1f;
        run (reverb, signal, reverbParams (50.0f, decay, 100.0f), 0, total);

        for (int i = 0; i < total; ++i)
            ASSERT_TRUE (std::isfinite (signal.left[(size_t)i]) && std::isfinite (signal.right[(size_t)i]));
        const double measured = schroederT60 (signal, settle);
        // A 35 % tolerance around the mapped value.
        EXPECT_NEAR (measured, mapped, 0.35 * mapped) << "decay " << decay;
    }
}

TEST (ReverbEffect, FullyDryPassesTheInputBitExactlyOnceTheWetHasFaded)
{
    ReverbEffect reverb (kRate);
    const auto input = fxtest::noise (16384);
    Stereo signal (input, fxtest::noise (16384, 0.5f, 777u));
    const Stereo original = signal;
    // Dry/wet is 0, in 256-sample blocks, so 2048 falls on a block boundary after the ~1400-sample
    // fade.
    run (reverb, signal, reverbParams (80.0f, 4000.0f, 0.0f), 0, 16384, 256);

    // The smoothed wet falls by 0.005 per sample from 1.0: below 0.001 after about 1400 samples,
    // and the pass-through starts at the next block.
    EXPECT_NE (signal.left[100], original.left[100]);
    for (int i = 2048; i < 16384; ++i)
    {
        ASSERT_EQ (signal.left[(size_t)i], original.left[(size_t)i]) << i;
        ASSERT_EQ (signal.right[(size_t)i], original.right[(size_t)i]) << i;
    }
}

TEST (ReverbEffect, SilenceAfterResetStaysExactlyZero)
{
    ReverbEffect reverb (kRate);
    const int n = 4 * (int)kRate;
    Stereo loud (fxtest::noise (n), fxtest::noise (n, 0.5f, 99u));
    // Size, decay and feedback are all at their maximum.
    const auto params = reverbParams (100.0f, 10000.0f, 100.0f, 100.0f); // longest tail, shimmer on
    run (reverb, loud, params, 0, (int)kRate);

    // After the loud second, `reset` alone must clear every tail.
    reverb.reset();
    Stereo silence (n);
    // 480-sample blocks keep block boundaries off the 512 grid of the loud pass.
    run (reverb, silence, params, 0, n, 480);
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE (silence.left[(size_t)i] == 0.0f && silence.right[(size_t)i] == 0.0f) << i;
}

TEST (ReverbEffect, InstancesAreDeterministicAndIndependentOfBlockSize)
{
    const int n = 20000;
    Stereo a (fxtest::noise (n), fxtest::noise (n, 0.5f, 5u));
    Stereo b = a;
    ReverbEffect first (kRate), second (kRate);
    const auto params = reverbParams (70.0f, 3000.0f, 60.0f);
    // Block sizes 64 and 1000 share no boundary pattern, yet both outputs must match sample for
    // sample.
    run (first, a, params, 0, n, 64);
    run (second, b, params, 0, n, 1000);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (ReverbEffect, WideAndNarrowVectorPathsGiveTheSameSamples)
{
    // Below about 40 kHz the line allpasses can reach back less than a chunk, which takes other
    // branches of the wide path; both rates are covered.
    for (const float rate : {48000.0f, 22050.0f})
    {
        const int n = 24000;
        Stereo wide (fxtest::noise (n), fxtest::noise (n, 0.5f, 9u));
        for (int i = 3000; i < n; i += 4100)
            wide.left[(size_t)i] = wide.right[(size_t)i] = 0.9f; // clicks
        Stereo narrow = wide;
        // The second constructor argument picks the wide or the narrow vector path for otherwise
        // identical instances.
        ReverbEffect a (rate, true), b (rate, false);
        // The third record is written out in full so that its first two and sixth fields differ
        // from the `reverbParams` defaults.
        const FxSlotParams::Reverb settings[] = {reverbParams (100.0f, 10000.0f, 100.0f, 100.0f),
                                                 reverbParams (20.0f, 800.0f, 40.0f, 0.0f),
                                                 {35.0f, 0.0f, 60.0f, 4000.0f, 70.0f, 0.0f, 80.0f}};
        for (int part = 0; part < 3; ++part)
        {
            // Before the last third both instances reset, so the path after a reset is compared
            // too.
            if (part == 2)
            {
                a.reset();
                b.reset();
            }
            // Thirds of 24000: 0–8000, 8000–16000 and 16000–24000, each in 333-sample blocks.
            run (a, wide, settings[part], part * n / 3, (part + 1) * n / 3, 333);
            run (b, narrow, settings[part], part * n / 3, (part + 1) * n / 3, 333);
        }
        EXPECT_EQ (wide.left, narrow.left) << rate;
        EXPECT_EQ (wide.right, narrow.right) << rate;
    }
}

TEST (ReverbEffect, MonoCallEqualsTheRightChannelOfAnEqualStereoCall)
{
    const int n = 12000;
    const auto input = fxtest::noise (n);
    ReverbEffect monoReverb (kRate), stereoReverb (kRate);
    const auto params = reverbParams (60.0f, 2000.0f, 50.0f);

    auto mono = input;
    for (int start = 0; start < n; start += 500)
    {
        float* p = mono.data() + start;
        // One pointer serves as both channels' input and output.
        monoReverb.process (p, p, p, p, 500, 120.0, params, false);
    }
    Stereo stereo (input, input);
    run (stereoReverb, stereo, params, 0, n, 500);
    // The single buffer must hold what the stereo call writes to its right channel.
    EXPECT_EQ (mono, stereo.right);
}

TEST (ReverbEffect, NonFiniteInputCountsAsSilenceAndLeavesTheDrySignalAlone)
{
    const int n = 24000;
    Stereo clean (fxtest::noise (n), fxtest::noise (n, 0.5f, 3u));
    // The clean copy is zeroed where the hostile copy gets non-finite values, so equality means
    // non-finite input acts exactly like silence.
    for (int i : {1000, 1001, 5000, 17000})
        clean.left[(size_t)i] = clean.right[(size_t)i] = 0.0f;
    Stereo hostile = clean;
    hostile.left[1000] = std::numeric_limits<float>::quiet_NaN();
    hostile.right[1001] = std::numeric_limits<float>::infinity();
    hostile.left[5000] = -std::numeric_limits<float>::infinity();
    hostile.right[17000] = std::numeric_limits<float>::quiet_NaN();

    ReverbEffect a (kRate), b (kRate);
    const auto params = reverbParams (60.0f, 3000.0f, 50.0f);
    run (a, clean, params, 0, n);
    run (b, hostile, params, 0, n);
    EXPECT_EQ (clean.left, hostile.left);
    EXPECT_EQ (clean.right, hostile.right);
}

TEST (ReverbEffect, ReengagedShimmerDoesNotReplayOldAudio)
{
    // Loud signal with the shimmer on, then a small room with the shimmer off while the input is
    // silent, then a large room again on silence: whatever the shimmer plays must be recent.
    ReverbEffect reverb (kRate);
    const int second = (int)kRate;
    Stereo signal (5 * second);
    const auto burst = fxtest::noise (second, 0.9f);
    std::copy (burst.begin(), burst.end(), signal.left.begin());
    std::copy (burst.begin(), burst.end(), signal.right.begin());

    // Size 100 with decay 0 and full wet.
    const auto large = reverbParams (100.0f, 0.0f, 100.0f);
    run (reverb, signal, large, 0, second);
    // Three silent seconds at size 0 come between the two large-room spans.
    run (reverb, signal, reverbParams (0.0f, 0.0f, 100.0f), second, 4 * second);
    run (reverb, signal, large, 4 * second, 5 * second);

    double peak = 0.0;
    for (int i = 4 * second; i < 5 * second; ++i)
        peak = std::max (
            {peak, (double)std::abs (signal.left[(size_t)i]), (double)std::abs (signal.right[(size_t)i])});
    // Any audio from the first second reaching the last would exceed this bound.
    EXPECT_LT (peak, 1.0e-6);
}
