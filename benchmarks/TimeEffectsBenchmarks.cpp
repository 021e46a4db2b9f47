#include "fx/FxSlotEngine.h"
#include "params/ParameterTable.h"
#include "support/Snapshots.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kTimeBlock = 512;

/** Lane 1 sends to slot A alone, which runs `type` at its default settings and dry/wet 50. */
std::vector<float> timeEffectSnapshot (EffectType type)
{
    auto s = snapshotWithoutSends();
    s[(size_t)pidx::slot (0, pidx::FX_EFFECT)] = (float)type;
    s[(size_t)pidx::slot (0, pidx::FX_DRYWET)] = 50.0f;
    s[(size_t)pidx::laneSend (1, 0)] = 1.0f;
    return s;
}

/** One time-based effect alone in slot A; range(0) is the sample rate in Hz. */
void timeEffectAloneInSlotA (benchmark::State& state, EffectType type)
{
    const auto sampleRate = (float)state.range (0);
    const auto snapshot = timeEffectSnapshot (type);
    FxSlotEngine engine;
    engine.prepare (kTimeBlock, 2, sampleRate);

    std::vector<float> left ((size_t)kTimeBlock), right ((size_t)kTimeBlock), silent ((size_t)kTimeBlock),
        outLeft ((size_t)kTimeBlock), outRight ((size_t)kTimeBlock);
    for (int i = 0; i < kTimeBlock; ++i)
    {
        left[(size_t)i] = 0.5f * std::sin (0.05f * (float)i);
        right[(size_t)i] = 0.5f * std::cos (0.031f * (float)i);
    }
    float* a[2] = {left.data(), right.data()};
    float* none[2] = {silent.data(), silent.data()};
    float* out[2] = {outLeft.data(), outRight.data()};

    // The processor runs the engine with denormals flushed to zero; so does this measurement.
    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        engine.process (a, none, none, out, kTimeBlock, 120.0, snapshot.data(), nullptr, 1);
        benchmark::DoNotOptimize (outLeft.data());
    }
    state.counters["time/sample"] = benchmark::Counter (
        (double)state.iterations() * kTimeBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (timeEffectAloneInSlotA, delay, EffectType::delay)->Arg (48000)->Arg (192000);
BENCHMARK_CAPTURE (timeEffectAloneInSlotA, flanger, EffectType::flanger)->Arg (48000)->Arg (192000);
BENCHMARK_CAPTURE (timeEffectAloneInSlotA, grain, EffectType::grain)->Arg (48000)->Arg (192000);
