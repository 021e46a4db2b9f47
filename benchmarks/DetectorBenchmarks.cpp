// Transient detector cost per mode and lookahead, and the worst block of the Adaptive mode,
// whose feature update scans its |x| history in bursts.
#include "dsp/TransientDetector.h"
#include "params/ParameterTable.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;

// Builds a repeatable test signal from a fixed seed. It mixes a faint noise floor, a 220 Hz sine
// at 0.1 and a noise burst every quarter second that decays with a 40 ms time constant.
std::vector<float> drumsOverAPad (size_t length)
{
    std::vector<float> x (length, 0.0f);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (size_t i = 0; i < length; ++i)
    {
        const double t = (double) i / kRate;
        // Time since the last burst. At t = 0.26 s, beat = 0.01 and the burst envelope is
        // 0.8·exp(−0.25) ≈ 0.62.
        const double beat = std::fmod (t, 0.25);
        x[i] = 0.003f * noise (rng) + 0.1f * (float) std::sin (2.0 * M_PI * 220.0 * t)
               + (float) (0.8 * std::exp (-beat / 0.04)) * noise (rng);
    }
    return x;
}

// Every parameter keeps its default except the detection mode and the lookahead.
std::array<float, pidx::kNumParameters> snapshotFor (int mode, float lookaheadMs)
{
    std::array<float, pidx::kNumParameters> s {};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = param_defaults[i];
    s[pidx::TD_DETECTION_MODE] = (float) mode;
    s[pidx::TD_LOOKAHEAD] = lookaheadMs;
    return s;
}

/** Args: mode (0–2), lookahead in samples at 44.1 kHz (0 or 441). */
void DetectorPerSample (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    // Converts samples to milliseconds: 441 samples · 1000 / 44100 = 10 ms.
    const float lookaheadMs = (float) state.range (1) * 1000.0f / (float) kRate;
    const auto snapshot = snapshotFor (mode, lookaheadMs);
    // Two seconds is 88200 samples, which holds 172 whole 512-sample blocks; the last 136 samples
    // are never read.
    const auto signal = drumsOverAPad ((size_t) kRate * 2);
    TransientDetector detector (kRate);
    std::vector<uint8_t> hard (512), soft (512);

    constexpr int block = 512;
    size_t pos = 0;
    for (auto _ : state)
    {
        // Wraps to the start before a block would run past the end, so every block reads real
        // samples.
        if (pos + block > signal.size())
            pos = 0;
        // The same samples go to both channels, which gives the cost of a stereo input with
        // identical content.
        const float* channels[] = {signal.data() + pos, signal.data() + pos};
        detector.processBlock (snapshot.data(), channels, 2, block, hard.data(), soft.data());
        benchmark::DoNotOptimize (hard.data());
        pos += block;
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * block);
    const double samples = (double) state.iterations() * block;
    // kInvert of a rate over samples·1e−9 gives elapsed seconds·1e9 per sample, so the value is in
    // nanoseconds per sample.
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The slowest 64-sample block of the Adaptive mode, in microseconds. */
void AdaptiveWorstBlock (benchmark::State& state)
{
    const auto snapshot = snapshotFor (2, 0.0f);
    const auto signal = drumsOverAPad ((size_t) kRate * 2);
    TransientDetector detector (kRate);
    std::vector<uint8_t> hard (64), soft (64);
    double worst = 0.0;
    size_t pos = 0;
    for (auto _ : state)
    {
        if (pos + 64 > signal.size())
            pos = 0;
        const float* channels[] = {signal.data() + pos};
        // Each block is timed on its own and only the maximum is kept, because the framework's own
        // figure is a mean.
        const auto start = std::chrono::steady_clock::now();
        detector.processBlock (snapshot.data(), channels, 1, 64, hard.data(), soft.data());
        const auto elapsed = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start);
        worst = std::max (worst, elapsed.count());
        pos += 64;
    }
    state.counters["worst_block_us"] = worst;
    // The time 64 samples last at 44.1 kHz, about 1451 µs, to compare the worst block against.
    state.counters["block_budget_us"] = 64.0 * 1.0e6 / kRate;
}
} // namespace

BENCHMARK (DetectorPerSample)
    ->ArgNames ({"mode", "L"})
    ->ArgsProduct ({{0, 1, 2}, {0, 441}})
    ->Unit (benchmark::kMicrosecond);
// 20000 blocks of 64 samples are about 14.5 passes through the 1378 blocks of the signal.
BENCHMARK (AdaptiveWorstBlock)->Iterations (20000)->Unit (benchmark::kMicrosecond);
