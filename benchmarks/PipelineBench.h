#pragma once

#include "params/ParameterTable.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

/** Shared pieces of the whole-pipeline benchmarks: a prepared processor, a looped test signal,
    the heaviest patch and the per-block cost counters. */
namespace PipelineBench
{
constexpr double kSampleRate = 48000.0;

/** CPU time of the calling thread: unlike wall time it does not count the time other processes
    of a busy machine hold the core. */
inline int64_t threadCpuNanoseconds() noexcept
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

/** A PluginProcessor prepared for stereo at `sampleRate`, with presets kept in a temporary folder. */
class Processor
{
public:
    Processor (double sampleRate, int blockSize)
        : presetsRoot (juce::File::createTempFile ("vortell-bench-presets"))
    {
        StateManager::setPresetsRootOverride (presetsRoot);
        processor = std::make_unique<PluginProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    ~Processor()
    {
        processor.reset();
        presetsRoot.deleteRecursively();
    }

    PluginProcessor& get() noexcept { return *processor; }

    /** Stores a parameter's real value as the host would; the next block picks it up. */
    void set (ParameterIndex index, float value)
    {
        processor->stateManager->param_values[index]->store (value);
    }

private:
    juce::File presetsRoot;
    std::unique_ptr<PluginProcessor> processor;
};

/** One second of stereo input, read in a loop. */
class Signal
{
public:
    /** Short noise hits every 250 ms (the detector fires and the lanes split) over a quiet
        two-tone pad (the sustained lanes always carry something). */
    static Signal drumsOverPad (double sampleRate)
    {
        Signal signal;
        const auto length = (int)sampleRate;
        signal.samples.setSize (2, length);
        juce::Random random (7);
        const auto hitSpacing = length / 4;
        for (int i = 0; i < length; ++i)
        {
            const auto t = (double)i / sampleRate;
            const auto pad = 0.05f * (float)(std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) +
                                             std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t));
            const auto sinceHit = i % hitSpacing;
            const auto hit = std::exp (-(float)sinceHit / (0.01f * (float)sampleRate));
            for (int c = 0; c < 2; ++c)
                signal.samples.setSample (c, i, pad + 0.8f * hit * (random.nextFloat() * 2.0f - 1.0f));
        }
        return signal;
    }

    int length() const noexcept { return samples.getNumSamples(); }

    /** Copies `count` samples from `start` on, wrapping at the end, into the front of `buffer`. */
    void copyInto (juce::AudioBuffer<float>& buffer, int start, int count) const
    {
        for (int done = 0; done < count;)
        {
            const auto from = (start + done) % length();
            const auto chunk = std::min (count - done, length() - from);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, done, samples, c, from, chunk);
            done += chunk;
        }
    }

private:
    juce::AudioBuffer<float> samples;
};

/** Reverb at full size in all three slots with A→B and B→C on, every lane sending to every slot
    and lane 3 as the sidechain master (so both engines run six reverbs, keyed by lane 3), all
    three lane EQs on with all eight bands on (the cut bands at their steepest slope, the bells
    boosting), all four detection cuts on at their steepest, Adaptive detection. */
inline void setHeaviestPatch (Processor& processor)
{
    processor.set (pidx::TD_DETECTION_MODE, 2.0f);
    for (ParameterIndex offset : {(ParameterIndex)0, pidx::kDetectionFilterStride})
    {
        processor.set (pidx::TD_EQ_LOWCUT_A + offset, 1.0f);
        processor.set (pidx::TD_EQ_HIGHCUT_A + offset, 1.0f);
        processor.set (pidx::TD_EQ_LOWCUT_SLOPE_A + offset, (float)CutSlope::brickwall);
        processor.set (pidx::TD_EQ_HIGHCUT_SLOPE_A + offset, (float)CutSlope::brickwall);
    }

    for (int lane = 1; lane <= 3; ++lane)
    {
        processor.set (pidx::lane (lane, pidx::LANE_MUTE), 1.0f); // the lane's on switch: audible
        processor.set (pidx::lane (lane, pidx::LANE_SOLO), 0.0f);
        processor.set (pidx::lane (lane, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
        for (int band = 1; band <= 8; ++band)
        {
            processor.set (pidx::laneBand (lane, band, pidx::BAND_ON), 1.0f);
            processor.set (pidx::laneBand (lane, band, pidx::BAND_SLOPE), (float)CutSlope::brickwall);
            processor.set (pidx::laneBand (lane, band, pidx::BAND_GAIN), 3.0f);
        }
        processor.set (pidx::laneBand (lane, 1, pidx::BAND_TYPE), (float)EqBandType::lowCut);
        processor.set (pidx::laneBand (lane, 8, pidx::BAND_TYPE), (float)EqBandType::highCut);
        for (int slot = 0; slot < 3; ++slot)
            processor.set (pidx::laneSend (lane, slot), 1.0f);
    }

    for (int slot = 0; slot < 3; ++slot)
    {
        processor.set (pidx::slot (slot, pidx::FX_EFFECT), (float)EffectType::reverb);
        processor.set (pidx::slot (slot, pidx::FX_DRYWET), 60.0f);
        processor.set (pidx::slot (slot, pidx::FX_REVERB_SIZE), 100.0f);
        processor.set (pidx::slot (slot, pidx::FX_REVERB_DECAY), 8000.0f);
        processor.set (pidx::slot (slot, pidx::FX_REVERB_DRYWET), 100.0f);
    }
    processor.set (pidx::FX_FLOW_FLOW_AB, 1.0f);
    processor.set (pidx::FX_FLOW_FLOW_BC, 1.0f);
    processor.set (pidx::GLOBAL_SC_MASTER, 3.0f);
}

/** Per-block CPU times of a run, reported as the suite's custom counters. */
class BlockTimes
{
public:
    void add (int64_t nanoseconds) noexcept
    {
        total += (double)nanoseconds;
        worst = std::max (worst, nanoseconds);
        ++blocks;
    }

    /** ns_per_sample and realtime_factor from the summed block times (so the setup between blocks
        is not counted), worst_block_us against block_budget_us, the real-time length of a block. */
    void report (benchmark::State& state, int blockSize, double sampleRate) const
    {
        const auto samples = (double)blocks * blockSize;
        if (samples <= 0.0 || total <= 0.0)
            return;
        state.counters["ns_per_sample"] = total / samples;
        state.counters["realtime_factor"] = samples / sampleRate / (total * 1.0e-9);
        state.counters["worst_block_us"] = (double)worst * 1.0e-3;
        state.counters["block_budget_us"] = 1.0e6 * blockSize / sampleRate;
    }

    double nanosecondsPerSample (int blockSize) const noexcept
    {
        return blocks > 0 ? total / ((double)blocks * blockSize) : 0.0;
    }

    double worstMicroseconds() const noexcept { return (double)worst * 1.0e-3; }

    /** Adds another run's blocks to these. */
    void merge (const BlockTimes& other) noexcept
    {
        total += other.total;
        worst = std::max (worst, other.worst);
        blocks += other.blocks;
    }

private:
    double total = 0.0;
    int64_t worst = 0;
    int64_t blocks = 0;
};

/** Calls `processOneBlock (buffer)` on successive blocks of the looped input for as long as the
    library asks, timing only that call (thread CPU time), and reports the per-block counters. */
template <typename ProcessOneBlock>
void timeBlocks (benchmark::State& state, const Signal& input, int blockSize,
                 ProcessOneBlock&& processOneBlock)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    BlockTimes times;
    int position = 0;
    for (auto _ : state)
    {
        input.copyInto (buffer, position, blockSize);
        position = (position + blockSize) % input.length();
        const auto started = threadCpuNanoseconds();
        processOneBlock (buffer);
        times.add (threadCpuNanoseconds() - started);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    times.report (state, blockSize, kSampleRate);
}
} // namespace PipelineBench
