/*
 * Times the FX slot engine with a single effect in slot A, and the plug-in's whole processBlock on
 * a patch with a sidechain master lane, both at 48 kHz in blocks of 512 and reported as
 * nanoseconds per sample. effectAloneInSlotA starts from a snapshot without sends, puts the effect
 * in slot A and routes lane 1 to it, then feeds the engine a sine pair on its first input and
 * silence on the other two. masterLanePath prepares a real processor first and only then stores
 * its parameters straight into the state manager. Its preset root is redirected to a temporary
 * path that is deleted after the run.
 */
#include "fx/FxSlotEngine.h"
#include "params/ParameterTable.h"
#include "plugin/PluginProcessor.h"
#include "support/Snapshots.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr float kRate = 48000.0f;

struct StereoBuffer
{
    // With the default amplitude of 0 the buffer is silent, which is how b, c and out are made.
    explicit StereoBuffer (float amplitude = 0.0f) : left ((size_t)kBlock), right ((size_t)kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            // At 48 kHz, 0.05 rad per sample is about 382 Hz, and the right channel's 0.031 is
            // about 237 Hz.
            left[(size_t)i] = amplitude * std::sin (0.05f * (float)i);
            right[(size_t)i] = amplitude * std::cos (0.031f * (float)i);
        }
        channels[0] = left.data();
        channels[1] = right.data();
    }

    std::vector<float> left, right;
    float* channels[2]{};
};

void reportPerSample (benchmark::State& state)
{
    const auto samples = (double)state.iterations() * kBlock;
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<float> snapshotWithSlotA (EffectType type)
{
    auto s = snapshotWithoutSends();
    s[(size_t)pidx::slot (0, pidx::FX_EFFECT)] = (float)type;
    // Lane 1 sends fully to slot A, so the engine's first input reaches the effect.
    s[(size_t)pidx::laneSend (1, 0)] = 1.0f;
    return s;
}

void effectAloneInSlotA (benchmark::State& state, EffectType type)
{
    const auto snapshot = snapshotWithSlotA (type);
    FxSlotEngine engine;
    engine.prepare (kBlock, 2, kRate);
    StereoBuffer a (0.5f), b, c, out;
    for (auto _ : state)
    {
        // Only the first input carries signal, and b and c stay silent.
        engine.process (a.channels, b.channels, c.channels, out.channels, kBlock, 120.0, snapshot.data(),
                        nullptr, 1);
        benchmark::DoNotOptimize (out.left.data());
    }
    reportPerSample (state);
}

/** The whole processBlock on the master-lane path: lane 3 (where a steady input goes after the
    detector has split it) is the master and sends to an overdrive, lane 1 sends to a waveshaper through the
    main engine, and the key sits well above the −24 dB threshold. */
void masterLanePath (benchmark::State& state)
{
    // The processor is pointed at a temporary presets root, which is removed after the run.
    const auto presetsRoot = juce::File::createTempFile ("vortell-bench-presets");
    StateManager::setPresetsRootOverride (presetsRoot);

    PluginProcessor processor;
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);
    // Writes straight into the state manager's stored values after prepareToPlay; no host
    // automation is involved.
    const auto set = [&processor] (ParameterIndex index, float value)
    { processor.stateManager->param_values[index]->store (value); };
    // Lane 3 becomes the sidechain master, and slot A gets its send and an overdrive.
    set (pidx::GLOBAL_SC_MASTER, 3.0f);
    set (pidx::laneSend (3, 0), 1.0f);
    set (pidx::slot (0, pidx::FX_EFFECT), (float)EffectType::overdrive);
    set (pidx::laneSend (1, 1), 1.0f);
    set (pidx::slot (1, pidx::FX_EFFECT), (float)EffectType::waveshaper);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    StereoBuffer input (0.5f);
    for (auto _ : state)
    {
        // Refilled every block, since processBlock works on the buffer in place.
        buffer.copyFrom (0, 0, input.left.data(), kBlock);
        buffer.copyFrom (1, 0, input.right.data(), kBlock);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state);
    presetsRoot.deleteRecursively();
}
} // namespace

BENCHMARK_CAPTURE (effectAloneInSlotA, bitcrush, EffectType::bitcrush);
BENCHMARK_CAPTURE (effectAloneInSlotA, overdrive, EffectType::overdrive);
BENCHMARK_CAPTURE (effectAloneInSlotA, waveshaper, EffectType::waveshaper);
BENCHMARK (masterLanePath)->Unit (benchmark::kMicrosecond);
