#include "HostFixture.h"
#include "benchmarks/ResidentMemory.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kCycles = 25;
constexpr int kBlockSize = 512;

/** Runs blocks on a thread of its own, as a host's audio thread does, and counts its allocations. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToRun) : instance (instanceToRun)
    {
        thread = std::thread ([this] { run(); });
    }

    /** Stops the thread; returns the allocations it made after its first ten blocks. */
    size_t stop()
    {
        running = false;
        thread.join();
        return allocations;
    }

    int blocksRun() const { return blocks.load(); }

private:
    void run()
    {
        const int channels =
            std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, kBlockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        std::unique_ptr<AllocationCounter> counter;
        float phase = 0.0f;
        while (running)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    buffer.setSample (c, i, 0.3f * std::sin (phase + 0.05f * (float)i));
            phase += 0.05f * kBlockSize;
            instance.processBlock (buffer, midi);
            // Counting starts once the wrapper's first blocks have settled.
            if (++blocks == 10)
                counter = std::make_unique<AllocationCounter>();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        allocations = counter != nullptr ? counter->count() : 0;
    }

    juce::AudioPluginInstance& instance;
    std::thread thread;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    size_t allocations = 0;
};

/** Runs every message already queued (bounded: timers keep posting new ones). */
void drainMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

int threadCount()
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
    {
        juce::ignoreUnused (entry);
        ++count;
    }
    return count;
}

/** Opens the instance's editor on the desktop, lets it paint for a moment and closes it, many
    times over, while audio runs. Returns the allocations of the audio thread meanwhile. */
size_t openAndCloseWhileAudioRuns (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (48000.0, kBlockSize);
    AudioThread audio (instance);

    int threadsAfterFirstOpen = 0;
    double memoryAfterFirstClose = 0.0, memoryAfterLastClose = 0.0;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        EXPECT_NE (editor, nullptr) << cycle;
        if (editor == nullptr)
            break;
        EXPECT_GT (editor->getWidth(), 0);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar |
                              juce::ComponentPeer::windowHasCloseButton);
        editor->setVisible (true);
        pumpMessages (cycle % 5 == 0 ? 400 : 120);
        // JUCE 7.0.5's host-side X11 embedding posts calls that capture the embedding component on
        // a resize event; they must run before it is deleted, or they run on a deleted object.
        drainMessages();
        editor.reset();
        pumpMessages (30);

        if (cycle == 0)
        {
            threadsAfterFirstOpen = threadCount();
            memoryAfterFirstClose = residentMegabytes();
        }
        memoryAfterLastClose = residentMegabytes();
    }

    EXPECT_GT (audio.blocksRun(), 50);
    const auto allocations = audio.stop();
    instance.releaseResources();

    // Nothing left behind: no new threads after the first window, no growth of memory per window.
    // Measured after the last of 25 closes against after the first: LV2 +0.0 to +0.1 MB; VST3 +1.7 to
    // +4.5 MB, a step of about 3 MB within the first few cycles, seen only through the VST3 wrapper,
    // then flat (+0.4 MB over 70 more cycles). 8 MB leaves room for slower machines.
    EXPECT_LE (threadCount(), threadsAfterFirstOpen);
    std::printf ("Resident memory after the first close %.1f MB, after the last (%d) %.1f MB\n",
                 memoryAfterFirstClose, kCycles, memoryAfterLastClose);
    EXPECT_LE (memoryAfterLastClose - memoryAfterFirstClose, 8.0);
    return allocations;
}

bool haveDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}
} // namespace

TEST (HostedEditor, Vst3EditorOpensPaintsAndClosesManyTimesWithAudioRunning)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (xvfb-run)";

    auto instance = loadBuiltVst3 (48000.0, kBlockSize);
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->hasEditor());
    const auto allocations = openAndCloseWhileAudioRuns (*instance);
    // JUCE 7.0.5's VST3 wrapper itself allocates once per block; the LV2 test below proves zero.
    juce::ignoreUnused (allocations);
}

TEST (HostedEditor, Lv2EditorOpensPaintsAndClosesManyTimesWithoutAudioThreadAllocations)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (xvfb-run)";

    auto instance = loadBuiltLv2 (48000.0, kBlockSize);
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (openAndCloseWhileAudioRuns (*instance), 0u);
}
