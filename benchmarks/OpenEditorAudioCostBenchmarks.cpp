// The audio thread's cost with the editor open and its interface running, against no editor.

#include "PipelineBench.h"
#include "support/MessagePump.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace PipelineBench;

constexpr int kBlockSize = 512;

/** The two cores the comparison runs on: the audio thread alone on `audio`, the message thread
    and every thread it starts (the visualizer's render thread inherits its core) on `interface`.
    Both −1, and nothing pinned, when the process may use fewer than two cores. */
struct Cores
{
    int audio = -1, interface = -1;

    static Cores fromAffinity()
    {
        cpu_set_t allowed;
        CPU_ZERO (&allowed);
        Cores cores;
        if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
            return cores;
        std::vector<int> list;
        for (int cpu = 0; cpu < CPU_SETSIZE && list.size() < 2; ++cpu)
            if (CPU_ISSET ((size_t)cpu, &allowed))
                list.push_back (cpu);
        if (list.size() == 2)
        {
            cores.audio = list[0];
            cores.interface = list[1];
        }
        return cores;
    }
};

void pinCallingThread (int cpu)
{
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET ((size_t)cpu, &set);
    pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
}

/** The calling thread's page faults and the times something else took its core. */
struct ThreadEvents
{
    long pageFaults = 0, preemptions = 0;

    static ThreadEvents now()
    {
        rusage usage{};
        getrusage (RUSAGE_THREAD, &usage);
        return {usage.ru_minflt + usage.ru_majflt, usage.ru_nivcsw};
    }

    void addSince (const ThreadEvents& before, const ThreadEvents& after)
    {
        pageFaults += after.pageFaults - before.pageFaults;
        preemptions += after.preemptions - before.preemptions;
    }
};

/** One side of the comparison: the CPU time of its blocks and what happened to the audio thread. */
struct Side
{
    BlockTimes times;
    ThreadEvents events;

    double nanosecondsPerSample() const { return times.nanosecondsPerSample (kBlockSize); }
};

/** Runs `processBlock` on a thread pinned to `cores.audio` at the pace of a host (one 512-sample
    block every 10.7 ms): `settle` blocks first, then `blocks` counted ones, while this thread, the
    message thread, runs its queue and, with `editor`, paints the whole window every 1/60 s. */
void playWhileTheInterfaceRuns (Processor& processor, const Signal& input, int& position,
                                juce::Component* editor, const Cores& cores, int settle, int blocks,
                                Side& side)
{
    std::atomic<bool> finished{false};
    std::thread audio (
        [&]
        {
            pinCallingThread (cores.audio);
            juce::AudioBuffer<float> buffer (2, kBlockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (kBlockSize / kSampleRate));
            auto due = std::chrono::steady_clock::now();
            ThreadEvents before;
            for (int b = 0; b < settle + blocks; ++b)
            {
                if (b == settle)
                    before = ThreadEvents::now();
                input.copyInto (buffer, position, kBlockSize);
                position = (position + kBlockSize) % input.length();
                const auto started = threadCpuNanoseconds();
                processor.get().processBlock (buffer, midi);
                if (b >= settle)
                    side.times.add (threadCpuNanoseconds() - started);
                due += period;
                std::this_thread::sleep_until (due);
            }
            side.events.addSince (before, ThreadEvents::now());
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

/** Whether a window has been opened in this process yet: the first one sets up JUCE's desktop,
    which on Linux may start a child process (see the README), so it is measured on its own. */
bool windowOpenedBefore = false;

void reportSide (benchmark::State& state, const std::string& name, const Side& side)
{
    state.counters[name + "_ns_per_sample"] = side.nanosecondsPerSample();
    state.counters[name + "_worst_block_us"] = side.times.worstMicroseconds();
    state.counters[name + "_page_faults"] = (double)side.events.pageFaults;
    state.counters[name + "_preemptions"] = (double)side.events.preemptions;
}

/** processBlock's CPU time per block with no editor and with an open, running editor, in
    alternating two-second stretches (so a change in the machine's load hits both alike; the order
    flips every round), 48 kHz stereo, blocks of 512, on the drums over a pad. The audio thread
    has a core of its own and the interface another (the first two cores the process may use), so
    the figure is about what the interface takes from the audio path, not about sharing a core.
    Each stretch starts with a quarter second that is not counted, so that opening or closing the
    editor is not. `patch` 0 is the default patch, 1 the heaviest.

    The first window of the process is measured apart, over the four seconds the visualizer
    history takes to go round once, as `first_window_*` (only in the case that opens it). */
void audioCostWithEditorOpen (benchmark::State& state)
{
    constexpr int rounds = 6;
    const auto blocksPerStretch = (int)(2.0 * kSampleRate / kBlockSize);
    const auto settleBlocks = blocksPerStretch / 8;
    const auto input = Signal::drumsOverPad (kSampleRate);
    const auto cores = Cores::fromAffinity();

    cpu_set_t previous;
    CPU_ZERO (&previous);
    pthread_getaffinity_np (pthread_self(), sizeof (previous), &previous);
    pinCallingThread (cores.interface);

    Processor processor (kSampleRate, kBlockSize);
    if (state.range (0) == 1)
        setHeaviestPatch (processor);

    Side closed, open, warmUp, firstWindow;
    std::vector<double> ratios;
    int position = 0;
    const auto openAndPlay = [&] (int blocks, Side& side)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.get().createEditorIfNeeded());
        windowOpenedBefore = true;
        playWhileTheInterfaceRuns (processor, input, position, editor.get(), cores, settleBlocks, blocks,
                                   side);
    };

    for (auto _ : state)
    {
        playWhileTheInterfaceRuns (processor, input, position, nullptr, cores, 0, blocksPerStretch / 4,
                                   warmUp);
        if (!windowOpenedBefore)
            openAndPlay (2 * blocksPerStretch, firstWindow);

        for (int round = 0; round < rounds; ++round)
        {
            Side closedRound, openRound;
            const auto playClosed = [&]
            {
                playWhileTheInterfaceRuns (processor, input, position, nullptr, cores, settleBlocks,
                                           blocksPerStretch, closedRound);
            };
            if (round % 2 == 0)
                playClosed();
            openAndPlay (blocksPerStretch, openRound);
            if (round % 2 != 0)
                playClosed();

            closed.times.merge (closedRound.times);
            closed.events.addSince ({}, closedRound.events);
            open.times.merge (openRound.times);
            open.events.addSince ({}, openRound.events);
            ratios.push_back (openRound.nanosecondsPerSample() / closedRound.nanosecondsPerSample());
        }
    }
    pthread_setaffinity_np (pthread_self(), sizeof (previous), &previous);

    std::sort (ratios.begin(), ratios.end());
    reportSide (state, "closed", closed);
    reportSide (state, "open", open);
    state.counters["open_over_closed"] = open.nanosecondsPerSample() / closed.nanosecondsPerSample();
    state.counters["round_ratio_median"] = (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2.0;
    state.counters["round_ratio_max"] = ratios.back();
    if (firstWindow.times.worstMicroseconds() > 0.0)
    {
        reportSide (state, "first_window", firstWindow);
        state.counters["first_window_over_closed"] =
            firstWindow.nanosecondsPerSample() / closed.nanosecondsPerSample();
    }
}
BENCHMARK (audioCostWithEditorOpen)
    ->ArgName ("patch")
    ->Arg (0)
    ->Arg (1)
    ->Iterations (1)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);
} // namespace
