// Cost of the block effects (repeater, reverb, frequency shifter) alone, at 48 and 192 kHz, in
// stereo blocks of 512 samples, with the counters described in README.md.
#include "fx/ChopEffect.h"
#include "fx/FxSlotEngine.h"
#include "fx/PitchShifter.h"
#include "fx/reverb/ReverbEffect.h"
#include "params/ParameterTable.h"
#include "support/TestSignals.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int kBlock = 512;

struct StereoNoise
{
    std::vector<float> left, right;
    float* channels[2];

    StereoNoise() : left (kBlock), right (kBlock), channels{left.data(), right.data()} { refill(); }

    /** New noise each block, so that no effect settles into a cheap steady state. */
    void refill() noexcept
    {
        for (int i = 0; i < kBlock; ++i)
        {
            left[(size_t)i] = 0.3f * rng.bipolar();
            right[(size_t)i] = -left[(size_t)i];
        }
    }
    test_signals::LcgNoise rng;
};

void setCounters (benchmark::State& state, double sampleRate)
{
    const auto samples = (double)state.iterations() * kBlock;
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] =
        benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

void repeater (benchmark::State& state)
{
    const auto sampleRate = (float)state.range (0);
    ChopEffect chop (2, sampleRate);
    StereoNoise io;
    std::vector<uint8_t> flags (kBlock, 0);
    flags[0] = 1;
    // 16 repeats at 20 Hz with full jitter and decay: always capturing or repeating.
    const FxSlotParams::Repeater params{20.0f, 0.0f, 16.0f, 100.0f, 50.0f};
    for (auto _ : state)
    {
        io.refill();
        chop.process (io.channels, kBlock, params, false, &flags, 120.0);
        benchmark::DoNotOptimize (io.left.data());
    }
    setCounters (state, sampleRate);
}

/** Arguments: sample rate, and 1 to let the reverb take its eight-line network where the processor
    has AVX2 (0 measures the four-line network older processors run). */
void reverb (benchmark::State& state)
{
    const auto sampleRate = (float)state.range (0);
    ReverbEffect effect (sampleRate, state.range (1) != 0);
    StereoNoise io;
    // Largest size (shimmer on), long decay, some predelay: the most expensive settings.
    const FxSlotParams::Reverb params{120.0f, 0.0f, 100.0f, 8000.0f, 70.0f, 100.0f, 60.0f};
    for (auto _ : state)
    {
        io.refill();
        effect.process (io.left.data(), io.right.data(), io.left.data(), io.right.data(), kBlock, 120.0,
                        params, false);
        benchmark::DoNotOptimize (io.left.data());
    }
    setCounters (state, sampleRate);
}

void frequencyShifter (benchmark::State& state)
{
    const double sampleRate = (double)state.range (0);
    // Stereo detune: one oscillator per channel.
    const FxSlotParams::Pitch params{7.0f, 0.0f, 0.0f, 25.0f, 0.0f, 0.0f, 60.0f};
    PitchShifter shifter (params);
    shifter.prepare (sampleRate, 2);
    StereoNoise io;
    for (auto _ : state)
    {
        io.refill();
        shifter.process (io.channels, 2, 0, kBlock);
        benchmark::DoNotOptimize (io.left.data());
    }
    setCounters (state, sampleRate);
}

/** The heaviest patch: a reverb at full size in all three slots with A→B and B→C on, in the main
    engine (lanes 2 and 3) and in the sidechain-master lane's engine (lane 1): six reverbs. */
void reverbInAllSlotsBothEngines (benchmark::State& state)
{
    const auto sampleRate = (float)state.range (0);
    std::vector<float> snapshot (param_defaults.begin(), param_defaults.end());
    for (int slot = 0; slot < 3; ++slot)
    {
        snapshot[(size_t)pidx::slot (slot, pidx::FX_EFFECT)] = (float)EffectType::reverb;
        snapshot[(size_t)pidx::slot (slot, pidx::FX_DRYWET)] = 60.0f;
        snapshot[(size_t)pidx::slot (slot, pidx::FX_REVERB_SIZE)] = 100.0f;
        snapshot[(size_t)pidx::slot (slot, pidx::FX_REVERB_DECAY)] = 8000.0f;
        for (int lane = 1; lane <= 3; ++lane)
            snapshot[(size_t)pidx::laneSend (lane, slot)] = slot == 0 ? 1.0f : 0.0f;
    }
    snapshot[pidx::FX_FLOW_FLOW_AB] = snapshot[pidx::FX_FLOW_FLOW_BC] = 1.0f;

    FxSlotEngine mainEngine, masterEngine;
    mainEngine.prepare (kBlock, 2, sampleRate);
    masterEngine.prepare (kBlock, 2, sampleRate);
    StereoNoise lanes, master, silent, mainOut, masterOut;
    std::fill (silent.left.begin(), silent.left.end(), 0.0f);
    std::fill (silent.right.begin(), silent.right.end(), 0.0f);
    for (auto _ : state)
    {
        lanes.refill();
        master.refill();
        mainEngine.process (lanes.channels, silent.channels, silent.channels, mainOut.channels, kBlock, 120.0,
                            snapshot.data(), nullptr, 6);
        masterEngine.process (master.channels, silent.channels, silent.channels, masterOut.channels, kBlock,
                              120.0, snapshot.data(), nullptr, 1);
        benchmark::DoNotOptimize (mainOut.left.data());
        benchmark::DoNotOptimize (masterOut.left.data());
    }
    setCounters (state, sampleRate);
}
} // namespace

BENCHMARK (repeater)->Arg (48000)->Arg (192000);
BENCHMARK (reverb)->ArgNames ({"rate", "wide"})->Args ({48000, 1})->Args ({192000, 1})->Args ({48000, 0});
BENCHMARK (frequencyShifter)->Arg (48000)->Arg (192000);
BENCHMARK (reverbInAllSlotsBothEngines)->Arg (48000)->Arg (192000);
