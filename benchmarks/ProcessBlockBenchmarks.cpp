#include "PipelineBench.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
using namespace PipelineBench;

/** Runs `processBlock` over the looped input for as long as the library asks and reports the
    per-block cost counters. */
void runPipeline (benchmark::State& state, Processor& processor, const Signal& input, int blockSize)
{
    juce::MidiBuffer midi;
    timeBlocks (state, input, blockSize,
                [&] (juce::AudioBuffer<float>& buffer) { processor.get().processBlock (buffer, midi); });
}

/** The whole processBlock with default parameters (Percussive, 10 ms lookahead, no sends), stereo
    at 48 kHz, on drum hits over a pad. */
void processBlockDefaults (benchmark::State& state)
{
    const auto blockSize = (int)state.range (0);
    Processor processor (kSampleRate, blockSize);
    runPipeline (state, processor, Signal::drumsOverPad (kSampleRate), blockSize);
}

/** The whole processBlock with every expensive stage on at its most expensive setting. */
void processBlockHeaviest (benchmark::State& state)
{
    const auto blockSize = (int)state.range (0);
    Processor processor (kSampleRate, blockSize);
    setHeaviestPatch (processor);
    runPipeline (state, processor, Signal::drumsOverPad (kSampleRate), blockSize);
}

/** A minute of silence after a second of drums, so that every tail and filter state decays
    towards zero: the cost of the last five seconds must not exceed that of the first five (a
    denormal slowdown would show as a rising ratio). `patch` 0 is the default patch, 1 the
    heaviest. One iteration is the whole minute. */
void silenceForOneMinute (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const auto heaviest = state.range (0) == 1;
    const auto drums = Signal::drumsOverPad (kSampleRate);
    const auto blocksPerSecond = (int)kSampleRate / blockSize;
    const auto minuteBlocks = 60 * blocksPerSecond, edgeBlocks = 5 * blocksPerSecond;

    double first = 0.0, last = 0.0;
    BlockTimes times;
    for (auto _ : state)
    {
        state.PauseTiming();
        Processor processor (kSampleRate, blockSize);
        if (heaviest)
            setHeaviestPatch (processor);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start + blockSize <= drums.length(); start += blockSize)
        {
            drums.copyInto (buffer, start, blockSize);
            processor.get().processBlock (buffer, midi);
        }
        state.ResumeTiming();

        for (int block = 0; block < minuteBlocks; ++block)
        {
            buffer.clear();
            const auto started = threadCpuNanoseconds();
            processor.get().processBlock (buffer, midi);
            const auto elapsed = threadCpuNanoseconds() - started;
            times.add (elapsed);
            if (block < edgeBlocks)
                first += (double)elapsed;
            else if (block >= minuteBlocks - edgeBlocks)
                last += (double)elapsed;
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
    times.report (state, blockSize, kSampleRate);
    state.counters["last_over_first"] = first > 0.0 ? last / first : 0.0;
}
} // namespace

BENCHMARK (processBlockDefaults)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockHeaviest)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (silenceForOneMinute)
    ->ArgName ("patch")
    ->Arg (0)
    ->Arg (1)
    ->Iterations (2)
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
