/*
 * Checks FxSlotEngine's routing and mixing by feeding its three stereo slot inputs with one sine
 * per lane, at 500, 700 and 1100 Hz, and measuring how much of each lane's sine reaches the
 * output. Rig owns the input and output buffers: feedLanes fills each slot input from the lanes
 * whose sends are on in the snapshot, run hands the buffers to process, and weightOf projects the
 * output back onto one lane's sine. Snapshots start from snapshotWithoutSends and are edited per
 * test, and each case builds and prepares its own engine so no state carries between cases.
 * Further tests cover block-size invariance, allocation-free processing and the channel count.
 */
#include "fx/FxSlotEngine.h"
#include "params/ParameterTable.h"
#include "support/AllocationCounter.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 48000.0f;
// At 48000 Hz a 480-sample block holds exactly 5, 7 and 11 periods of the three tones.
constexpr int kBlock = 480;
// Whole numbers of periods per block, so each tone's weight is a projection onto it.
constexpr std::array<double, 3> kToneHz{500.0, 700.0, 1100.0};

/** Every slot an overdrive at dry/wet 0: an exact pass-through that still counts as active. */
std::vector<float> passThroughSnapshot()
{
    // Slots 0, 1 and 2 are A, B and C; only effect type and dry/wet change here, and every send
    // stays off until a test sets it.
    auto s = snapshotWithoutSends();
    for (int slot = 0; slot < 3; ++slot)
    {
        s[(size_t)pidx::slot (slot, pidx::FX_EFFECT)] = (float)EffectType::overdrive;
        s[(size_t)pidx::slot (slot, pidx::FX_DRYWET)] = 0.0f;
    }
    return s;
}

/** Stereo slot inputs and output for `numSamples`, fed from three lane tones by the snapshot's sends. */
struct Rig
{
    // Two zeroed channels of n samples for each slot input and for the output; later runs write
    // into these same buffers.
    explicit Rig (int numSamples) : n (numSamples)
    {
        for (auto* b : {&inA, &inB, &inC, &out})
            b->assign (2, std::vector<float> ((size_t)n, 0.0f));
    }

    static float tone (int lane, long long sample)
    {
        // Amplitude 0.25 keeps three summed tones within ±0.75, and the phase comes from the
        // absolute sample index, so consecutive blocks continue one signal.
        return 0.25f * (float)std::sin (2.0 * kPi * kToneHz[(size_t)lane] * (double)sample / kRate);
    }

    // A send counts as on above 0.5, and each slot input is the sum of its sending lanes' tones
    // times laneGain. The right channel is negated, so output taken from the wrong channel
    // measures as a negative weight.
    void feedLanes (const std::vector<float>& snapshot, long long start,
                    std::array<float, 3> laneGain = {1, 1, 1})
    {
        std::array<std::vector<std::vector<float>>*, 3> inputs{&inA, &inB, &inC};
        for (int slot = 0; slot < 3; ++slot)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    float sum = 0.0f;
                    for (int lane = 0; lane < 3; ++lane)
                        if (snapshot[(size_t)pidx::laneSend (lane + 1, slot)] > 0.5f)
                            sum += laneGain[(size_t)lane] * tone (lane, start + i) * (c == 0 ? 1.0f : -1.0f);
                    (*inputs[(size_t)slot])[(size_t)c][(size_t)i] = sum;
                }
    }

    // count defaults to the whole buffer, and a smaller count processes only the first count
    // samples; the tempo is fixed at 120 and flags may be null.
    void run (FxSlotEngine& engine, const std::vector<float>& snapshot, int laneMask, int count = -1,
              const std::vector<uint8_t>* flags = nullptr)
    {
        float* a[2] = {inA[0].data(), inA[1].data()};
        float* b[2] = {inB[0].data(), inB[1].data()};
        float* c[2] = {inC[0].data(), inC[1].data()};
        float* o[2] = {out[0].data(), out[1].data()};
        engine.process (a, b, c, o, count < 0 ? n : count, 120.0, snapshot.data(), flags, laneMask);
    }

    /** The weight of lane `lane`'s tone in output channel `c`, measured over the block. */
    double weightOf (int lane, long long start, int c = 0) const
    {
        // The weight is the dot product with the lane's tone divided by that tone's energy; the
        // tones are orthogonal over a block, so other lanes add nothing. For example, an output of
        // 0.5 × tone gives exactly 0.5.
        double dot = 0.0, norm = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = tone (lane, start + i) * (c == 0 ? 1.0 : -1.0);
            dot += out[(size_t)c][(size_t)i] * t;
            norm += t * t;
        }
        return dot / norm;
    }

    int n;
    std::vector<std::vector<float>> inA, inB, inC, out;
};

struct RoutingCase
{
    const char* name;
    std::array<const char*, 3> sends; // per lane: the slots it sends to
    bool flowAB, flowBC;
    // Going by the table, bit lane − 1 selects a lane: 7 takes all three lanes, 2 only lane 2, and
    // 4 only lane 3.
    int laneMask;
    // Expected projection of each lane's tone onto the output, checked on both channels.
    std::array<double, 3> expectedWeights;
};

TEST (FxSlotEngine, RoutingTableOfSendsChainingAndLaneMask)
{
    // Every slot passes its input through unchanged, so the weights show only how the engine mixes
    // active slots. Two active slots give 0.5 each, and a lane outside the mask adds nothing even
    // when it sends.
    const RoutingCase cases[] = {
        {"one lane to A", {"A", "", ""}, false, false, 7, {1, 0, 0}},
        {"one lane to C", {"", "", "C"}, false, false, 7, {0, 0, 1}},
        {"A and B share", {"A", "B", ""}, false, false, 7, {0.5, 0.5, 0}},
        {"A, B, C", {"A", "B", "C"}, false, false, 7, {0.25, 0.25, 0.5}},
        {"one lane to two slots", {"AB", "", ""}, false, false, 7, {1, 0, 0}},
        {"AB makes B active", {"A", "", ""}, true, false, 7, {1, 0, 0}},
        {"AB sums A into B", {"A", "B", ""}, true, false, 7, {1, 1, 0}},
        {"AB, then B and C share", {"A", "B", "C"}, true, false, 7, {0.5, 0.5, 0.5}},
        {"BC, then A and C share", {"A", "B", "C"}, false, true, 7, {0.5, 0.5, 0.5}},
        {"BC makes C active", {"", "B", ""}, false, true, 7, {0, 1, 0}},
        {"both switches: C alone", {"A", "B", "C"}, true, true, 7, {1, 1, 1}},
        {"both switches from A", {"A", "", ""}, true, true, 7, {1, 0, 0}},
        {"lane outside the mask", {"A", "B", ""}, false, false, 2, {0, 1, 0}},
        {"master-lane engine", {"", "C", "A"}, false, false, 4, {0, 0, 1}},
    };

    for (const auto& rc : cases)
    {
        auto snapshot = passThroughSnapshot();
        // 'A' − 'A' is slot 0, 'B' slot 1 and 'C' slot 2, while laneSend numbers lanes from 1.
        for (int lane = 0; lane < 3; ++lane)
            for (const char* p = rc.sends[(size_t)lane]; *p != 0; ++p)
                snapshot[(size_t)pidx::laneSend (lane + 1, *p - 'A')] = 1.0f;
        snapshot[pidx::FX_FLOW_FLOW_AB] = rc.flowAB ? 1.0f : 0.0f;
        snapshot[pidx::FX_FLOW_FLOW_BC] = rc.flowBC ? 1.0f : 0.0f;

        FxSlotEngine engine;
        engine.prepare (kBlock, 2, kRate);
        Rig rig (kBlock);
        // Two blocks let the mix weights settle; the third block, starting at sample 960, is the
        // one measured.
        for (int block = 0; block < 3; ++block)
        {
            rig.feedLanes (snapshot, (long long)block * kBlock);
            rig.run (engine, snapshot, rc.laneMask);
        }
        for (int lane = 0; lane < 3; ++lane)
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR (rig.weightOf (lane, 2LL * kBlock, c), rc.expectedWeights[(size_t)lane], 1e-4)
                    << rc.name << ", lane " << lane + 1 << ", channel " << c;
    }
}

TEST (FxSlotEngine, SingleOverdriveAtDryWetZeroIsExact)
{
    auto snapshot = passThroughSnapshot();
    // Only lane 2 sends, and only to slot B, so B is the single active slot and the output should
    // equal its input.
    snapshot[(size_t)pidx::laneSend (2, 1)] = 1.0f;
    FxSlotEngine engine;
    engine.prepare (kBlock, 2, kRate);
    Rig rig (kBlock);
    rig.feedLanes (snapshot, 0);
    rig.run (engine, snapshot, 7);
    // Exact except where the tone is within 1e-6 of zero and the slot's mix weight briefly eases.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
        {
            const float x = rig.inB[(size_t)c][(size_t)i];
            if (std::abs (x) > 1e-6f)
                ASSERT_EQ (rig.out[(size_t)c][(size_t)i], x) << i;
            else
                ASSERT_NEAR (rig.out[(size_t)c][(size_t)i], x, 1e-6f) << i;
        }
}

TEST (FxSlotEngine, NoActiveSlotGivesThePlainSum)
{
    auto snapshot = passThroughSnapshot();
    snapshot[(size_t)pidx::laneSend (1, 0)] = 1.0f; // lane 1 sends, but is outside the mask
    FxSlotEngine engine;
    engine.prepare (kBlock, 2, kRate);
    Rig rig (kBlock);
    // The slot inputs are written directly, with the same sign on both channels, so no send or
    // mask shapes them.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
        {
            rig.inA[(size_t)c][(size_t)i] = Rig::tone (0, i);
            rig.inB[(size_t)c][(size_t)i] = Rig::tone (1, i);
            rig.inC[(size_t)c][(size_t)i] = Rig::tone (2, i);
        }
    // Mask 6 holds lanes 2 and 3, which do not send, and lane 1's send to A is masked out. No slot
    // is active, so the output must be the exact float sum A + B + C.
    rig.run (engine, snapshot, 6);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (rig.out[(size_t)c][(size_t)i], rig.inA[(size_t)c][(size_t)i] +
                                                          rig.inB[(size_t)c][(size_t)i] +
                                                          rig.inC[(size_t)c][(size_t)i]);
}

TEST (FxSlotEngine, SilentSlotReleasesItsShareOverMilliseconds)
{
    auto snapshot = passThroughSnapshot();
    // Lane 1 goes to A and lane 2 to B: two active slots, each lane at weight 0.5 once settled.
    snapshot[(size_t)pidx::laneSend (1, 0)] = 1.0f;
    snapshot[(size_t)pidx::laneSend (2, 1)] = 1.0f;
    FxSlotEngine engine;
    engine.prepare (kBlock, 2, kRate);
    Rig rig (kBlock);
    rig.feedLanes (snapshot, 0);
    rig.run (engine, snapshot, 7);
    rig.feedLanes (snapshot, kBlock);
    rig.run (engine, snapshot, 7);
    EXPECT_NEAR (rig.weightOf (0, kBlock), 0.5, 1e-4);

    rig.feedLanes (snapshot, 2 * kBlock, {1, 0, 1}); // lane 2 falls silent
    rig.run (engine, snapshot, 7);
    for (int i : {0, 100, 300, 479})
    {
        // With B silent, lane 1's weight is expected to be 1 / (1 + 0.993^(i+1)). That is about
        // 0.502 at i = 0, 0.670 at i = 100 and 1 / 1.034 ≈ 0.967 at i = 479.
        const double expected = Rig::tone (0, 2 * kBlock + i) / (1.0 + std::pow (0.993, i + 1));
        EXPECT_NEAR (rig.out[0][(size_t)i], expected, 1e-5) << i;
    }
}

/** All three slots running sample effects, chained A→B, so state and mix weights all matter. */
std::vector<float> busySnapshot (int cType)
{
    // Slot A bitcrushes lane 1, B overdrives lane 2 and C runs cType on lane 3, all at dry/wet 80
    // so both dry and wet parts reach the output.
    auto s = snapshotWithoutSends();
    const float types[3] = {(float)EffectType::bitcrush, (float)EffectType::overdrive, (float)cType};
    for (int slot = 0; slot < 3; ++slot)
    {
        s[(size_t)pidx::slot (slot, pidx::FX_EFFECT)] = types[slot];
        s[(size_t)pidx::slot (slot, pidx::FX_DRYWET)] = 80.0f;
    }
    s[(size_t)pidx::slot (0, pidx::FX_BITCRUSH_RATE)] = 3000.0f;
    s[(size_t)pidx::slot (0, pidx::FX_BITCRUSH_BITS)] = 5.0f;
    s[(size_t)pidx::slot (0, pidx::FX_BITCRUSH_WANDER)] = 60.0f;
    s[(size_t)pidx::slot (1, pidx::FX_OVERDRIVE_DRIVE)] = 75.0f;
    s[(size_t)pidx::laneSend (1, 0)] = 1.0f;
    s[(size_t)pidx::laneSend (2, 1)] = 1.0f;
    s[(size_t)pidx::laneSend (3, 2)] = 1.0f;
    s[pidx::FX_FLOW_FLOW_AB] = 1.0f;
    return s;
}

// Renders total samples in blocks of blockSize through one engine prepared for `prepared` samples.
// The last block is shorter when blockSize does not divide total; 64-sample blocks of 6000, for
// example, end with a 48-sample block. Each block appends its left channel and then its right, and
// the lane gains 1.5, 1 and 2 differ per lane.
std::vector<float> renderInBlocks (const std::vector<float>& snapshot, int blockSize, int total, int prepared)
{
    FxSlotEngine engine;
    engine.prepare (prepared, 2, kRate);
    std::vector<float> result;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        // A new Rig for each block, with feedLanes' start offset keeping the tones continuous from
        // block to block.
        Rig rig (n);
        rig.feedLanes (snapshot, start, {1.5f, 1.0f, 2.0f});
        rig.run (engine, snapshot, 7);
        result.insert (result.end(), rig.out[0].begin(), rig.out[0].end());
        result.insert (result.end(), rig.out[1].begin(), rig.out[1].end());
    }
    return result;
}

TEST (FxSlotEngine, BlockSizeDoesNotChangeTheOutput)
{
    for (int cType : {(int)EffectType::waveshaper, (int)EffectType::bitcrush})
    {
        const auto snapshot = busySnapshot (cType);
        // Blocks longer than the prepared size are worked in chunks, never cut short.
        const auto reference = renderInBlocks (snapshot, 64, 6000, 512);
        const auto byChunk = renderInBlocks (snapshot, 1000, 6000, 512);
        const auto by512 = renderInBlocks (snapshot, 512, 6000, 512);
        // Compare channel 0 sample by sample, whatever the interleaving of blocks.
        const auto channel0 = [] (const std::vector<float>& v, int blockSize, int total)
        {
            std::vector<float> left;
            // at walks the interleaved result: each block holds n left samples followed by n right
            // ones, so at moves on by 2n.
            for (int start = 0, at = 0; start < total; start += blockSize)
            {
                const int n = std::min (blockSize, total - start);
                left.insert (left.end(), v.begin() + at, v.begin() + at + n);
                at += 2 * n;
            }
            return left;
        };
        const auto ref = channel0 (reference, 64, 6000);
        EXPECT_EQ (channel0 (byChunk, 1000, 6000), ref);
        EXPECT_EQ (channel0 (by512, 512, 6000), ref);
        // Energy above 1 guards against a silent engine, which would match the reference
        // trivially.
        double energy = 0;
        for (float v : ref)
            energy += v * v;
        EXPECT_GT (energy, 1.0);
    }
}

TEST (FxSlotEngine, ChainedBlockSlotReusesTheUpstreamSampleEffect)
{
    // C as a block effect at dry/wet 0 forces B to be rendered over the whole block first; the
    // result must equal C as a per-sample pass-through, so B's effect ran once per sample. The
    // pitch shifter is exact at dry/wet 0 from its first sample (the reverb fades its wet out).
    auto viaBlock = busySnapshot ((int)EffectType::pitch);
    auto viaSample = busySnapshot ((int)EffectType::overdrive);
    // Only slot C's effect type differs between the two snapshots; both set C's dry/wet to 0 and
    // chain B into C.
    for (auto* s : {&viaBlock, &viaSample})
    {
        (*s)[(size_t)pidx::slot (2, pidx::FX_DRYWET)] = 0.0f;
        (*s)[pidx::FX_FLOW_FLOW_BC] = 1.0f;
    }
    EXPECT_EQ (renderInBlocks (viaBlock, 256, 3000, 256), renderInBlocks (viaSample, 256, 3000, 256));
}

TEST (FxSlotEngine, ZeroAllocationsWithAllSlotsActive)
{
    const auto snapshot = busySnapshot ((int)EffectType::waveshaper);
    // Repeater in C with BC chaining on gives a second routing to alternate with.
    auto chained = busySnapshot ((int)EffectType::repeater);
    chained[pidx::FX_FLOW_FLOW_BC] = 1.0f;
    FxSlotEngine engine;
    engine.prepare (512, 2, kRate);
    Rig rig (1024);
    rig.feedLanes (snapshot, 0);
    // A single retrigger flag at sample 700, reached only by blocks longer than 700 samples.
    std::vector<uint8_t> flags (1024, 0);
    flags[700] = 1;

    // Buffers, flags and snapshots are all built before the counter is created.
    AllocationCounter counter;
    for (int block = 0; block < 2000; ++block)
    {
        // Lengths step by 97 modulo 1024 and span 1 to 1024, many above the 512 prepared; block 6,
        // for example, gives 1 + 582 = 583.
        const int n = 1 + (block * 97) % 1024;
        // The snapshot alternates every block, and the mask switches between 7 and 5 (lane 2 out)
        // on a period of three, so slots turn on and off between calls.
        rig.run (engine, block % 2 == 0 ? snapshot : chained, block % 3 == 0 ? 7 : 5, n, &flags);
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST (FxSlotEngine, MonoAndChannelFreeEnginesWriteOnlyWhatTheyOwn)
{
    const auto snapshot = busySnapshot ((int)EffectType::waveshaper);
    std::vector<float> left (kBlock, 0.1f), sentinel (kBlock, 7.0f), outLeft (kBlock, 7.0f);

    FxSlotEngine mono;
    mono.prepare (kBlock, 1, kRate);
    // One channel: in[1] is null, and the same buffer feeds all three slots.
    float* in[2] = {left.data(), nullptr};
    // The unused right output holds 7, so any write to it shows.
    float* out[2] = {outLeft.data(), sentinel.data()};
    mono.process (in, in, in, out, kBlock, 120.0, snapshot.data(), nullptr, 7);
    EXPECT_NE (outLeft[10], 7.0f);
    EXPECT_EQ (sentinel, std::vector<float> (kBlock, 7.0f));

    FxSlotEngine none;
    // With 0 channels prepared, nothing may be written, even though both output pointers are
    // given.
    none.prepare (kBlock, 0, kRate);
    float* out0[2] = {sentinel.data(), sentinel.data()};
    none.process (in, in, in, out0, kBlock, 120.0, snapshot.data(), nullptr, 7);
    EXPECT_EQ (sentinel, std::vector<float> (kBlock, 7.0f));
}
} // namespace
