/*
 * Drives ChopEffect, ReverbEffect and PitchShifter in turn on the same two channel buffers for 400
 * blocks of varying length. Every seventh block carries NaN in both the audio and the parameters.
 * The output must stay finite and nothing may allocate, including across the periodic resets.
 */
#include "fx/ChopEffect.h"
#include "fx/PitchShifter.h"
#include "fx/reverb/ReverbEffect.h"

#include "FxTestSignals.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (BlockEffects, ProcessAndResetAllocateNothingAndStayFinite)
{
    constexpr float rate = 44100.0f;
    constexpr int maxBlock = 1024;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    ChopEffect chop (2, rate);
    ReverbEffect reverb (rate);
    FxSlotParams::Pitch pitchParams{};
    PitchShifter pitch (pitchParams);
    pitch.prepare (rate, 2);

    auto left = fxtest::noise (maxBlock, 0.8f, 1u);
    auto right = fxtest::noise (maxBlock, 0.8f, 2u);
    std::vector<uint8_t> flags (maxBlock, 0);
    float* channels[] = {left.data(), right.data()};

    AllocationCounter allocations;
    for (int block = 0; block < 400; ++block)
    {
        // Block length from 1 to 1024. For example, block 11 gives 1 + 1067 % 1024 = 44.
        const int n = 1 + (block * 97) % maxBlock;
        // Hostile blocks are 3, 10, 17 and so on; they put one NaN in the middle of the right
        // channel and make `wild` NaN.
        const bool hostile = block % 7 == 3;
        for (int i = 0; i < n; ++i)
        {
            left[(size_t)i] = 0.5f * std::sin (0.01f * (float)(block * maxBlock + i));
            right[(size_t)i] = hostile && i == n / 2 ? nan : -left[(size_t)i];
            flags[(size_t)i] = i == 0 && block % 5 == 0 ? 1 : 0;
        }

        const float wild = hostile ? nan : (float)(block % 17);
        chop.process (channels, n, {8.0f + wild, wild, 4.0f, 50.0f, 30.0f}, block % 2 == 0, &flags, 120.0);
        reverb.process (left.data(), right.data(), left.data(), right.data(), n, 128.0,
                        {wild, 5.0f, 40.0f + 3.0f * (float)(block % 20), 3000.0f, 70.0f, 80.0f, 70.0f},
                        block % 3 == 0);
        pitchParams = {wild - 8.0f, (float)(block % 2), 120.0f, 20.0f, 5.0f, 12.0f, 60.0f};
        pitch.updateRetrigger (&flags, n);
        pitch.process (channels, 2, 0, n);

        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (std::isfinite (left[(size_t)i]) && std::isfinite (right[(size_t)i])) << block;
        // Every fiftieth block (49, 99, and so on) resets all three effects, so the allocation
        // count and the finiteness check also cover reset paths.
        if (block % 50 == 49)
        {
            chop.reset();
            reverb.reset();
            pitch.clear();
        }
    }
    EXPECT_EQ (allocations.count(), 0u);
}
