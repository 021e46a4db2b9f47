/*
 * Runs the delay, flanger and grain effects inside the full engine and the effect bank.
 * `runEngine` feeds a snapshot and stereo input through `FxSlotEngine::process` in blocks of
 * cycling sizes, driving only slot A's input while B and C get silence. Engine renders must stay
 * identical whatever the block sizes, and chained time effects must not allocate on the audio
 * path. Bank-level cases check what `reset` clears and that switching a slot's type away and back
 * resumes the delay line.
 */
#include "TimeEffectTestHelpers.h"
#include "fx/EffectBank.h"
#include "fx/FxSlotEngine.h"
#include "fx/SoftSaturate.h"
#include "params/ParameterTable.h"
#include "support/AllocationCounter.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <vector>

using namespace timefx;

namespace
{
constexpr float kSampleRate = 48000.0f;

// Writes one field of a slot through `pidx::slot`.
void setSlot (std::vector<float>& s, int slot, ParameterIndex field, float value)
{
    s[(size_t)pidx::slot (slot, field)] = value;
}

/** Runs `input` (stereo, slot A's input only) through the engine in blocks whose sizes cycle
    through `blockSizes`. */
StereoSignal runEngine (FxSlotEngine& engine, const std::vector<float>& snapshot, const StereoSignal& input,
                        const std::vector<int>& blockSizes, double bpm = 120.0)
{
    const int total = (int)input.left.size();
    StereoSignal out;
    out.left.assign ((size_t)total, 0.0f);
    out.right.assign ((size_t)total, 0.0f);
    std::vector<float> silent ((size_t)total, 0.0f);
    // Copies are taken because `process` takes non-const channel pointers.
    auto inLeft = input.left, inRight = input.right;
    size_t next = 0;
    for (int start = 0; start < total;)
    {
        // Block sizes cycle through the list, and the last block is cut to the remaining samples.
        const int n = std::min (blockSizes[next++ % blockSizes.size()], total - start);
        float* a[2] = {inLeft.data() + start, inRight.data() + start};
        float* none[2] = {silent.data() + start, silent.data() + start};
        float* o[2] = {out.left.data() + start, out.right.data() + start};
        // Slots B and C both read the same silent buffer.
        engine.process (a, none, none, o, n, bpm, snapshot.data(), nullptr, 1);
        start += n;
    }
    return out;
}
} // namespace

TEST (TimeEffectsInEngine, DelayAndFlangerAreBitIdenticalForAnyBlockSize)
{
    auto delaySnapshot = snapshotWithoutSends();
    setSlot (delaySnapshot, 0, pidx::FX_EFFECT, (float)EffectType::delay);
    setSlot (delaySnapshot, 0, pidx::FX_SYNC, 1.0f);
    setSlot (delaySnapshot, 0, pidx::FX_DELAY_TIME_SYNC, 5.0f); // "1/8"
    setSlot (delaySnapshot, 0, pidx::FX_DELAY_FEEDBACK, 70.0f);
    setSlot (delaySnapshot, 0, pidx::FX_DELAY_WIDTH, 60.0f);
    setSlot (delaySnapshot, 0, pidx::FX_DRYWET, 50.0f);
    delaySnapshot[(size_t)pidx::laneSend (1, 0)] = 1.0f;

    auto flangerSnapshot = delaySnapshot;
    setSlot (flangerSnapshot, 0, pidx::FX_EFFECT, (float)EffectType::flanger);
    setSlot (flangerSnapshot, 0, pidx::FX_SYNC, 0.0f);
    setSlot (flangerSnapshot, 0, pidx::FX_FLANGER_RATE, 3.3f);
    setSlot (flangerSnapshot, 0, pidx::FX_FLANGER_FEEDBACK, 80.0f);

    StereoSignal input;
    Noise noise;
    for (int i = 0; i < 40000; ++i)
    {
        input.left.push_back (noise.next());
        // The right channel alternates 1500 samples of noise with 1500 of silence, so tails ring
        // into silence.
        input.right.push_back (i % 3000 < 1500 ? noise.next() : 0.0f);
    }

    for (const auto* snapshot : {&delaySnapshot, &flangerSnapshot})
    {
        SCOPED_TRACE (snapshot == &delaySnapshot ? "delay" : "flanger");
        FxSlotEngine reference;
        reference.prepare (512, 2, kSampleRate);
        // The 64-sample render is the reference for every other block pattern.
        const auto expected = runEngine (reference, *snapshot, input, {64}, 133.0);
        EXPECT_GT (maxAbs (expected.left), 0.1f);

        // Sizes of 1000 and 1024 exceed the 512 passed to `prepare`.
        for (const auto& sizes : std::vector<std::vector<int>>{{512}, {1000}, {1, 17, 300, 511, 1024, 96}})
        {
            FxSlotEngine engine;
            engine.prepare (512, 2, kSampleRate);
            const auto out = runEngine (engine, *snapshot, input, sizes, 133.0);
            EXPECT_EQ (out.left, expected.left);
            EXPECT_EQ (out.right, expected.right);
        }
    }
}

TEST (TimeEffectsInEngine, GrainWithAFixedSeedIsBitIdenticalForAnyBlockSize)
{
    auto snapshot = snapshotWithoutSends();
    setSlot (snapshot, 0, pidx::FX_EFFECT, (float)EffectType::grain);
    setSlot (snapshot, 0, pidx::FX_SYNC, 0.0f);
    setSlot (snapshot, 0, pidx::FX_GRAIN_RATE, 40.0f);
    setSlot (snapshot, 0, pidx::FX_GRAIN_SPRAY, 80.0f);
    setSlot (snapshot, 0, pidx::FX_GRAIN_PITCH, 5.0f);
    setSlot (snapshot, 0, pidx::FX_DRYWET, 100.0f);
    snapshot[(size_t)pidx::laneSend (1, 0)] = 1.0f;

    StereoSignal input;
    Noise noise;
    for (int i = 0; i < 40000; ++i)
    {
        input.left.push_back (noise.next());
        input.right.push_back (noise.next());
    }

    const auto render = [&] (const std::vector<int>& sizes)
    {
        FxSlotEngine engine;
        engine.prepare (512, 2, kSampleRate);
        // Each render starts from a fresh engine with the same seed, so the grain's random choices
        // repeat.
        engine.setRandomSeed (1234u);
        return runEngine (engine, snapshot, input, sizes);
    };
    const auto expected = render ({64});
    EXPECT_GT (maxAbs (expected.left), 0.05f);
    for (const auto& sizes : std::vector<std::vector<int>>{{512}, {1000}, {1, 17, 300, 511, 1024, 96}})
    {
        const auto out = render (sizes);
        EXPECT_EQ (out.left, expected.left);
        EXPECT_EQ (out.right, expected.right);
    }
}

TEST (TimeEffectsInEngine, ChainedTimeEffectsAllocateNothing)
{
    auto snapshot = snapshotWithoutSends();
    const EffectType types[] = {EffectType::delay, EffectType::grain, EffectType::flanger};
    for (int slot = 0; slot < 3; ++slot)
    {
        setSlot (snapshot, slot, pidx::FX_EFFECT, (float)types[slot]);
        setSlot (snapshot, slot, pidx::FX_DRYWET, 60.0f);
        snapshot[(size_t)pidx::laneSend (1, slot)] = 1.0f;
    }
    setSlot (snapshot, 1, pidx::FX_GRAIN_SPRAY, 100.0f);
    setSlot (snapshot, 1, pidx::FX_GRAIN_RATE, 100.0f);
    // Setting both flow entries chains slots A, B and C.
    snapshot[pidx::FX_FLOW_FLOW_AB] = 1.0f;
    snapshot[pidx::FX_FLOW_FLOW_BC] = 1.0f;

    FxSlotEngine engine;
    engine.prepare (256, 2, kSampleRate);
    std::vector<float> a (512), b (512), c (512), outL (512), outR (512);
    float* inA[2] = {a.data(), a.data()};
    float* inB[2] = {b.data(), b.data()};
    float* inC[2] = {c.data(), c.data()};
    float* out[2] = {outL.data(), outR.data()};
    Noise noise;

    // Counting starts here, so `prepare` and the buffers above are excluded.
    AllocationCounter allocations;
    for (int block = 0; block < 2000; ++block)
    {
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = c[i] = 0.3f * noise.next();
        // Types rotate through the slots every 100 blocks and sync flips, so every path runs.
        if (block % 100 == 0)
            for (int slot = 0; slot < 3; ++slot)
            {
                // Every 100 blocks the types rotate one slot and sync toggles, so each type runs
                // in each slot, synced and free.
                setSlot (snapshot, slot, pidx::FX_EFFECT, (float)types[(slot + block / 100) % 3]);
                setSlot (snapshot, slot, pidx::FX_SYNC, (float)((block / 100) % 2));
            }
        // Sizes run from 1 to 512, up to twice the 256 given to `prepare`. For example, block 7
        // gives 1 + 259 = 260.
        engine.process (inA, inB, inC, out, 1 + (block * 37) % 512, 140.0, snapshot.data(), nullptr, 1);
        // A reset at blocks 699 and 1399 is inside the counted region too.
        if (block % 700 == 699)
            engine.reset();
    }
    EXPECT_EQ (allocations.count(), 0u);
}

TEST (TimeEffectsInEngine, BankResetClearsDelayAndGrainButNotTheFlanger)
{
    FxSlotParams record;
    record.delay = {0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 100.0f};
    record.grain = {50.0f, 40.0f, 0.0f, 0.0f, 2.0f, 100.0f};
    record.flanger = {0.5f, 0.0f, 50.0f, 50.0f, 50.0f, 100.0f};

    for (auto type : {EffectType::delay, EffectType::grain, EffectType::flanger})
    {
        SCOPED_TRACE ((int)type);
        EffectBank bank (kSampleRate);
        record.effectType = (int32_t)type;
        Noise noise;
        float l, r;
        for (int i = 0; i < 48000; ++i)
        {
            const float x = noise.next();
            bank.processSample (&l, &r, record, x, x, 120.0);
        }
        bank.reset();
        float loudest = 0.0f;
        // Ten milliseconds of silent input after the reset.
        for (int i = 0; i < 480; ++i) // silence in; the dry part is silent too
        {
            bank.processSample (&l, &r, record, 0.0f, 0.0f, 120.0);
            loudest = std::max ({loudest, std::abs (l), std::abs (r)});
        }
        if (type == EffectType::flanger)
            EXPECT_GT (loudest, 0.01f) << "the flanger's lines carry on through a bank reset";
        else
            EXPECT_EQ (loudest, 0.0f);
    }
}

TEST (TimeEffectsInEngine, SwitchingTheTypeAwayAndBackContinuesTheEchoes)
{
    EffectBank bank (kSampleRate);
    FxSlotParams record;
    // Only the delay and overdrive records are filled, and the type field picks which one runs.
    record.delay = {0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f}; // 100 ms = 4800 samples
    record.overdrive = {0.0f, 1000.0f, 0.0f, 0.0f};
    float l, r;
    auto run = [&] (EffectType type, int n, bool impulseFirst)
    {
        record.effectType = (int32_t)type;
        std::vector<float> out;
        for (int i = 0; i < n; ++i)
        {
            const float x = impulseFirst && i == 0 ? 1.0f : 0.0f;
            bank.processSample (&l, &r, record, x, x, 120.0);
            out.push_back (l);
        }
        return out;
    };
    // The impulse enters the delay, then 20000 samples pass with the overdrive selected.
    run (EffectType::delay, 1000, true);
    run (EffectType::overdrive, 20000, false);
    const auto after = run (EffectType::delay, 5000, false);
    // The echo arrives 3800 samples into the second delay run, which makes 4800 delay samples
    // after the impulse. So time with another type selected does not advance the line.
    EXPECT_NEAR (after[3800], softSaturate (1.0f) * std::sqrt (0.98f), 0.003f);
    // Nothing leaks out before the echo is due.
    EXPECT_EQ (maxAbs (after, 0, 3800), 0.0f);
}
