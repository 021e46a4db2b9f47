/*
 * Checks that FxSlotEngine, fed one block at a time through EngineRig, clears exactly the effect
 * memory it should when reset or when a slot comes back, and that all nine effect types in every
 * slot stay finite without allocating. EngineRig owns the engine, three slot inputs, one output
 * and the per-sample trigger flags, and run() hands pointers into them to engine.process with a
 * snapshot and a lane mask. The first test builds a tail, applies one interruption, then measures
 * what is left over five silent blocks. The second sweeps random parameters, effect combinations
 * and block lengths under an AllocationCounter.
 */
#include "fx/FxSlotEngine.h"
#include "params/ParameterTable.h"

#include "support/AllocationCounter.h"
#include "support/Snapshots.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlock = 480;

/** One stereo engine with its three slot inputs, output and trigger flags, one block at a time. */
struct EngineRig
{
    /** Buffers hold `capacity` samples, so blocks longer than the prepared size fit too. */
    explicit EngineRig (int channels = 2, int blockSize = kBlock, int capacity = kBlock)
        : numChannels (channels)
    {
        // The engine is prepared for `blockSize` and the flags are sized to it, while the audio
        // buffers get `capacity` samples.
        engine.prepare (blockSize, channels, kRate);
        // Two channels are always allocated, even for a mono rig; run() then points both of its
        // pointers at channel 0.
        for (auto* b : {&inA, &inB, &inC, &out})
            b->assign (2, std::vector<float> ((size_t)capacity, 0.0f));
        flags.assign ((size_t)blockSize, 0);
    }

    /** White noise written in place (no allocation). */
    static void fill (std::vector<std::vector<float>>& input, uint32_t seed, float amplitude = 0.5f)
    {
        test_signals::LcgNoise rng{seed};
        for (auto& ch : input)
            for (auto& v : ch)
                v = amplitude * rng.bipolar();
    }

    void silence()
    {
        for (auto* b : {&inA, &inB, &inC})
            for (auto& ch : *b)
                std::fill (ch.begin(), ch.end(), 0.0f);
        std::fill (flags.begin(), flags.end(), 0);
    }

    void run (const std::vector<float>& snapshot, int n, int laneMask = 7)
    {
        // With one channel, `right` is 0, so the engine's left and right pointers alias the same
        // vector, and out[1] stays at its initial zeros.
        const int right = numChannels >= 2 ? 1 : 0;
        float* a[2] = {inA[0].data(), inA[(size_t)right].data()};
        float* b[2] = {inB[0].data(), inB[(size_t)right].data()};
        float* c[2] = {inC[0].data(), inC[(size_t)right].data()};
        float* o[2] = {out[0].data(), out[(size_t)right].data()};
        engine.process (a, b, c, o, n, 120.0, snapshot.data(), &flags, laneMask);
    }

    // Largest absolute sample over the first `n` samples of both output vectors. In a mono rig
    // out[1] is never written, so only channel 0 counts.
    float peak (int n) const
    {
        float p = 0.0f;
        for (const auto& ch : out)
            for (int i = 0; i < n; ++i)
                p = std::max (p, std::abs (ch[(size_t)i]));
        return p;
    }

    int numChannels;
    FxSlotEngine engine;
    std::vector<std::vector<float>> inA, inB, inC, out;
    std::vector<uint8_t> flags;
};

// The four ways a sounding slot is interrupted between building its tail and measuring it.
enum class Interruption
{
    engineReset,
    laneLeavesTheMask,
    sendGap,
    idleGap
};

// With `tailSurvives` the post-interruption output must exceed 1e-3; without it, every sample must
// be exactly zero.
struct ClearingCase
{
    EffectType type;
    Interruption interruption;
    bool tailSurvives;
};
} // namespace

TEST (BlockEffectsInEngine, ResetsAndReactivationClearExactlyWhatTheyShould)
{
    const ClearingCase cases[] = {
        {EffectType::pitch, Interruption::engineReset, false},
        {EffectType::reverb, Interruption::engineReset, false},
        {EffectType::repeater, Interruption::engineReset, false},
        {EffectType::reverb, Interruption::laneLeavesTheMask, false},
        {EffectType::repeater, Interruption::laneLeavesTheMask, false},
        // A slot that comes back after a block without sends: only the pitch shifter starts afresh.
        {EffectType::pitch, Interruption::sendGap, false},
        {EffectType::reverb, Interruption::sendGap, true},
        {EffectType::repeater, Interruption::sendGap, true},
        // The same after a block in which no slot ran at all.
        {EffectType::pitch, Interruption::idleGap, false},
        {EffectType::reverb, Interruption::idleGap, true},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own trace number: for example, a type valued 1 with sendGap (2) reads
        // 12.
        SCOPED_TRACE ((int)c.type * 10 + (int)c.interruption);
        auto snapshot = snapshotWithoutSends();
        // Slot 0 runs fully wet with the case's effect; the other settings give each of the three
        // effects something to hold over.
        snapshot[(size_t)pidx::slot (0, pidx::FX_EFFECT)] = (float)c.type;
        snapshot[(size_t)pidx::slot (0, pidx::FX_DRYWET)] = 100.0f;
        snapshot[(size_t)pidx::slot (0, pidx::FX_PITCH_FREQ_SHIFT)] = 7.0f;
        snapshot[(size_t)pidx::slot (0, pidx::FX_CHOP_RATE)] = 8.0f; // repeating after 6192 samples
        snapshot[(size_t)pidx::slot (0, pidx::FX_CHOP_NUMBER_OF_REPEATS)] = 16.0f;
        snapshot[(size_t)pidx::slot (0, pidx::FX_SYNC)] = 0.0f;
        auto sending = snapshot;
        // Only `sending` routes lane 1 into slot 0, so the other snapshots stop slot 0's input.
        sending[(size_t)pidx::laneSend (1, 0)] = 1.0f;
        // The gap keeps the engine running (slot B busy) while slot A has no send.
        auto gap = snapshot;
        gap[(size_t)pidx::laneSend (2, 1)] = 1.0f;

        EngineRig rig;
        // A trigger on the first sample of the first block only; it is cleared after that block so
        // no later block retriggers.
        rig.flags[0] = 1;
        for (int block = 0; block < 30; ++block)
        {
            rig.fill (rig.inA, 100u + (uint32_t)block);
            rig.run (sending, kBlock);
            rig.flags[0] = 0;
        }
        // Guards the zero-tail expectations: they only mean something if the slot was actually
        // sounding.
        ASSERT_GT (rig.peak (kBlock), 0.01f);

        // Silent inputs from here on, so any output measured later can only come from the state
        // the slot kept.
        rig.silence();
        switch (c.interruption)
        {
        case Interruption::engineReset:
            rig.engine.reset();
            break;
        case Interruption::laneLeavesTheMask:
            // Mask 6 clears the lowest of the three bits the default 7 sets, while the snapshot
            // still sends.
            rig.run (sending, kBlock, 6);
            break;
        case Interruption::sendGap:
            rig.run (gap, kBlock);
            break;
        case Interruption::idleGap:
            rig.run (snapshot, kBlock);
            break;
        }

        // Five blocks with the send restored but silent input; the largest peak among them is the
        // surviving tail.
        float tail = 0.0f;
        for (int block = 0; block < 5; ++block)
        {
            rig.run (sending, kBlock);
            tail = std::max (tail, rig.peak (kBlock));
        }
        if (c.tailSurvives)
            EXPECT_GT (tail, 1.0e-3f);
        else
            EXPECT_EQ (tail, 0.0f);
    }
}

TEST (BlockEffectsInEngine, AllNineEffectsInAllSlotsWithBothChainsStayFiniteAndAllocateNothing)
{
    for (const int channels : {2, 1})
    {
        SCOPED_TRACE (channels);
        // Buffers hold 1024 samples, twice the prepared 512, so the longer blocks below fit.
        constexpr int prepared = 512;
        EngineRig rig (channels, prepared, 2 * prepared);
        auto snapshot = snapshotWithoutSends();
        // Lane k feeds slot k-1, so every slot has input.
        for (int lane = 1; lane <= 3; ++lane)
            snapshot[(size_t)pidx::laneSend (lane, lane - 1)] = 1.0f;
        snapshot[pidx::FX_FLOW_FLOW_AB] = snapshot[pidx::FX_FLOW_FLOW_BC] = 1.0f;

        test_signals::LcgNoise random{42u};
        const auto next = [&random] { return random.unit(); };

        AllocationCounter allocations;
        // 243 blocks: 81 effect combinations, each held for three blocks.
        for (int block = 0; block < 9 * 9 * 3; ++block)
        {
            // Every slot parameter anywhere in its range, drawn anew every few blocks.
            if (block % 3 == 0)
                for (int slot = 0; slot < 3; ++slot)
                    for (size_t field = 0; field < pidx::kSlotStride; ++field)
                    {
                        const auto index = pidx::slot (slot, field);
                        snapshot[index] = param_ranges[index].convertFrom0to1 (next());
                    }
            // Every combination of effect types over the run, changing while the effects sound.
            const int combination = block / 3;
            // Slot 0 cycles fastest and slot 1 every nine combinations, so together they cover all
            // 81 pairs. Combination 10, for example, gives 1, 1 and (73 % 9) = 1.
            snapshot[(size_t)pidx::slot (0, pidx::FX_EFFECT)] = (float)(combination % 9);
            snapshot[(size_t)pidx::slot (1, pidx::FX_EFFECT)] = (float)((combination / 9) % 9);
            snapshot[(size_t)pidx::slot (2, pidx::FX_EFFECT)] = (float)((combination * 7 + 3) % 9);

            rig.fill (rig.inA, 1u + (uint32_t)block, 0.9f);
            rig.fill (rig.inB, 7u + (uint32_t)block, 0.9f);
            rig.fill (rig.inC, 13u + (uint32_t)block, 0.9f);
            rig.flags.assign (rig.flags.size(), 0);
            // At most one flag per block, at sample block*37 % 512, and set only on every fourth
            // block. Block 4 sets sample 148.
            rig.flags[(size_t)(block * 37 % prepared)] = block % 4 == 0 ? 1 : 0;

            // Up to twice the prepared size: the engine processes it in pieces.
            const int n = 1 + (block * 211) % (2 * prepared);
            // n runs from 1 to 1024; block 3 gives 1 + 633 = 634, longer than the prepared 512.
            rig.run (snapshot, n);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (rig.out[(size_t)c][(size_t)i])) << block << " " << i;
        }
        EXPECT_EQ (allocations.count(), 0u);
    }
}
