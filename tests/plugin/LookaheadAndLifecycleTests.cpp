#include "PipelineFixture.h"

#include <future>
#include <thread>

using namespace pipeline_test;

namespace
{
/** Pushes a ramp 1, 2, 3, … through a delay in blocks of n; returns the processed and the dry channel. */
std::pair<std::vector<float>, std::vector<float>> runRamp (LookaheadDelay& delay, int length, int n,
                                                           const std::function<int (int)>& latencyAt)
{
    std::vector<float> wet ((size_t)length), dry ((size_t)length);
    for (int i = 0; i < length; ++i)
        wet[(size_t)i] = dry[(size_t)i] = (float)(i + 1);
    for (int start = 0; start < length; start += n)
    {
        const auto count = std::min (n, length - start);
        float* wetPtr[1] = {wet.data() + start};
        float* dryPtr[1] = {dry.data() + start};
        delay.process (wetPtr, dryPtr, 1, count, latencyAt (start));
    }
    return {wet, dry};
}
} // namespace

TEST (LookaheadDelay, DelaysByExactlyLForAnyBlockSize)
{
    const std::pair<int, int> cases[] = {{0, 64}, {1, 1}, {480, 256}, {4410, 64}, {100, 1000}, {4800, 1024}};
    for (const auto& [latency, blockSize] : cases)
    {
        SCOPED_TRACE (testing::Message() << "L " << latency << " n " << blockSize);
        LookaheadDelay delay;
        delay.prepare (1, 4800, std::max (blockSize, 1024));
        const auto [wet, dry] =
            runRamp (delay, 12000, blockSize, [latency = latency] (int) { return latency; });
        for (int i = 0; i < 12000; ++i)
        {
            const auto expected = i < latency ? 0.0f : (float)(i - latency + 1);
            ASSERT_EQ (wet[(size_t)i], expected) << i;
            ASSERT_EQ (dry[(size_t)i], expected) << i;
        }
    }
}

TEST (LookaheadDelay, ALatencyChangeJumpsWithoutClearing)
{
    LookaheadDelay delay;
    delay.prepare (1, 4800, 1024);
    const auto [wet, dry] = runRamp (delay, 6000, 250, [] (int start) { return start < 3000 ? 480 : 960; });
    EXPECT_EQ (wet[2999], 3000.0f - 480.0f);
    EXPECT_EQ (wet[3000], 3001.0f - 960.0f); // the ring still holds the older samples
    EXPECT_EQ (dry[5999], 6000.0f - 960.0f);
}

TEST (LookaheadDelay, PreparingNeverShrinksAndGrowingClears)
{
    LookaheadDelay delay;
    delay.prepare (2, 4800, 1024);
    EXPECT_EQ (delay.getRingLength(), 5824);
    delay.prepare (1, 100, 64); // smaller in every dimension: untouched
    EXPECT_EQ (delay.getNumChannels(), 2);
    EXPECT_EQ (delay.getRingLength(), 5824);
    delay.prepare (1, 9600, 1024); // longer but fewer channels: only the length grows
    EXPECT_EQ (delay.getNumChannels(), 2);
    EXPECT_EQ (delay.getRingLength(), 10624);
}

TEST (Latency, PrepareToPlayReportsTheDelayOfTheFirstBlock)
{
    // A host that reads the latency right after activation must get the delay the first block
    // applies, with no message loop run in between, whether the plug-in's own bypass is on or off
    // (a bypassed block never runs the detector, yet delays by its lookahead).
    constexpr int kBlock = 4096;
    constexpr int kClick = 100; // past the input fade-in
    auto impulseComesOutAfter = [] (PluginProcessor& p, int latency)
    {
        auto input = constant (2, kBlock, 0.0f);
        input[0][kClick] = input[1][kClick] = 1.0f;
        const auto out = run (p, input, kBlock);
        auto expected = std::vector<float> (kBlock, 0.0f);
        expected[(size_t)(kClick + latency)] = 1.0f;
        EXPECT_LT (maxDifference (out[0], expected), 1e-6f);
        EXPECT_EQ (p.getCurrentLatency(), latency);
    };
    const float lookaheads[] = {0.0f, 5.0f, 10.0f, 20.0f};

    for (const auto bypass : {false, true})
        for (const auto rate : {44100.0, 48000.0, 96000.0})
            for (size_t i = 0; i < std::size (lookaheads); ++i)
            {
                const auto lookaheadMs = lookaheads[i];
                SCOPED_TRACE (testing::Message() << (bypass ? "bypassed, " : "") << rate << " Hz, "
                                                 << lookaheadMs << " ms");
                auto p = std::make_unique<PluginProcessor>();
                setLayout (*p, 2, false);
                // Through the state manager, as a host or the interface would: the state load
                // below must find the stored value to change.
                p->stateManager->set_parameter_value (pidx::TD_LOOKAHEAD, lookaheadMs);
                p->stateManager->set_parameter_value (pidx::GLOBAL_BYPASS, bypass ? 1.0f : 0.0f);
                detectNothing (*p);
                p->setRateAndBufferSizeDetails (rate, kBlock);
                p->prepareToPlay (rate, kBlock);

                const auto latency = p->getLatencySamples();
                EXPECT_EQ (latency, (int)std::lround (lookaheadMs * 0.001 * rate));
                EXPECT_EQ (p->reportedLatency.load(), latency);
                impulseComesOutAfter (*p, latency);

                // A project reopened with another lookahead, then re-activated at the same rate.
                const auto nextMs = lookaheads[(i + 1) % std::size (lookaheads)];
                PluginProcessor donor;
                donor.stateManager->set_parameter_value (pidx::TD_LOOKAHEAD, nextMs);
                donor.stateManager->set_parameter_value (pidx::GLOBAL_BYPASS, bypass ? 1.0f : 0.0f);
                donor.stateManager->set_parameter_value (pidx::TD_THRESHOLD_A, 6.0f);
                donor.stateManager->set_parameter_value (pidx::TD_THRESHOLD_B, 6.0f);
                juce::MemoryBlock state;
                donor.getStateInformation (state);
                p->setStateInformation (state.getData(), (int)state.getSize());
                p->prepareToPlay (rate, kBlock);

                const auto reloaded = p->getLatencySamples();
                EXPECT_EQ (reloaded, (int)std::lround (nextMs * 0.001 * rate));
                impulseComesOutAfter (*p, reloaded);
            }

    // A new rate is reported at once as well.
    auto p = makeProcessor (512, 44100.0);
    p->prepareToPlay (96000.0, 512);
    EXPECT_EQ (p->getLatencySamples(), 960);
}

TEST (Latency, TheReportedLatencyFollowsTheLookahead)
{
    auto p = makeProcessor (256);
    EXPECT_EQ (p->getCurrentLatency(), 480);

    struct Step
    {
        float lookaheadMs;
        int samples;
    };
    for (const auto& step :
         {Step{10.0f, 480}, Step{5.0f, 240}, Step{0.0f, 0}, Step{20.0f, 960}, Step{0.3f, 14}})
    {
        setParameter (*p, pidx::TD_LOOKAHEAD, step.lookaheadMs);
        run (*p, noise (2, 256), 256);
        EXPECT_EQ (p->reportedLatency.load(), step.samples);
        p->publishLatency(); // what the message-thread timer does
        EXPECT_EQ (p->getLatencySamples(), step.samples);
    }
}

TEST (Latency, DryAndDelayedPathsStayAlignedAcrossBypassToggles)
{
    // At 50 % mix a misaligned dry path would show up as a comb against the delayed signal.
    auto p = makeProcessor (256);
    setParameter (*p, pidx::GLOBAL_MIX, 50.0f);
    const auto input = noise (2, 256 * 40);
    Signal out ((size_t)2, std::vector<float> (input[0].size()));
    for (int block = 0; block < 40; ++block)
    {
        const auto globalBypass = block >= 10 && block < 15;
        const auto hostBypass = block >= 20 && block < 26;
        setParameter (*p, pidx::GLOBAL_BYPASS, globalBypass ? 1.0f : 0.0f);
        Signal piece (2);
        for (int c = 0; c < 2; ++c)
            piece[(size_t)c].assign (input[(size_t)c].begin() + block * 256,
                                     input[(size_t)c].begin() + (block + 1) * 256);
        const auto result = run (*p, piece, 256, 0, hostBypass);
        for (int c = 0; c < 2; ++c)
            std::copy (result[(size_t)c].begin(), result[(size_t)c].end(),
                       out[(size_t)c].begin() + block * 256);
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (maxDifference (out[(size_t)c], delayedWithFade (input[(size_t)c], 480)), 1e-6f);
}

TEST (Lifecycle, HostBypassDelaysByTheLastLatencyAtUnityAndSilencesTheExtraBuses)
{
    auto p = makeProcessor (512, 48000.0, 2, true);
    setParameter (*p, pidx::GLOBAL_INPUT_GAIN, 9.0f);

    // Before any block the latency prepareToPlay reported already holds.
    auto input = noise (2, 512);
    auto out = run (*p, input, 512, 0, true);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (out[0][(size_t)i], i < 480 ? 0.0f : input[0][(size_t)i - 480]) << i;

    run (*p, noise (2, 1024, 5), 512);
    input = noise (10, 3000, 9);
    out = run (*p, input, 1500, 0, true); // longer than twice the prepared size
    for (int i = 480; i < 3000; ++i)
        ASSERT_EQ (out[1][(size_t)i], input[1][(size_t)i - 480]) << i;
    for (int c = 2; c < 10; ++c)
        EXPECT_EQ (maxDifference (out[(size_t)c], std::vector<float> (3000, 0.0f)), 0.0f);
}

TEST (Lifecycle, ResetRestartsTheRingsAndSnapsTheOutputGain)
{
    auto p = makeProcessor (256);
    run (*p, noise (2, 2048), 256);
    EXPECT_FALSE (p->stateChanged.load());
    p->reset();
    EXPECT_TRUE (p->stateChanged.load());
    const auto input = noise (2, 1024, 4);
    const auto out = run (*p, input, 256);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (out[0][(size_t)i], 0.0f);
    EXPECT_EQ (out[0][600], input[0][120]);
}

TEST (Lifecycle, RepeatedPreparesRebuildOnlyWhatChanged)
{
    auto p = makeProcessor (512, 44100.0);
    run (*p, noise (2, 512), 512);
    EXPECT_FALSE (p->stateChanged.load());

    p->prepareToPlay (44100.0, 512); // same rate: nothing snaps
    EXPECT_FALSE (p->stateChanged.load());
    p->prepareToPlay (44100.0, 1024);
    EXPECT_FALSE (p->stateChanged.load());
    EXPECT_EQ (p->getMaxSubBlockSize(), 1024);
    p->prepareToPlay (48000.0, 1024); // new rate: everything rate-dependent is new
    EXPECT_TRUE (p->stateChanged.load());
    EXPECT_EQ (p->visualizerHistory.getCapacity(), 192000);

    // A host announcing an enormous block is served in pieces of a bounded size.
    p->prepareToPlay (48000.0, 1 << 30);
    EXPECT_EQ (p->getMaxSubBlockSize(), PluginProcessor::kMaxPreparedBlockSize);
}

TEST (Lifecycle, SameRateRepreparesWithAnotherChannelCountKeepEveryChannelProcessed)
{
    auto p = makeProcessor (256);
    sendThroughPassThroughSlot (*p, 3, 0); // the right channel must pass the effects engine
    run (*p, noise (2, 1024), 256);

    setLayout (*p, 1, false);
    p->prepareToPlay (48000.0, 256);
    const auto mono = noise (1, 2048, 8);
    auto out = run (*p, mono, 256);
    EXPECT_EQ (out[0][1500], mono[0][1500 - 480]);

    setLayout (*p, 2, false);
    p->prepareToPlay (48000.0, 256);
    const auto stereo = noise (2, 2048, 9);
    out = run (*p, stereo, 256);
    for (int i = 1000; i < 2048; ++i)
        ASSERT_EQ (out[1][(size_t)i], stereo[1][(size_t)i - 480]) << i;
}

TEST (LatencyThreads, APrepareOnAHostThreadAndTheTimerNeverLeaveAnOlderLatencyReported)
{
    // Some hosts prepare on a thread of their own while the message thread's timer publishes.
    auto p = makeProcessor (256);
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int round = 0; round < 200; ++round)
            {
                p->stateManager->param_values[pidx::TD_LOOKAHEAD]->store (round % 2 == 0 ? 5.0f : 20.0f);
                p->prepareToPlay (48000.0, 256);
            }
            done = true;
        });
    while (!done)
        p->publishLatency(); // what the timer does
    host.join();

    // The last prepare used 20 ms: that, and nothing read before it, is what the host was told.
    EXPECT_EQ (p->reportedLatency.load(), 960);
    EXPECT_EQ (p->getLatencySamples(), 960);
}

TEST (LatencyThreads, AHostThatPreparesUnderTheLockItTakesForTheLatencyNoticeIsNeverBlocked)
{
    // The host answers the latency notice under its engine lock, which another of its threads
    // holds while it prepares: the notice cannot return until that prepare has finished.
    struct EngineLockedHost : juce::AudioProcessorListener
    {
        PluginProcessor& processor;
        std::thread engine;
        std::promise<void> prepared;
        bool prepareFinishedDuringNotice = false;
        int notices = 0;

        explicit EngineLockedHost (PluginProcessor& p) : processor (p) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (!details.latencyChanged || ++notices > 1)
                return;
            engine = std::thread (
                [this]
                {
                    setParameter (processor, pidx::TD_LOOKAHEAD, 20.0f);
                    processor.prepareToPlay (48000.0, 256);
                    prepared.set_value();
                });
            // Bounded, so that a publisher that blocks the prepare fails here instead of hanging.
            prepareFinishedDuringNotice =
                prepared.get_future().wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        }
    };

    auto p = makeProcessor (256);
    ASSERT_EQ (p->getLatencySamples(), 480);
    EngineLockedHost host (*p);
    p->addListener (&host);

    setParameter (*p, pidx::TD_LOOKAHEAD, 5.0f);
    run (*p, noise (2, 256), 256); // the audio thread notes 240 samples
    p->publishLatency();           // the timer's notice of 240, during which the host prepares for 20 ms
    host.engine.join();
    p->removeListener (&host);

    EXPECT_EQ (host.notices, 2); // 240, then 960
    EXPECT_TRUE (host.prepareFinishedDuringNotice);
    EXPECT_EQ (p->reportedLatency.load(), 960);
    EXPECT_EQ (p->getLatencySamples(), 960);
}
