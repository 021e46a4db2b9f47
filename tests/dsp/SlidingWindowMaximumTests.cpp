/*
 * Compares SlidingWindowMaximum against a deque scanned by brute force after each push. Window
 * sizes from 2 to 2001 are used, with a reset between them. After reset(size) the window holds
 * size − 1 zeros, which the reference copies. Values storage reserved for 2001 must never grow.
 */
#include "dsp/SlidingWindowMaximum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

TEST (SlidingWindowMaximum, MatchesABruteForceWindowAcrossRunsAndResets)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (0.0f, 1.0f);
    std::uniform_int_distribution<int> coarse (0, 3); // equal values and plateaus

    SlidingWindowMaximum w;
    w.reserve (2001);
    const auto capacity = w.values.size();
    for (const int size : {2, 3, 4, 5, 17, 440, 2001, 3})
    {
        w.reset (size);
        ASSERT_EQ (w.length, size - 1);
        ASSERT_EQ (w.count, size - 1);
        ASSERT_EQ (w.maximum(), 0.0f);
        std::deque<float> reference ((size_t)(size - 1), 0.0f);

        for (int n = 0; n < 6000; ++n)
        {
            // Rising and falling ramps as well as noise, so the maximum sits anywhere in the window.
            const int phase = (n / 97) % 3;
            const float v =
                phase == 0 ? dist (rng) : (phase == 1 ? (float)coarse (rng) : 0.001f * (float)(n % 97));
            w.push (v);
            reference.push_back (v);
            reference.pop_front();
            ASSERT_EQ (w.maximum(), *std::max_element (reference.begin(), reference.end()))
                << "size " << size << " push " << n;
        }
        EXPECT_EQ (w.count, size - 1 + 6000);
    }
    // Storage reserved once covers every later reset up to 2001.
    EXPECT_EQ (w.values.size(), capacity);
}
