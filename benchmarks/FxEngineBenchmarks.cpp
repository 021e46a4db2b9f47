#include "dsp/SidechainCompressor.h"
#include "fx/FxSlotEngine.h"
#include "params/ParameterTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr float kRate = 48000.0f;

struct StereoBuffer
{
    explicit StereoBuffer (float amplitude = 0.0f) : left ((size_t)kBlock), right ((size_t)kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            left[(size_t)i] = amplitude * std::sin (0.05f * (float)i);
            right[(size_t)i] = amplitude * std::cos (0.031f * (float)i);
        }
        channels[0] = left.data();
        channels[1] = right.data();
    }

    std::vector<float> left, right;
    float* channels[2]{};
};

std::vector<float> snapshotWithSlotA (EffectType type)
{
    std::vector<float> s (param_defaults.begin(), param_defaults.end());
    for (int lane = 1; lane <= 3; ++lane)
        for (int slot = 0; slot < 3; ++slot)
            s[(size_t)pidx::laneSend (lane, slot)] = 0.0f;
    s[pidx::FX_FLOW_FLOW_AB] = 0.0f;
    s[pidx::FX_FLOW_FLOW_BC] = 0.0f;
    s[(size_t)pidx::slot (0, pidx::FX_EFFECT)] = (float)type;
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
        engine.process (a.channels, b.channels, c.channels, out.channels, kBlock, 120.0, snapshot.data(),
                        nullptr, 1);
        benchmark::DoNotOptimize (out.left.data());
    }
    state.counters["time/sample"] = benchmark::Counter (
        (double)state.iterations() * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The master lane through its own engine, the other lanes through the main engine, both ducked
    by a key well above the threshold. */
void masterLanePath (benchmark::State& state)
{
    auto snapshot = snapshotWithSlotA (EffectType::overdrive);
    snapshot[(size_t)pidx::laneSend (2, 1)] = 1.0f;
    snapshot[(size_t)pidx::slot (1, pidx::FX_EFFECT)] = (float)EffectType::waveshaper;
    FxSlotEngine masterEngine, mainEngine;
    masterEngine.prepare (kBlock, 2, kRate);
    mainEngine.prepare (kBlock, 2, kRate);
    SidechainCompressor first (kRate), second (kRate);
    StereoBuffer masterIn (0.8f), silent, key, lane2 (0.3f), lane3 (0.3f), mainOut, dryOthers;

    for (auto _ : state)
    {
        masterEngine.process (masterIn.channels, silent.channels, silent.channels, key.channels, kBlock,
                              120.0, snapshot.data(), nullptr, 1);
        mainEngine.process (silent.channels, lane2.channels, silent.channels, mainOut.channels, kBlock, 120.0,
                            snapshot.data(), nullptr, 2);
        first.applySettings (snapshot[pidx::GLOBAL_SC_RATIO], snapshot[pidx::GLOBAL_SC_ATTACK],
                             snapshot[pidx::GLOBAL_SC_RELEASE]);
        benchmark::DoNotOptimize (first.process (key.channels, mainOut.channels, 2, kBlock));
        std::copy (lane3.left.begin(), lane3.left.end(), dryOthers.left.begin());
        std::copy (lane3.right.begin(), lane3.right.end(), dryOthers.right.begin());
        second.applySettings (snapshot[pidx::GLOBAL_SC_RATIO], snapshot[pidx::GLOBAL_SC_ATTACK],
                              snapshot[pidx::GLOBAL_SC_RELEASE]);
        benchmark::DoNotOptimize (second.process (key.channels, dryOthers.channels, 2, kBlock));
    }
    state.counters["time/sample"] = benchmark::Counter (
        (double)state.iterations() * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (effectAloneInSlotA, bitcrush, EffectType::bitcrush);
BENCHMARK_CAPTURE (effectAloneInSlotA, overdrive, EffectType::overdrive);
BENCHMARK_CAPTURE (effectAloneInSlotA, waveshaper, EffectType::waveshaper);
BENCHMARK (masterLanePath);
