#include "PipelineFixture.h"

#include <chrono>
#include <thread>

using namespace pipeline_test;

namespace
{
/** Pushes entries numbered from `first`, with hard = odd numbers and soft = multiples of 4. */
int pushNumbered (VisualizerFifo& fifo, int first, int count)
{
    std::vector<float> samples ((size_t)count);
    std::vector<uint8_t> hard ((size_t)count), soft ((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        samples[(size_t)i] = (float)(first + i);
        hard[(size_t)i] = (uint8_t)((first + i) % 2);
        soft[(size_t)i] = (uint8_t)((first + i) % 4 == 0);
    }
    return fifo.push (samples.data(), hard.data(), soft.data(), count);
}

void expectNumbered (const std::vector<float>& samples, const std::vector<bool>& hard,
                     const std::vector<bool>& soft, int first)
{
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto number = first + (int)i;
        ASSERT_EQ (samples[i], (float)number);
        ASSERT_EQ (hard[i], number % 2 == 1);
        ASSERT_EQ (soft[i], number % 4 == 0);
    }
}
} // namespace

TEST (VisualizerFifoThreads, KeepsOrderDropsTheTailWhenFullAndWrapsAround)
{
    auto fifo = std::make_unique<VisualizerFifo>();
    std::vector<float> samples;
    std::vector<bool> hard, soft;

    fifo->pop (samples, hard, soft);
    EXPECT_TRUE (samples.empty() && hard.empty() && soft.empty());

    // 70000 entries with no consumer: the 65535 oldest stay, the newest are dropped.
    EXPECT_EQ (pushNumbered (*fifo, 0, 70000), 65535);
    EXPECT_EQ (pushNumbered (*fifo, 70000, 10), 0);
    fifo->pop (samples, hard, soft);
    ASSERT_EQ (samples.size(), 65535u);
    expectNumbered (samples, hard, soft, 0);

    // The indices now stand at 65535: a push of 100 wraps, a pop returns them in order.
    EXPECT_EQ (pushNumbered (*fifo, 500, 100), 100);
    fifo->pop (samples, hard, soft);
    ASSERT_EQ (samples.size(), 100u);
    expectNumbered (samples, hard, soft, 500);
}

TEST (VisualizerHistoryThreads, CapacityIsFourSecondsWithinItsBounds)
{
    const std::pair<double, int> cases[] = {{1000.0, 4096},     {44100.0, 176400},  {48000.0, 192000},
                                            {192000.0, 768000}, {200000.0, 768000}, {1.0e300, 768000}};
    for (const auto& [rate, capacity] : cases)
        EXPECT_EQ (VisualizerHistory::capacityForSampleRate (rate), capacity) << rate;
}

TEST (VisualizerHistoryThreads, KeepsTheNewestEntriesAndTheirPositions)
{
    auto history = std::make_unique<VisualizerHistory>();
    history->setCapacity (4096);
    std::vector<float> ramp (5000);
    std::vector<uint8_t> hard (5000), soft (5000);
    for (int i = 0; i < 5000; ++i)
    {
        ramp[(size_t)i] = (float)i;
        hard[(size_t)i] = (uint8_t)(i == 4990);
    }

    for (int start = 0; start < 3000; start += 1000)
        history->write (ramp.data() + start, hard.data() + start, soft.data() + start, 1000);
    EXPECT_EQ (history->getValidCount(), 3000);
    EXPECT_EQ (history->getWritePosition(), 3000);

    // A block longer than the ring keeps its newest entries.
    history->write (ramp.data(), hard.data(), soft.data(), 5000);
    EXPECT_EQ (history->getValidCount(), 4096);
    TransientSampleBuffers latest;
    ASSERT_TRUE (history->readLatest (latest, 10000));
    ASSERT_EQ (latest.samples.size(), 4096u);
    EXPECT_EQ (latest.samples.front(), 5000.0f - 4096.0f);
    EXPECT_EQ (latest.samples.back(), 4999.0f);
    EXPECT_EQ (latest.hardFlags[4096 - 10], 1);

    ASSERT_TRUE (history->readLatest (latest, 3));
    EXPECT_EQ (latest.samples, (std::vector<float>{4997.0f, 4998.0f, 4999.0f}));

    // Unchanged capacity keeps the contents; a new one empties the ring.
    history->setCapacity (4096);
    EXPECT_EQ (history->getValidCount(), 4096);
    history->setCapacity (8192);
    EXPECT_EQ (history->getValidCount(), 0);
    EXPECT_FALSE (history->readLatest (latest, 10));
}

TEST (VisualizerHistoryThreads, AReaderNeverTakesAHalfWrittenRing)
{
    auto history = std::make_unique<VisualizerHistory>();
    history->setCapacity (4096);
    std::vector<float> ones (100, 1.0f);
    std::vector<uint8_t> flags (100, 0);
    history->write (ones.data(), flags.data(), flags.data(), 100);

    // A writer stuck between its two increments: every attempt sees an odd sequence.
    history->beginChange();
    TransientSampleBuffers latest;
    EXPECT_FALSE (history->readLatest (latest, 100));
    history->endChange();
    EXPECT_TRUE (history->readLatest (latest, 100));
}

TEST (VisualizerHistoryThreads, RebuildsAndReadsOnOtherThreadsDoNotRace)
{
    // Prepare (a rebuild) and blocks (writes) alternate on one thread, as a host runs them; the
    // editor reads on another. Without exclusion the reader copies arrays being freed.
    auto history = std::make_unique<VisualizerHistory>();
    std::vector<float> ones (512, 1.0f);
    std::vector<uint8_t> flags (512, 0);
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                history->setCapacity (i % 2 == 0 ? 4096 : 300000);
                history->write (ones.data(), flags.data(), flags.data(), 512);
            }
            done = true;
        });
    TransientSampleBuffers latest;
    while (!done)
    {
        history->readLatest (latest, 100000);
        for (const auto x : latest.samples)
            ASSERT_TRUE (x == 0.0f || x == 1.0f);
        // An editor reads once per frame; a reader spinning on the lock would starve the rebuilds.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    host.join();
    history->write (ones.data(), flags.data(), flags.data(), 512);
    EXPECT_TRUE (history->readLatest (latest, 512));
}

TEST (VisualizerFeedThreads, EntriesAreTheDelayedMonoMixInOrder)
{
    struct Case
    {
        int channels;
        float left, right, expected;
    };
    for (const auto& c :
         {Case{2, 1.0f, -1.0f, 0.0f}, Case{2, 0.5f, 0.25f, 0.375f}, Case{1, 0.7f, 0.0f, 0.7f}})
    {
        SCOPED_TRACE (c.channels);
        auto p = makeProcessor (256, 48000.0, c.channels, false);
        detectNothing (*p);
        std::vector<float> samples;
        std::vector<bool> hard, soft;
        p->popVisualizerSamples (samples, hard, soft);

        Signal input = constant (c.channels, 2000, c.left);
        if (c.channels == 2)
            std::fill (input[1].begin(), input[1].end(), c.right);
        run (*p, input, 700);

        p->popVisualizerSamples (samples, hard, soft);
        ASSERT_EQ (samples.size(), 2000u);
        for (int i = 0; i < 2000; ++i)
        {
            // The lookahead delay comes first: 480 samples of silence, then the faded-in input.
            const auto expected = i < 480 ? 0.0f : c.expected * fadeIn (i - 480);
            ASSERT_NEAR (samples[(size_t)i], expected, 1e-7f) << i;
            ASSERT_FALSE (hard[(size_t)i] || soft[(size_t)i]); // nothing reaches the thresholds
        }
        EXPECT_EQ (p->visualizerHistory.getValidCount(), 2000);
        EXPECT_EQ (p->visualizerHistory.getWritePosition(), 2000);
    }
}

TEST (VisualizerFeedThreads, NothingIsWrittenWhileBypassed)
{
    auto p = makeProcessor (256);
    setParameter (*p, pidx::GLOBAL_BYPASS, 1.0f);
    run (*p, noise (2, 1000), 256);
    run (*p, noise (2, 1000), 256, 0, true);
    std::vector<float> samples;
    std::vector<bool> hard, soft;
    p->popVisualizerSamples (samples, hard, soft);
    EXPECT_TRUE (samples.empty());
    EXPECT_EQ (p->visualizerHistory.getValidCount(), 0);
}

TEST (VisualizerFeedThreads, AClicksHardFlagArrivesAtTheIndexOfItsDelayedAudio)
{
    // A quiet bed, then one loud click: with the 10 ms lookahead the click leaves the delay 480
    // samples later, and its hard flag must sit on that same visualizer entry.
    for (const float lookaheadMs : {10.0f, 0.0f})
    {
        SCOPED_TRACE (lookaheadMs);
        auto p = makeProcessor (256);
        setParameter (*p, pidx::TD_LOOKAHEAD, lookaheadMs);
        Signal input = noise (2, 24000, 7);
        for (auto& channel : input)
            for (auto& s : channel)
                s *= 0.003f; // about -50 dB
        const int clickAt = 20000;
        for (auto& channel : input)
            channel[(size_t)clickAt] = 0.9f;
        run (*p, input, 256);

        std::vector<float> samples;
        std::vector<bool> hard, soft;
        p->popVisualizerSamples (samples, hard, soft);
        ASSERT_EQ (samples.size(), input[0].size());

        const auto delay = (size_t)std::lround (lookaheadMs * 48.0f);
        const auto clickEntry = (size_t)clickAt + delay;
        EXPECT_NEAR (samples[clickEntry], 0.9f, 1e-6f);
        EXPECT_TRUE (hard[clickEntry]);
    }
}
