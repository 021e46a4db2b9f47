// The audio thread's cost with the editor open and its interface running, against no editor.

#include "PipelineBench.h"
#include "support/MessagePump.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
using namespace PipelineBench;

constexpr int kBlockSize = 512;

/** Runs `processBlock` on a thread of its own at the pace of a host (one 512-sample block every
    10.7 ms) for `blocks` blocks, adding each call's CPU time to `times`, while this thread, the
    message thread, runs its queue: with `editor`, the window's timers and the visualizer's pump,
    and a paint of the whole window every 1/60 s. */
void playWhileTheInterfaceRuns (Processor& processor, const Signal& input, int& position,
                                juce::Component* editor, int blocks, BlockTimes& times)
{
    std::atomic<bool> finished{false};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, kBlockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (kBlockSize / kSampleRate));
            auto due = std::chrono::steady_clock::now();
            for (int b = 0; b < blocks; ++b)
            {
                input.copyInto (buffer, position, kBlockSize);
                position = (position + kBlockSize) % input.length();
                const auto started = threadCpuNanoseconds();
                processor.get().processBlock (buffer, midi);
                times.add (threadCpuNanoseconds() - started);
                due += period;
                std::this_thread::sleep_until (due);
            }
            finished = true;
        });

    juce::Image frame (juce::Image::ARGB, 1000, 750, true);
    auto nextPaint = juce::Time::getMillisecondCounterHiRes();
    while (!finished)
    {
        if (editor != nullptr && juce::Time::getMillisecondCounterHiRes() >= nextPaint)
        {
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
            nextPaint += 1000.0 / 60.0;
        }
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    audio.join();
}

/** processBlock's CPU time per block with no editor and with an open, running editor, in
    alternating two-second stretches (so a change in the machine's load hits both alike), 48 kHz
    stereo, blocks of 512, on the drums over a pad. `patch` 0 is the default patch, 1 the heaviest.
    `open_over_closed` is the ratio of the two ns_per_sample figures. */
void audioCostWithEditorOpen (benchmark::State& state)
{
    constexpr int rounds = 5;
    const auto blocksPerStretch = (int)(2.0 * kSampleRate / kBlockSize);
    const auto input = Signal::drumsOverPad (kSampleRate);
    Processor processor (kSampleRate, kBlockSize);
    if (state.range (0) == 1)
        setHeaviestPatch (processor);

    BlockTimes closed, open, warmUp;
    int position = 0;
    for (auto _ : state)
    {
        playWhileTheInterfaceRuns (processor, input, position, nullptr, blocksPerStretch / 4, warmUp);
        for (int round = 0; round < rounds; ++round)
        {
            playWhileTheInterfaceRuns (processor, input, position, nullptr, blocksPerStretch, closed);
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.get().createEditorIfNeeded());
            playWhileTheInterfaceRuns (processor, input, position, editor.get(), blocksPerStretch, open);
            editor.reset();
        }
    }

    const auto closedNs = closed.nanosecondsPerSample (kBlockSize);
    const auto openNs = open.nanosecondsPerSample (kBlockSize);
    state.counters["closed_ns_per_sample"] = closedNs;
    state.counters["open_ns_per_sample"] = openNs;
    state.counters["open_over_closed"] = closedNs > 0.0 ? openNs / closedNs : 0.0;
    state.counters["closed_worst_block_us"] = closed.worstMicroseconds();
    state.counters["open_worst_block_us"] = open.worstMicroseconds();
}
BENCHMARK (audioCostWithEditorOpen)
    ->ArgName ("patch")
    ->Arg (0)
    ->Arg (1)
    ->Iterations (1)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);
} // namespace
