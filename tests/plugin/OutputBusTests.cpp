#include "PipelineFixture.h"

using namespace pipeline_test;

namespace
{
constexpr int kLatency = 480;
const std::vector<float> kSilence (3000, 0.0f);
} // namespace

TEST (OutputBuses, EveryBusCarriesItsSource)
{
    // Nothing is detected, so every sample is "everything else" and lane 3 carries the whole signal.
    for (const bool laneThreeSends : {false, true})
    {
        SCOPED_TRACE (laneThreeSends);
        auto p = makeProcessor (512, 48000.0, 2, true);
        detectNothing (*p);
        setParameter (*p, pidx::GLOBAL_OUTPUT_GAIN, -6.0f);
        setParameter (*p, pidx::GLOBAL_MIX, 40.0f);
        if (laneThreeSends)
            sendThroughPassThroughSlot (*p, 3, 2);
        const auto input = noise (2, 3000);
        const auto out = run (*p, input, 512);
        ASSERT_EQ (out.size(), 10u);

        for (int c = 0; c < 2; ++c)
        {
            const auto lane3 = delayedWithFade (input[(size_t)c], kLatency);
            // "Lane 1 Pre-FX" and "Lane 2 Pre-FX": silent lanes.
            EXPECT_EQ (maxDifference (out[(size_t)(2 + c)], kSilence), 0.0f);
            EXPECT_EQ (maxDifference (out[(size_t)(4 + c)], kSilence), 0.0f);
            // "Lane 3 Pre-FX": the lane before output gain and mix.
            EXPECT_LT (maxDifference (out[(size_t)(6 + c)], lane3), 1e-7f);
            // "FX Bus": the engine's output when a lane sends, silence otherwise.
            EXPECT_LT (maxDifference (out[(size_t)(8 + c)], laneThreeSends ? lane3 : kSilence), 1e-7f);
            // "Output": through the engine or direct, then output gain and mix.
            const auto gain = 0.6f + 0.4f * std::pow (10.0f, -0.3f);
            EXPECT_LT (maxDifference (out[(size_t)c], delayedWithFade (input[(size_t)c], kLatency, gain)),
                       1e-6f);
        }
    }
}

TEST (OutputBuses, DisabledBusesTakeNoChannelsAndTheNextBusStartsRightAfterTheMainOutput)
{
    auto p = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    const auto stereo = juce::AudioChannelSet::stereo();
    layout.inputBuses.add (stereo);
    layout.outputBuses.add (stereo);
    for (int b = 0; b < 3; ++b)
        layout.outputBuses.add (juce::AudioChannelSet::disabled());
    layout.outputBuses.add (stereo); // only "FX Bus"
    ASSERT_TRUE (p->setBusesLayout (layout));
    p->prepareToPlay (48000.0, 512);
    detectNothing (*p);
    setParameter (*p, pidx::laneSend (3, 0), 1.0f);
    setParameter (*p, pidx::slot (0, pidx::FX_EFFECT), 4.0f); // exact pass-through slot
    setParameter (*p, pidx::slot (0, pidx::FX_DRYWET), 0.0f);

    const auto input = noise (2, 3000);
    const auto out = run (*p, input, 512);
    ASSERT_EQ (out.size(), 4u);
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (maxDifference (out[(size_t)(2 + c)], delayedWithFade (input[(size_t)c], kLatency)), 1e-7f);

    // All extra buses off: the host buffer has the main channels only and nothing is written past them.
    auto q = makeProcessor (512, 48000.0, 2, false);
    EXPECT_EQ (q->getTotalNumOutputChannels(), 2);
    const auto plain = run (*q, input, 512);
    EXPECT_LT (maxDifference (plain[1], delayedWithFade (input[1], kLatency)), 1e-7f);
}

TEST (OutputBuses, MonoRunsAndBothMetersShowTheOneChannel)
{
    auto p = makeProcessor (256, 48000.0, 1, true);
    detectNothing (*p);
    sendThroughPassThroughSlot (*p, 3, 1);
    const auto input = noise (1, 3000);
    const auto out = run (*p, input, 256);
    ASSERT_EQ (out.size(), 5u);
    EXPECT_LT (maxDifference (out[0], delayedWithFade (input[0], kLatency)), 1e-7f);
    EXPECT_LT (maxDifference (out[3], delayedWithFade (input[0], kLatency)), 1e-7f); // "Lane 3 Pre-FX"
    EXPECT_GT (p->outputPeakL.load(), 0.0f);
    EXPECT_EQ (p->outputPeakR.load(), p->outputPeakL.load());
}

TEST (OutputBuses, PeaksMeasureEachChannelOfTheWholeHostBlock)
{
    auto p = makeProcessor (256);
    setParameter (*p, pidx::TD_LOOKAHEAD, 0.0f);
    run (*p, constant (2, 256, 0.0f), 256); // past the fade-in

    // The loudest samples sit in the first piece of a block four times the prepared size.
    Signal input = constant (2, 1024, 0.1f);
    input[0][10] = -0.8f;
    input[1][20] = 0.3f;
    run (*p, input, 1024);
    EXPECT_FLOAT_EQ (p->outputPeakL.load(), 0.8f);
    EXPECT_FLOAT_EQ (p->outputPeakR.load(), 0.3f);
}
