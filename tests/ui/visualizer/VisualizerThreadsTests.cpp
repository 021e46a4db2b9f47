#include "VisualizerTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST (VisualizerThreads, ShutdownReturnsPromptlyWhileTheRenderThreadIsBusy)
{
    VisualizerSource source{192000.0};
    AudioThread audio{source};
    auto v = std::make_unique<TransientVisualizer> (&source.sm, source.view());
    v->setSize (3000, 2000); // a large picture keeps full redraws busy
    for (int i = 0; i < 30; ++i)
    {
        v->resized();
        v->pumpFrame();
        pumpMessages (2);
    }
    ASSERT_TRUE (v->isRenderThreadRunning());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    v->shutdown();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (elapsed, 600.0);
    EXPECT_FALSE (v->isRenderThreadRunning());

    // Nothing runs after the shutdown: a pump changes nothing.
    const auto before = v->copyHistorySamples().size();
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
