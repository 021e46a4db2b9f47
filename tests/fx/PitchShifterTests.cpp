/*
 * Checks PitchShifter by shifting 1000 Hz sines and measuring the spectrum with
 * fxtest::amplitudeAt over a 0.5 s window that starts after 0.25 s of settling. The shift helper
 * builds a fresh shifter on each call, prepares it for one or two channels and processes the
 * buffers in place in blocks, passing each block's start sample. The expected frequencies show the
 * shift as a fixed offset in hertz: an octave up moves 1000 Hz to 1440 Hz, not 2000 Hz. Tests
 * cover the shift law, stereo detune, block-size invariance, retriggered random offsets, and NaN
 * parameters and samples.
 */
#include "fx/PitchShifter.h"

#include "FxTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSettle = 12000; // 0.25 s for the filters to settle
constexpr int kWindow = 24000; // 0.5 s measuring window: 2 Hz resolution

FxSlotParams::Pitch semitones (float transpose, float dryWet = 100.0f, float detuneCents = 0.0f)
{
    return {transpose, 0.0f, 0.0f, detuneCents, 0.0f, 0.0f, dryWet};
}

FxSlotParams::Pitch hertz (float shift, float detuneHz = 0.0f)
{
    // The second field set to 1 and the shift in the third field select a shift given in hertz;
    // detune goes in the fifth field.
    return {0.0f, 1.0f, shift, 0.0f, detuneHz, 0.0f, 100.0f};
}

/** Shifts `left` (and `right` when given) in blocks of `blockSize`. */
void shift (FxSlotParams::Pitch params, std::vector<float>& left, std::vector<float>* right = nullptr,
            int blockSize = 512)
{
    PitchShifter shifter (params);
    const int channels = right != nullptr ? 2 : 1;
    shifter.prepare (kRate, channels);
    // A mono run passes null for the right pointer.
    float* pointers[] = {left.data(), right != nullptr ? right->data() : nullptr};
    const int n = (int)left.size();
    for (int start = 0; start < n; start += blockSize)
        shifter.process (pointers, channels, start, std::min (blockSize, n - start));
}

double levelAt (const std::vector<float>& x, double frequency)
{
    return fxtest::amplitudeAt (x, kSettle, kWindow, frequency, kRate);
}
} // namespace

TEST (PitchShifter, OctaveUpMovesOneKilohertzTo1440AtHalfLevelWithoutImage)
{
    auto x = fxtest::sine (1000.0, kRate, kSettle + kWindow);
    shift (semitones (12.0f), x);

    // An octave up adds 440 Hz: 1000 + 440 = 1440, at half the input amplitude.
    const double shifted = levelAt (x, 1440.0);
    EXPECT_NEAR (fxtest::toDb (shifted), fxtest::toDb (0.5), 1.0);
    // The mirror image at 1000 − 440 = 560 Hz and the unshifted 1000 Hz must each sit 40 dB below
    // the shifted tone.
    EXPECT_LT (fxtest::toDb (levelAt (x, 560.0) / shifted), -40.0);
    EXPECT_LT (fxtest::toDb (levelAt (x, 1000.0) / shifted), -40.0);
}

TEST (PitchShifter, ShiftInHertzFollowsTheTransposeAndTheHertzMode)
{
    struct Case
    {
        FxSlotParams::Pitch params;
        double shiftHz;
    };
    // The offset is 440·(2^(st/12) − 1) Hz, so +12 gives 440, −12 gives −220 and +24 gives 1320.
    // Transposes clamp at ±48 semitones, so +60 gives 440·15 = 6600 and −60 gives 440·(1/16 − 1) =
    // −412.5.
    const Case cases[] = {
        {semitones (12.0f), 440.0},
        {semitones (-12.0f), -220.0},
        {semitones (24.0f), 1320.0},
        {semitones (-24.0f), -330.0},
        {semitones (7.0f), 440.0 * std::pow (2.0, 7.0 / 12.0) - 440.0},
        {semitones (60.0f), 6600.0},
        {semitones (-60.0f), -412.5}, // saturated beyond ±48 semitones
        {hertz (100.0f), 100.0},
        {hertz (-500.0f), -500.0},
    };
    for (const auto& c : cases)
    {
        auto x = fxtest::sine (1000.0, kRate, kSettle + kWindow);
        shift (c.params, x);
        // Each output must hold the shifted tone at half level, within 1 dB.
        EXPECT_NEAR (fxtest::toDb (levelAt (x, 1000.0 + c.shiftHz)), fxtest::toDb (0.5), 1.0) << c.shiftHz;
    }
}

TEST (PitchShifter, StereoDetuneMovesTheChannelsApart)
{
    struct Case
    {
        FxSlotParams::Pitch params;
        double leftHz, rightHz;
    };
    const Case cases[] = {
        {hertz (440.0f, 50.0f), 1390.0, 1490.0},
        {semitones (0.0f, 100.0f, 1200.0f), 560.0, 1440.0}, // 1200 cents = 440 Hz
    };
    for (const auto& c : cases)
    {
        auto left = fxtest::sine (1000.0, kRate, kSettle + kWindow);
        auto right = left;
        shift (c.params, left, &right);
        EXPECT_NEAR (fxtest::toDb (levelAt (left, c.leftHz)), fxtest::toDb (0.5), 1.0);
        EXPECT_NEAR (fxtest::toDb (levelAt (right, c.rightHz)), fxtest::toDb (0.5), 1.0);
        // Each channel may hold less than 0.005 of the other channel's tone.
        EXPECT_LT (levelAt (left, c.rightHz), 0.005);
        EXPECT_LT (levelAt (right, c.leftHz), 0.005);

        // A mono block takes the lower, left-channel shift.
        auto mono = fxtest::sine (1000.0, kRate, kSettle + kWindow);
        shift (c.params, mono);
        EXPECT_NEAR (fxtest::toDb (levelAt (mono, c.leftHz)), fxtest::toDb (0.5), 1.0);
    }
}

TEST (PitchShifter, OutputDoesNotDependOnTheBlockSize)
{
    const int n = 48000;
    auto input = fxtest::sine (1000.0, kRate, n, 0.5f);
    const auto noise = fxtest::noise (n, 0.2f);
    for (int i = 0; i < n; ++i)
        input[(size_t)i] += noise[(size_t)i];

    // Seven semitones up, dry/wet 70 and 10 cents of detune, on a sine plus noise.
    const auto params = semitones (7.0f, 70.0f, 10.0f);
    auto refLeft = input, refRight = input;
    // The reference is one 48000-sample block; 37- and 512-sample blocks leave tails of 11 and 384
    // samples.
    shift (params, refLeft, &refRight, n);
    for (int blockSize : {37, 64, 512, 1000})
    {
        auto left = input, right = input;
        shift (params, left, &right, blockSize);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (left[(size_t)i], refLeft[(size_t)i], 1.0e-4) << blockSize << " @" << i;
            ASSERT_NEAR (right[(size_t)i], refRight[(size_t)i], 1.0e-4) << blockSize << " @" << i;
        }
    }
}

TEST (PitchShifter, RandomOffsetIsRedrawnOnlyOnTheFirstTriggeredBlock)
{
    FxSlotParams::Pitch params = semitones (0.0f);
    params.randomPitch = 12.0f;
    PitchShifter shifter (params);
    shifter.prepare (kRate, 1);
    std::vector<float> block (256, 0.0f);
    float* pointers[] = {block.data(), nullptr};

    const std::vector<uint8_t> quiet (256, 0);
    std::vector<uint8_t> hit (256, 0);
    hit[200] = 1;
    // Each step reports triggers for the first n samples, then processes all 256 silent samples
    // and returns the current offset.
    const auto step = [&] (const std::vector<uint8_t>* flags, int n = 256)
    {
        shifter.updateRetrigger (flags, n);
        shifter.process (pointers, 1, 0, 256);
        return shifter.getRandomOffset();
    };

    EXPECT_EQ (step (nullptr), 0.0f) << "a null vector never triggers";
    EXPECT_EQ (step (&hit, 100), 0.0f) << "a flag past the block length does not count";
    float previous = step (&hit);
    EXPECT_NE (previous, 0.0f);
    for (int burst = 0; burst < 20; ++burst)
    {
        // A triggered block straight after another keeps the offset. A quiet block re-arms, and
        // the next triggered block draws a new value in [−12, 12).
        EXPECT_EQ (step (&hit), previous) << "a run of triggered blocks re-arms once";
        EXPECT_EQ (step (&quiet), previous);
        const float next = step (&hit);
        EXPECT_NE (next, previous);
        EXPECT_GE (next, -12.0f);
        EXPECT_LT (next, 12.0f);
        previous = next;
    }

    // clear returns the offset to 0.
    shifter.clear();
    EXPECT_EQ (shifter.getRandomOffset(), 0.0f);
}

TEST (PitchShifter, NaNParametersActAsZeroAndDryPassesUnchanged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto input = fxtest::sine (1000.0, kRate, 4096, 0.5f);

    auto viaNaN = input, viaZero = input;
    // Every parameter NaN except dry/wet must give exactly the all-zero result.
    shift ({nan, nan, nan, nan, nan, nan, 100.0f}, viaNaN);
    shift ({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f}, viaZero);
    EXPECT_EQ (viaNaN, viaZero);

    auto dry = input;
    // NaN dry/wet leaves the input bit-for-bit unchanged despite an octave shift and detune.
    shift ({12.0f, 0.0f, 0.0f, 50.0f, 0.0f, 0.0f, nan}, dry);
    EXPECT_EQ (dry, input);
}

TEST (PitchShifter, NonFiniteSamplesComeOutAsSilenceAndTheFilterRecovers)
{
    auto x = fxtest::sine (1000.0, kRate, kSettle + kWindow);
    // The bad samples at 5000 and 5001 lie before the 12000-sample settle, so the measured window
    // shows whether the filters recovered.
    x[5000] = std::numeric_limits<float>::quiet_NaN();
    x[5001] = std::numeric_limits<float>::infinity();
    shift (semitones (12.0f), x);
    for (float v : x)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_NEAR (fxtest::toDb (levelAt (x, 1440.0)), fxtest::toDb (0.5), 1.0);
}
