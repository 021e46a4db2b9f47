#include "PipelineFixture.h"
#include "support/AllocationCounter.h"

#include <random>

using namespace pipeline_test;

namespace
{
constexpr int kLatency = 480; // the default 10 ms lookahead at 48 kHz

/** Stereo drums over a −50 dB noise bed: a kick every 500 ms, a snare between, clicks. */
Signal drums (int length)
{
    Signal s (2, std::vector<float> ((size_t)length, 0.0f));
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / 48000.0;
        const double inBar = std::fmod (t, 0.5);
        float x = 0.0055f * dist (rng);
        if (t > 0.6)
        {
            x += (float)(0.9 * std::exp (-inBar / 0.05) * std::sin (2.0 * M_PI * 60.0 * inBar));
            if (inBar >= 0.25)
                x += (float)(0.6 * std::exp (-(inBar - 0.25) / 0.04)) * dist (rng);
        }
        s[0][(size_t)i] = x;
        s[1][(size_t)i] = 0.8f * x;
    }
    return s;
}

double energy (const std::vector<float>& x, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += (double)x[(size_t)i] * x[(size_t)i];
    return e;
}
} // namespace

TEST (LaneSplitPipeline, LanesSumToTheDelayedInputWhileTheDetectorSplitsThem)
{
    auto p = makeProcessor (512, 48000.0, 2, true);
    const auto input = drums (96000);
    const auto out = run (*p, input, 512);
    ASSERT_EQ (out.size(), 10u);

    for (int c = 0; c < 2; ++c)
    {
        // With no sends, every lane at 0 dB and unmuted and mix at 100 %, the output is the sum of
        // the lanes, and the lane gains sum to one: the delayed input.
        EXPECT_LT (maxDifference (out[(size_t)c], delayedWithFade (input[(size_t)c], kLatency)), 1e-6f);
        std::vector<float> lanes (out[0].size());
        for (size_t i = 0; i < lanes.size(); ++i)
            lanes[i] = out[(size_t)(2 + c)][i] + out[(size_t)(4 + c)][i] + out[(size_t)(6 + c)][i];
        EXPECT_LT (maxDifference (lanes, out[(size_t)c]), 1e-6f);
    }

    // The split is real: each kick opens lane 1 within its first 10 ms.
    for (const double kick : {1.0, 1.5})
    {
        const int from = (int)(kick * 48000.0) + kLatency, to = from + 480;
        EXPECT_GT (energy (out[2], from, to), 0.3 * energy (out[0], from, to)) << kick;
    }
    // and the bed before the first hit stays in lane 3.
    EXPECT_EQ (energy (out[2], 24000, 28000) + energy (out[4], 24000, 28000), 0.0);
}

TEST (LaneSplitPipeline, MutingTheRestLaneLeavesOnlyTheTransients)
{
    auto p = makeProcessor (512, 48000.0, 2, false);
    setParameter (*p, pidx::lane (3, pidx::LANE_MUTE), 0.0f);
    const auto input = drums (96000);
    const auto out = run (*p, input, 512);

    // Lane 3 has faded out after 25 ms; the bed before the first hit is silent.
    EXPECT_EQ (energy (out[0], 4800, 28000), 0.0);
    // The hits still sound through lanes 1 and 2.
    const int kick = 48000 + kLatency;
    EXPECT_GT (energy (out[0], kick, kick + 2400),
               0.3 * energy (delayedWithFade (input[0], kLatency), kick, kick + 2400));
}

TEST (LaneSplitPipeline, NoAllocationWithTheDetectorRunningInEveryMode)
{
    auto p = makeProcessor (512);
    const auto input = drums (48000);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    for (int mode = 0; mode < 3; ++mode)
    {
        setParameter (*p, pidx::TD_DETECTION_MODE, (float)mode);
        setParameter (*p, pidx::TD_LOOKAHEAD, mode == 1 ? 0.0f : 20.0f);
        AllocationCounter counter;
        for (int start = 0; start + 1024 <= 48000; start += 1024)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input[(size_t)c].data() + start, 1024);
            p->processBlock (buffer, midi);
        }
        EXPECT_EQ (counter.count(), 0u) << mode;
    }
}

TEST (LaneSplitPipeline, DetectorIsRebuiltOnlyForANewSampleRate)
{
    auto p = makeProcessor (512);
    run (*p, drums (48000), 512);
    const auto* detector = p->getTransientDetector();
    ASSERT_NE (detector, nullptr);
    const auto floor = detector->envelopes().noiseFloor;
    ASSERT_GT (floor, 0.0f);

    p->prepareToPlay (48000.0, 1024);
    EXPECT_EQ (p->getTransientDetector(), detector);
    EXPECT_EQ (p->getTransientDetector()->envelopes().noiseFloor, floor) << "its state carries on";

    p->prepareToPlay (44100.0, 512);
    ASSERT_NE (p->getTransientDetector(), detector);
    EXPECT_EQ (p->getTransientDetector()->getSampleRate(), 44100.0f);
    EXPECT_EQ (p->getTransientDetector()->getLatencySamples(), 441);
}
