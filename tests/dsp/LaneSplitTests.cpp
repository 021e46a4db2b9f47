/*
 * Tests for a three-lane splitter and the per-lane mute, solo, fade and gain stage. The splitter
 * turns per-sample hard and soft masks into three gains: lane 1 for hard, lane 2 for soft, lane 3
 * for neither. Each gain comes from its own envelope, and the three are normalised by their sum
 * when that sum exceeds 0.0001. Samples at or past the mask length count as neither. runGains
 * wraps computeGains for whole vectors, and the bit-exact test replays LaneEnvelope::step by hand
 * against it. The mute tests call updateFades once per block before LaneGainStage::process, which
 * takes that block's fade as one factor.
 */
#include "dsp/LaneGainStage.h"
#include "dsp/LaneSplitter.h"
#include "params/ParameterTable.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// At 48 kHz the derived spans are exact: 240 samples are 5 ms and 2400 samples are 50 ms.
constexpr double kRate = 48000.0;

struct Gains
{
    // One gain vector per lane: index 0 hard, 1 soft, 2 neither.
    std::vector<float> g[3];
};

Gains runGains (LaneSplitter& splitter, const std::vector<uint8_t>& hard, const std::vector<uint8_t>& soft,
                int maskLength)
{
    Gains out;
    const int n = (int)hard.size();
    for (auto& g : out.g)
        g.assign ((size_t)n, -1.0f);
    float* channels[] = {out.g[0].data(), out.g[1].data(), out.g[2].data()};
    splitter.computeGains (hard.data(), soft.data(), maskLength, n, channels);
    return out;
}
} // namespace

TEST (LaneSplit, FirstSamplesRiseFromZeroThroughLaneThree)
{
    LaneSplitter splitter;
    splitter.prepare (kRate);
    std::vector<uint8_t> none (2000, 0);
    const auto g = runGains (splitter, none, none, 2000);
    // a is the 5 ms attack coefficient; one step from 0 gives 1 - a ≈ 0.0091, well above the
    // 0.0001 threshold.
    const float a = std::exp (-2.2f / 240.0f);
    // The first attack step already lifts lane 3 above the 0.0001 sum, so it is normalised to 1
    // at once; before any step the levels are 0 and would be used raw.
    EXPECT_GT (1.0f - a, 0.0001f);
    EXPECT_EQ (g.g[2][0], 1.0f);
    EXPECT_EQ (g.g[0][0] + g.g[1][0], 0.0f);
    EXPECT_EQ (g.g[0][1999], 0.0f);
    EXPECT_EQ (g.g[2][1999], 1.0f);
    // After 2000 samples with no events, lane 3 has finished its attack and sits in hold.
    EXPECT_EQ (splitter.laneEnvelopes[2].state, LaneEnvelope::hold);
}

TEST (LaneSplit, HardRunCrossfadesIntoLaneOneAndGainsSumToOne)
{
    LaneSplitter splitter;
    splitter.prepare (kRate);
    std::vector<uint8_t> none (4800, 0);
    // Lane 3 is opened fully first, so the hard run below starts from a settled state.
    runGains (splitter, none, none, 4800); // lane 3 open

    std::vector<uint8_t> hard (4000, 0), soft (4000, 0);
    for (size_t i = 0; i < 1500; ++i)
        hard[i] = 1;
    for (size_t i = 2500; i < 2700; ++i)
        soft[i] = 1;
    for (size_t i = 3900; i < 4000; ++i)
        hard[i] = 1;                                      // beyond maskLength: ignored
    // maskLength 3900 makes samples 3900..3999 count as neither lane, whatever the masks hold.
    const auto g = runGains (splitter, hard, soft, 3900); // the last 100 samples are unclassified

    // Attack of 5 ms: from 0 the level passes 0.99 after ln(0.01)/ln(a) ≈ 503 samples.
    LaneSplitter single;
    single.prepare (kRate);
    // passed is the count of one-sample calls after which lane 1's level reads 1.0; from 0 that is
    // ceil(ln 0.01 / ln a) = ceil(502.4) = 503.
    long passed = -1;
    for (long i = 0; i < 1500 && passed < 0; ++i)
    {
        const uint8_t on = 1, off = 0;
        float g0 = 0.0f, g1 = 0.0f, g2 = 0.0f;
        float* channels[] = {&g0, &g1, &g2};
        single.computeGains (&on, &off, 1, 1, channels);
        if (single.laneEnvelopes[0].level >= 1.0f)
            passed = i + 1;
    }
    const double a = std::exp (-2.2 / 240.0);
    EXPECT_EQ (passed, (long)std::ceil (std::log (0.01) / std::log (a)));

    for (size_t i = 0; i < 4000; ++i)
        ASSERT_NEAR (g.g[0][i] + g.g[1][i] + g.g[2][i], 1.0f, 1e-6f) << i;
    EXPECT_EQ (g.g[0][3999], 0.0f) << "unclassified samples belong to lane 3";
    // The soft run lasts only 200 samples, far short of the 503 needed to pass 0.99, so lane 2 is
    // still rising at its last sample, though already above 0.6.
    EXPECT_GT (g.g[1][2699], 0.6f);
    EXPECT_GT (g.g[1][2699], g.g[1][2600]);
}

TEST (LaneSplit, LanesSumBackToTheInput)
{
    LaneSplitter splitter;
    splitter.prepare (kRate);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    // With p = 0.002 the state changes about every 500 samples on average, so each 512-sample
    // block sees roughly one transition.
    std::bernoulli_distribution flip (0.002);

    const int n = 512;
    std::vector<float> input (n);
    std::vector<float> lanes[3][2];
    std::vector<float> gains[3];
    for (auto& g : gains)
        g.assign (n, 0.0f);
    uint8_t state = 0;
    for (int block = 0; block < 40; ++block)
    {
        std::vector<uint8_t> hard (n), soft (n);
        for (int i = 0; i < n; ++i)
        {
            input[(size_t)i] = dist (rng);
            if (flip (rng))
                state = (uint8_t)((state + 1) % 3);
            hard[(size_t)i] = state == 1;
            soft[(size_t)i] = state == 2;
        }
        for (auto& lane : lanes)
            for (auto& ch : lane)
                ch = input;
        float* g[] = {gains[0].data(), gains[1].data(), gains[2].data()};
        splitter.computeGains (hard.data(), soft.data(), n, n, g);
        for (int k = 0; k < 3; ++k)
            for (auto& channel : lanes[k])
                juce::FloatVectorOperations::multiply (channel.data(), g[k], n);
        if (block == 0)
            continue; // the envelope is still starting
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (lanes[0][c][(size_t)i] + lanes[1][c][(size_t)i] + lanes[2][c][(size_t)i],
                             input[(size_t)i], 1e-6f);
    }
}

// The split fills runs between events without stepping the envelopes; the gains and the envelope
// state must stay exactly those of stepping every sample, across blocks of any size, with samples
// past the mask length, with events of every length (some too short to open a lane fully), with
// and without a hold.
TEST (LaneSplit, GainsMatchStepByStepEnvelopesBitForBit)
{
    for (int holdSamples : {0, 37})
    {
        LaneSplitter splitter;
        splitter.prepare (kRate);
        splitter.settings.holdSamples = holdSamples;
        // reference holds three envelopes, stepped one sample at a time with the same settings as
        // the splitter, holdSamples included.
        std::array<LaneEnvelope, 3> reference{};
        const auto settings = splitter.settings;

        std::mt19937 rng (11);
        std::uniform_int_distribution<int> blockLength (1, 700), gap (1, 3000), eventLength (1, 900),
            kind (0, 2);
        int untilChange = gap (rng);
        uint8_t state = 0;
        for (int block = 0; block < 400; ++block)
        {
            const int n = blockLength (rng);
            // Every seventh block (block % 7 == 3) classifies only the first half; for example, n
            // = 601 gives maskLength 300, so the 301 trailing samples go to lane 3.
            const int maskLength = block % 7 == 3 ? n / 2 : n;
            std::vector<uint8_t> hard ((size_t)n), soft ((size_t)n);
            for (size_t i = 0; i < (size_t)n; ++i)
            {
                if (--untilChange <= 0)
                {
                    // From idle, the next event is hard when kind is 0 or 2 and soft when it is 1;
                    // every event is followed by idle.
                    state = state == 0 ? (uint8_t)(1 + kind (rng) % 2) : (uint8_t)0;
                    untilChange = state == 0 ? gap (rng) : eventLength (rng);
                }
                // An idle sample just before a change is sometimes marked hard, which adds
                // one-sample hard events amid idle stretches.
                hard[i] = state == 1 || (state == 0 && kind (rng) == 0 && untilChange == 1);
                soft[i] = state == 2;
            }
            const auto g = runGains (splitter, hard, soft, maskLength);

            for (int i = 0; i < n; ++i)
            {
                const bool classified = i < maskLength;
                const bool h = classified && hard[(size_t)i] != 0, so = classified && soft[(size_t)i] != 0;
                reference[0].step (h, settings);
                reference[1].step (so, settings);
                reference[2].step (!h && !so, settings);
                const float sum = reference[0].level + reference[1].level + reference[2].level;
                // Same rule as the splitter: when the sum is 0.0001 or less, the raw levels are
                // used.
                const float norm = sum > 0.0001f ? 1.0f / sum : 1.0f;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ (g.g[k][(size_t)i], reference[(size_t)k].level * norm)
                        << "block " << block << " sample " << i << " lane " << k;
            }
            for (size_t k = 0; k < 3; ++k)
            {
                // After each block the whole envelope state must match, not only the gains, so
                // every later block starts from identical states.
                ASSERT_EQ (splitter.laneEnvelopes[k].state, reference[k].state) << block;
                ASSERT_EQ (splitter.laneEnvelopes[k].level, reference[k].level) << block;
                ASSERT_EQ (splitter.laneEnvelopes[k].holdRemaining, reference[k].holdRemaining) << block;
            }
        }
    }
}

TEST (LaneMuteSolo, TruthTable)
{
    struct Row
    {
        float mute[3], solo[3];
        bool audible[3];
    };
    // Mute is an on switch and solo a flag, each read as set when above 0.5; once any lane is
    // soloed, only soloed lanes that are switched on play.
    const Row rows[] = {
        {{1, 1, 1}, {0, 0, 0}, {true, true, true}},    // defaults: every lane plays
        {{0, 1, 1}, {0, 0, 0}, {false, true, true}},   // MUTE is an on switch: 0 silences
        {{0, 1, 1}, {1, 0, 0}, {false, false, false}}, // soloed but switched off: all silent
        {{1, 1, 1}, {0, 1, 1}, {false, true, true}},   // two solos play together
        {{1, 0, 1}, {0, 1, 1}, {false, false, true}},
        {{1, 1, 1}, {0.4f, 0.6f, 0}, {false, true, false}}, // switches are > 0.5
    };
    for (const auto& row : rows)
    {
        auto snap = snapshotAtDefaults();
        for (int n = 1; n <= 3; ++n)
        {
            snap[pidx::lane (n, pidx::LANE_MUTE)] = row.mute[n - 1];
            snap[pidx::lane (n, pidx::LANE_SOLO)] = row.solo[n - 1];
        }
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ (LaneSplitter::isLaneAudible (SanitisedSnapshot::sanitiseInPlace (snap.data()), n),
                       row.audible[n - 1])
                << "lane " << n << " of row " << (&row - rows);
    }
}

TEST (LaneMuteSolo, MutedLaneFadesOverThreeBlocksAndIsThenCleared)
{
    LaneSplitter splitter;
    splitter.prepare (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::lane (2, pidx::LANE_MUTE)] = 0.0f;
    LaneGainStage stage (2, 2, kRate);
    // Starting the smoother at 1 leaves the fade as the only factor on the 0.5 fill checked below.
    stage.smoother.current = 1.0f;

    // Each 512-sample block moves the fade by 512 * 40 / 48000 ≈ 0.4267, giving 0.5733, then
    // 0.1467, then 0 from the third block on.
    const float step = 512.0f * 40.0f / 48000.0f;
    const float expected[] = {1.0f - step, 1.0f - 2.0f * step, 0.0f, 0.0f};
    for (int block = 0; block < 4; ++block)
    {
        splitter.updateFades (SanitisedSnapshot::sanitiseInPlace (snap.data()), 512);
        EXPECT_NEAR (splitter.laneFade[1], expected[block], 1e-5f) << block;
        EXPECT_EQ (splitter.laneFade[0], 1.0f);

        juce::AudioBuffer<float> lane (2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (lane.getWritePointer (c), 0.5f, 512);
        stage.process (lane, 512, SanitisedSnapshot::sanitiseInPlace (snap.data()), splitter.laneFade[1]);
        if (expected[block] > 0.0f)
        {
            // The whole block takes one constant factor, so its first and last samples carry the
            // same fade.
            EXPECT_NEAR (lane.getSample (1, 0), 0.5f * expected[block], 1e-5f) << "one constant factor";
            EXPECT_NEAR (lane.getSample (1, 511), 0.5f * expected[block], 1e-5f);
        }
        else
        {
            // Once the fade is 0, the stage clears the buffer instead of scaling it.
            EXPECT_TRUE (lane.hasBeenCleared()) << block;
            EXPECT_EQ (lane.getMagnitude (0, 512), 0.0f);
        }
    }

    // Unmuting: back up by the same steps; reset makes every lane audible at once.
    snap[pidx::lane (2, pidx::LANE_MUTE)] = 1.0f;
    splitter.updateFades (SanitisedSnapshot::sanitiseInPlace (snap.data()), 512);
    // From 0 the fade rises by one step, to about 0.4267, rather than jumping back to 1.
    EXPECT_NEAR (splitter.laneFade[1], step, 1e-6f);
    splitter.reset();
    EXPECT_EQ (splitter.laneFade[1], 1.0f);
}

TEST (LaneGain, GlidesToANewGainWithA50msTimeConstant)
{
    auto snap = snapshotAtDefaults();
    snap[pidx::lane (3, pidx::LANE_GAIN)] = -15.0f;
    LaneGainStage stage (3, 1, kRate);

    const int n = 2400;                       // 50 ms
    juce::AudioBuffer<float> lane (1, 2 * n); // work buffers are larger than the block
    juce::FloatVectorOperations::fill (lane.getWritePointer (0), 1.0f, 2 * n);
    stage.process (lane, n, SanitisedSnapshot::sanitiseInPlace (snap.data()), 1.0f);
    EXPECT_EQ (lane.getSample (0, n), 1.0f) << "only the block's samples";

    // A setting of -15 dB gives a linear target of 10^(-15/20) = 10^(-0.75) ≈ 0.178.
    const float target = std::pow (10.0f, -0.75f);
    // After 2400 samples (one time constant) the glide has covered 1 - e^-1 of the way; the first
    // sample has taken one step, e^(-20/48000) = e^(-1/2400).
    EXPECT_NEAR (lane.getSample (0, n - 1), target + (1.0f - target) * std::exp (-1.0f), 1e-4f);
    EXPECT_NEAR (lane.getSample (0, 0), target + (1.0f - target) * std::exp (-20.0f / 48000.0f), 1e-6f);
    // Each sample must be strictly below the one before, so the gain glides sample by sample
    // rather than once per block.
    for (int i = 1; i < n; ++i)
        ASSERT_LT (lane.getSample (0, i), lane.getSample (0, i - 1)) << "sample by sample";
}
