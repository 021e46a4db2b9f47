/*
 * Checks SlidingWindow's maximum, minimum and mean against a brute-force deque. It also checks how
 * TransientDetector turns a lookahead in milliseconds into ring sizes and into the geometry of its
 * maximum window. A second detector test checks that the largest lookahead fits the rings
 * allocated at construction, at any sample rate.
 */
#include "dsp/SlidingWindow.h"
#include "dsp/TransientDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

TEST (SlidingWindow, MaximumMinimumAndMeanMatchABruteForceWindowOverRandomPushes)
{
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> dist (0.0f, 1.0f);
    std::uniform_int_distribution<int> coarse (0, 3); // many equal values exercise the tie rule

    for (const int size : {2, 3, 5, 17, 440, 1000})
    {
        SlidingWindow w;
        w.reserve (20001);
        w.reset (size);
        // The reference starts as size − 1 zeros, matching what reset leaves in the window.
        std::deque<float> reference (size_t (size - 1), 0.0f);

        for (int n = 0; n < 5000; ++n)
        {
            const float v = (n % 3 == 0) ? (float)coarse (rng) : dist (rng);
            w.push (v);
            reference.push_back (v);
            reference.pop_front();

            const auto [lo, hi] = std::minmax_element (reference.begin(), reference.end());
            double sum = 0.0;
            for (float r : reference)
                sum += r;
            ASSERT_EQ (w.maximum(), *hi) << "size " << size << " push " << n;
            ASSERT_EQ (w.minimum(), *lo) << "size " << size << " push " << n;
            // The mean is compared against a double sum with a 1e-9 tolerance.
            ASSERT_NEAR (w.mean(), sum / (double)reference.size(), 1e-9);
        }
    }
}

TEST (TransientDetectorLookahead, MillisecondsGiveTheExpectedRingsAndWindow)
{
    struct Row
    {
        float ms;
        int L, windowSize, windowLength;
    };
    // 44.1 kHz: 0.3 ms rounds to 13; out-of-range times are clamped to 0–100 ms.
    const Row rows[] = {{0.3f, 13, 12, 11},         {0.0f, 0, -1, -1},      {-4.0f, 0, -1, -1},
                        {150.0f, 4410, 4409, 4408}, {10.0f, 441, 440, 439}, {0.02f, 1, 2, 1},
                        {0.05f, 2, 2, 1},           {0.07f, 3, 2, 1}};

    for (const auto& row : rows)
    {
        TransientDetector d (44100.0);
        d.setLookahead (row.ms);
        EXPECT_EQ (d.lookaheadSamples, row.L) << row.ms;
        EXPECT_EQ (d.latencySamples, row.L) << row.ms;
        EXPECT_EQ ((int)d.hardRing.size(), row.L);
        EXPECT_EQ ((int)d.levelRing.size(), row.L);
        // With L = 0 there is no window to check.
        if (row.windowSize > 0)
        {
            EXPECT_EQ (d.window.size, row.windowSize) << row.ms;
            EXPECT_EQ (d.window.length, row.windowLength) << row.ms;
            EXPECT_EQ (d.window.count, row.windowLength); // starts full of zeros
            EXPECT_EQ (d.window.maximum(), 0.0f);
        }
    }
}

TEST (TransientDetectorLookahead, RingsHoldTheLongestLookaheadAtAnyRateWithoutGrowing)
{
    for (const double rate : {44100.0, 192000.0, 384000.0, 768000.0})
    {
        TransientDetector d (rate);
        // The capacities are recorded before setLookahead. At 768 kHz, 100 ms needs 76800 samples,
        // and still nothing may reallocate.
        const auto capacity = d.hardRing.capacity();
        const auto windowCapacity = d.window.values.size();
        d.setLookahead (100.0f);
        EXPECT_EQ (d.lookaheadSamples, (int)std::lround (0.1 * rate));
        EXPECT_EQ (d.hardRing.capacity(), capacity) << rate;
        EXPECT_EQ (d.window.values.size(), windowCapacity) << rate;
    }
}
