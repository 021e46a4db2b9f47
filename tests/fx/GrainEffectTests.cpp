/*
 * Checks GrainEffect by running it on DC, sines and seeded noise through the run helper and
 * examining the grains in its output. grainSpans finds each grain as a stretch of nonzero samples,
 * and window gives the envelope each shape should follow; together they let every grain sample be
 * compared with its expected shape. Further tests measure pitch from zero crossings, check the DC
 * level through each interpolator, test when the first grain may start, keep grains away from
 * audio recorded before a reset, check recovery from non-finite input, and confirm that a seed
 * fixes the grains.
 */
#include "TimeEffectTestHelpers.h"
#include "fx/GrainEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace timefx;

namespace
{
constexpr double pi = 3.14159265358979323846;
// Every expected level is multiplied by this factor for a centred grain on each channel.
constexpr float centrePan = 0.70710678f;

FxSlotParams::Grain grainGroup (float spray, float rate, float pitch, float shape, float dryWet = 100.0f,
                                float rateSync = 7.0f)
{
    // The aggregate order is spray, rate, rate sync, pitch, shape, dry/wet, so rateSync goes third
    // although it is the last argument.
    return {spray, rate, rateSync, pitch, shape, dryWet};
}

StereoInput dc (float value)
{
    // The sample index is ignored, and both channels get the same constant.
    return [value] (int, float& l, float& r) { l = r = value; };
}

/** Start and end (exclusive) of each stretch of nonzero output: one per grain when grains do not
    overlap and the dry part is silent. A grain begins one sample before its first nonzero output,
    where its window is still 0. */
std::vector<std::pair<size_t, size_t>> grainSpans (const std::vector<float>& out)
{
    std::vector<std::pair<size_t, size_t>> spans;
    // A span starts where the output turns nonzero after a zero; starting the scan at 1 means a
    // grain already sounding at sample 0 is never counted.
    for (size_t i = 1; i < out.size(); ++i)
    {
        if (out[i] == 0.0f || out[i - 1] != 0.0f)
            continue;
        size_t end = i;
        while (end < out.size() && out[end] != 0.0f)
            ++end;
        // A span still running at the end of the buffer is dropped, so each span returned is
        // complete.
        if (end < out.size())
            spans.emplace_back (i - 1, end);
    }
    return spans;
}

float window (int shape, double x)
{
    // x runs from 0 to 1 across the grain. Shape 0 is flat with 5 % cosine ramps, 1 a triangle, 2
    // a Hann window, 3 a squared rise to 0.7 then a cosine fall, and every higher shape a cosine
    // rise to 0.3 then a squared fall.
    switch (shape)
    {
    case 0:
        return x < 0.05 ? 0.5 - 0.5 * std::cos (pi * x / 0.05)
                        : (x > 0.95 ? 0.5 + 0.5 * std::cos (pi * (x - 0.95) / 0.05) : 1.0);
    case 1:
        return x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
    case 2:
        return 0.5 - 0.5 * std::cos (2.0 * pi * x);
    case 3:
        return x < 0.7 ? (x / 0.7) * (x / 0.7) : 0.5 + 0.5 * std::cos (pi * (x - 0.7) / 0.3);
    default:
        return x < 0.3 ? 0.5 - 0.5 * std::cos (pi * x / 0.3) : ((1.0 - x) / 0.7) * ((1.0 - x) / 0.7);
    }
}
} // namespace

TEST (GrainEffect, GrainsOfDcFollowEachWindowShapeWithoutSpray)
{
    constexpr float sr = 48000.0f;
    // 10 Hz: grains of 500 / 11 ms every 100 ms.
    const int length = (int)std::lround (500.0 / 11.0 * sr / 1000.0);
    for (int shape = 0; shape < GrainEffect::numShapes; ++shape)
    {
        SCOPED_TRACE (shape);
        GrainEffect grain (sr);
        const auto out =
            run (grain, grainGroup (0.0f, 10.0f, 0.0f, (float)shape), false, 120.0, 30000, dc (0.5f));
        const auto spans = grainSpans (out.left);
        ASSERT_GE (spans.size(), 4u);
        // Span starts must fall 4800 samples apart, 100 ms at 48 kHz, within one sample; the first
        // span has no earlier one to compare with.
        for (size_t g = 1; g < spans.size(); ++g)
            EXPECT_NEAR ((double)(spans[g].first - spans[g - 1].first), 4800.0, 1.0);
        for (const auto& span : spans)
        {
            EXPECT_LE (span.second - span.first, (size_t)length);
            // All 2182 samples from each span start are checked, including any zeros past a grain
            // shorter than that.
            for (int k = 0; k < length; ++k)
            {
                const float expected = 0.5f * centrePan * window (shape, (double)k / length);
                ASSERT_NEAR (out.left[span.first + (size_t)k], expected, 1e-3f) << "at " << k;
                // Left and right must be bitwise equal for a centred grain.
                ASSERT_EQ (out.left[span.first + (size_t)k], out.right[span.first + (size_t)k]);
            }
        }
    }
}

TEST (GrainEffect, TranspositionSetsTheSineFrequency)
{
    struct Case
    {
        float sampleRate, pitch;
        double expectedHz;
    };
    const Case cases[] = {
        {48000.0f, 12.0f, 880.0},
        {48000.0f, 7.0f, 440.0 * std::pow (2.0, 7.0 / 12.0)},
        {48000.0f, -5.0f, 440.0 * std::pow (2.0, -5.0 / 12.0)},
        {192000.0f, 7.0f, 440.0 * std::pow (2.0, 7.0 / 12.0)},
        {192000.0f, -12.0f, 220.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, " << c.pitch << " st");
        GrainEffect grain (c.sampleRate);
        // Late in the run the read positions are large numbers: that is where precision is lost.
        const int total = (int)(2.6f * c.sampleRate);
        // A 440 Hz input with no spray; pitch is judged on the last complete grain, which must
        // start after 2 s.
        const auto out = run (grain, grainGroup (0.0f, 10.0f, c.pitch, 0.0f), false, 120.0, total,
                              sine (440.0, c.sampleRate, 0.5f));
        const auto spans = grainSpans (out.left);
        ASSERT_FALSE (spans.empty());
        const auto span = spans.back();
        ASSERT_GT (span.first, (size_t)(2.0f * c.sampleRate));

        // Rising zero crossings, linearly interpolated, across the flat part of the window.
        const size_t from = span.first + (span.second - span.first) / 10;
        const size_t to = span.second - (span.second - span.first) / 10;
        std::vector<double> crossings;
        for (size_t i = from + 1; i < to; ++i)
            if (out.left[i - 1] < 0.0f && out.left[i] >= 0.0f)
                crossings.push_back ((double)(i - 1) + out.left[i - 1] / (out.left[i - 1] - out.left[i]));
        ASSERT_GE (crossings.size(), 5u);
        // The period is averaged over every crossing, and the error is taken in cents, 1/1200 of
        // an octave.
        const double period = (crossings.back() - crossings.front()) / (double)(crossings.size() - 1);
        const double measuredHz = c.sampleRate / period;
        EXPECT_NEAR (1200.0 * std::log2 (measuredHz / c.expectedHz), 0.0, 1.0) << measuredHz << " Hz";
    }
}

TEST (GrainEffect, DcStaysFlatThroughEveryInterpolator)
{
    struct Case
    {
        const char* name;
        float pitch, rate;
    };
    // Up a fifth and up two octaves use the smoothing cubic and the band limit, short grains at
    // 100 Hz the smoothing cubic alone, slow unison grains the clamped Catmull-Rom.
    const Case cases[] = {{"+7 st", 7.0f, 10.0f},
                          {"+24 st", 24.0f, 3.0f},
                          {"-5 st short", -5.0f, 100.0f},
                          {"unison", 0.0f, 10.0f}};
    constexpr float sr = 48000.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GrainEffect grain (sr);
        const auto out =
            run (grain, grainGroup (0.0f, c.rate, c.pitch, 0.0f), false, 120.0, 96000, dc (0.25f));
        const auto spans = grainSpans (out.left);
        ASSERT_GE (spans.size(), 1u);
        // Expected DC gain is √ratio upward, 1 / √(0.7·ratio + 0.3) downward and 1 at unison. +24
        // st gives ratio 4 and level 2, so 0.25·2·0.7071 ≈ 0.354; −5 st gives ratio ≈ 0.749 and
        // level ≈ 1.101.
        const double ratio = std::pow (2.0, c.pitch / 12.0);
        const double level =
            ratio > 1.0 ? std::sqrt (ratio) : (ratio < 1.0 ? 1.0 / std::sqrt (0.7 * ratio + 0.3) : 1.0);
        for (const auto& span : spans)
        {
            const size_t n = span.second - span.first;
            // Only the middle 80 % of each grain is checked, clear of the window edges.
            for (size_t i = span.first + n / 10; i < span.second - n / 10; ++i)
                ASSERT_NEAR (out.left[i], 0.25 * level * centrePan, 1e-4) << "at " << i - span.first;
        }
    }
}

TEST (GrainEffect, NoGrainStartsBeforeEnoughAudioIsRecorded)
{
    constexpr float sr = 48000.0f;
    GrainEffect grain (sr);
    // Two octaves up: a 45 ms grain needs about 3 × its length of audio behind the write head.
    const auto group = grainGroup (0.0f, 10.0f, 24.0f, 2.0f);
    const int length = (int)std::lround (500.0 / 11.0 * sr / 1000.0);
    // 3 × 2182 + 4 + 2 = 6552 samples.
    const int needed = 3 * length + 4 + 2;
    Noise noise;
    // Noise first fills the recording, then the reset must leave no active grain before counting
    // starts.
    run (grain, group, false, 120.0, 30000, [&] (int, float& l, float& r) { l = r = noise.next(); });
    grain.reset();
    EXPECT_EQ (grain.getNumActiveGrains(), 0);

    int firstStart = -1;
    float l, r;
    for (int i = 0; i < 20000 && firstStart < 0; ++i)
    {
        const float x = noise.next();
        grain.processSample (x, x, group, false, 120.0, l, r);
        if (grain.getNumActiveGrains() > 0)
            firstStart = i + 1; // samples recorded when the first grain started
    }
    // The first spawn at 4800 samples is lost; the next one, at 9600, has enough audio.
    EXPECT_GE (firstStart, needed);
    // 9600 is two spawn periods at 10 Hz, allowed to be off by 2 samples.
    EXPECT_NEAR (firstStart, 9600, 2);
}

TEST (GrainEffect, GrainsNeverReachAudioFromBeforeAReset)
{
    // After a reset the ring still holds loud old audio; with silence coming in, any grain that
    // reaches past what was recorded since the reset would make it heard.
    constexpr float sr = 48000.0f;
    for (float pitch : {-24.0f, 0.0f, 24.0f})
        for (float rate : {0.1f, 3.0f, 60.0f})
        {
            SCOPED_TRACE (::testing::Message() << pitch << " st at " << rate << " Hz");
            GrainEffect grain (sr);
            grain.setRandomSeed (7);
            // Full spray with a fixed seed, over nine combinations of pitch and rate.
            const auto group = grainGroup (100.0f, rate, pitch, 0.0f);
            Noise noise;
            run (grain, group, false, 120.0, 3 * (int)sr,
                 [&] (int, float& l, float& r) { l = r = noise.next(); });
            grain.reset();
            const auto out = run (grain, group, false, 120.0, 3 * (int)sr, silence());
            // Only silence comes in after the reset, so any nonzero output could only come from
            // audio recorded before it.
            EXPECT_EQ (maxAbs (out.left, 64), 0.0f);
            EXPECT_EQ (maxAbs (out.right, 64), 0.0f);
        }
}

TEST (GrainEffect, NonFiniteInputKeepsTheOutputFiniteAndGrainsResume)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GrainEffect grain (48000.0f);
    grain.setRandomSeed (3);
    const auto group = grainGroup (80.0f, 40.0f, 5.0f, 1.0f, 100.0f);
    Noise noise;
    const auto out = run (grain, group, false, 120.0, 96000,
                          [&] (int i, float& l, float& r)
                          {
                              l = noise.next(), r = noise.next();
                              // Left inputs at 17, 5017, 10017 and so on are replaced: infinity
                              // where i / 5000 is even, NaN where it is odd, 20 in all.
                              if (i % 5000 == 17)
                                  l = (i / 5000) % 2 ? nan : inf;
                          });
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << "at " << i;
    // Grains must still sound near the end of the run, after every non-finite input.
    EXPECT_GT (maxAbs (out.left, 90000), 0.01f) << "grains stopped after a non-finite input";
}

TEST (GrainEffect, SameSeedGivesTheSameGrains)
{
    auto render = [] (uint32_t seed)
    {
        GrainEffect grain (48000.0f);
        grain.setRandomSeed (seed);
        Noise noise;
        return run (grain, grainGroup (100.0f, 30.0f, 0.0f, 2.0f), false, 120.0, 48000,
                    [&] (int, float& l, float& r) { l = r = noise.next(); })
            .left;
    };
    // A given seed renders identically each time, and a different seed changes the grains.
    EXPECT_EQ (render (11), render (11));
    EXPECT_NE (render (11), render (12));
}
