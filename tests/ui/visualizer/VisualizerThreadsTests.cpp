#include "VisualizerTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
/** Plays audio into the queue and the history from a thread of its own, as a host would: blocks
    of 512 samples with transients now and then, never waiting for anyone. */
struct AudioThread
{
    VisualizerSource& source;
    std::atomic<bool> running{true};
    std::thread thread{[this] { run(); }};

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        std::vector<float> block (512);
        std::vector<uint8_t> hard (512), soft (512);
        juce::Random random (3);
        while (running)
        {
            for (size_t i = 0; i < block.size(); ++i)
            {
                block[i] = random.nextFloat() * 2.0f - 1.0f;
                hard[i] = random.nextInt (400) == 0;
                soft[i] = random.nextInt (200) == 0;
            }
            source.fifo.push (block.data(), hard.data(), soft.data(), 512);
            source.history.write (block.data(), hard.data(), soft.data(), 512);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }
};
} // namespace

TEST (VisualizerThreads, ShutdownAbandonsTheFrameInProgress)
{
    VisualizerSource source{48000.0};
    auto v = std::make_unique<TransientVisualizer> (&source.sm, source.view());
    v->setSize (541, 293); // asks for a full redraw: a frame of 181 columns

    // The render thread's first column waits for the exit request; a shutdown that waited for the
    // frame to finish would never send it, so the wait gives up after a limit far beyond any
    // machine's delay and the test fails instead of hanging.
    std::promise<void> held;
    std::atomic<bool> holding{false}, gaveUp{false};
    std::atomic<int> columnsAfterExit{0};
    v->setColumnHookForTest (
        [&]
        {
            if (juce::Thread::currentThreadShouldExit())
            {
                ++columnsAfterExit;
                return;
            }
            if (holding.exchange (true))
                return;
            held.set_value();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (60);
            while (!juce::Thread::currentThreadShouldExit())
            {
                if (std::chrono::steady_clock::now() > limit)
                {
                    gaveUp = true;
                    return;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    v->pumpFrame();
    ASSERT_EQ (held.get_future().wait_for (std::chrono::seconds (60)), std::future_status::ready);

    v->shutdown();
    EXPECT_FALSE (gaveUp);
    EXPECT_EQ (columnsAfterExit, 0);
    EXPECT_FALSE (v->isRenderThreadRunning());

    // Nothing runs after the shutdown: a pump takes no samples.
    const auto before = v->copyHistorySamples().size();
    source.feed (ramp (4096));
    v->pumpFrame();
    EXPECT_EQ (v->copyHistorySamples().size(), before);
}

TEST (VisualizerThreads, HundredOpenCloseCyclesWithAudioRunning)
{
    VisualizerSource source{48000.0};
    AudioThread audio{source};
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        auto v = std::make_unique<TransientVisualizer> (&source.sm, source.view());
        v->setSize (541, 293);
        for (int frame = 0; frame < 3; ++frame)
        {
            v->pumpFrame();
            v->repaint();
            auto picture = v->createComponentSnapshot (v->getLocalBounds());
            juce::ignoreUnused (picture);
            if (cycle % 10 == 0)
                source.sm.set_parameter_value (pidx::TD_ADAPTIVE_ZOOM, (float)(cycle % 20 == 0));
            pumpMessages (1);
        }
        if (cycle % 2 == 0)
            v->shutdown(); // the editor's path; the destructor alone must also be enough
        v.reset();
    }
    SUCCEED();
}

TEST (VisualizerThreads, ResizingWhileTheRenderThreadDrawsAlwaysEndsInAPictureOfTheNewSize)
{
    VisualizerSource source{96000.0};
    AudioThread audio{source};
    auto v = std::make_unique<TransientVisualizer> (&source.sm, source.view());
    for (int i = 0; i < 60; ++i)
    {
        v->setSize (300 + (i % 7) * 37, 150 + (i % 5) * 23);
        v->pumpFrame();
        pumpMessages (1);
    }
    v->setSize (400, 200);
    for (int i = 0; i < 20; ++i)
    {
        v->pumpFrame();
        pumpMessages (5);
    }
    v->shutdown();
    EXPECT_EQ (v->copyFrontImage().getWidth(), 400);
    EXPECT_EQ (v->copyCurrentImage().getHeight(), 200);
}
