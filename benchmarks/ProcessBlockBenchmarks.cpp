#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
constexpr double kSampleRate = 48000.0;

/** The whole processBlock with default parameters, stereo at 48 kHz. Reports the time per sample
    and the real-time factor (audio seconds processed per second of CPU time). */
void processBlockDefaults (benchmark::State& state)
{
    const auto blockSize = (int)state.range (0);
    const auto presetsRoot = juce::File::createTempFile ("vortell-bench-presets");
    StateManager::setPresetsRootOverride (presetsRoot);

    PluginProcessor processor;
    processor.setRateAndBufferSizeDetails (kSampleRate, blockSize);
    processor.prepareToPlay (kSampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    const auto input = buffer;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = (double)state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t)samples);
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] =
        benchmark::Counter (samples / kSampleRate, benchmark::Counter::kIsRate);

    presetsRoot.deleteRecursively();
}
} // namespace

BENCHMARK (processBlockDefaults)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);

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
