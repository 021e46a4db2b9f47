#pragma once

#include "plugin/PluginProcessor.h"
#include "support/ProcessorLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

/** Helpers shared by the processor tests: parameter writes, test signals and block-wise runs. */
namespace pipeline_test
{
using Signal = std::vector<std::vector<float>>; // [channel][sample]

/** Writes a parameter's current value as the host or the state manager would leave it. */
inline void setParameter (PluginProcessor& p, ParameterIndex index, float value)
{
    p.stateManager->param_values[index]->store (value);
}

/** Sends `lane` to `slot` (0–2) and makes that slot an overdrive at dry/wet 0: a slot that counts
    as active and passes its input through unchanged. */
inline void sendThroughPassThroughSlot (PluginProcessor& p, int lane, int slot)
{
    setParameter (p, pidx::laneSend (lane, slot), 1.0f);
    setParameter (p, pidx::slot (slot, pidx::FX_EFFECT), (float)EffectType::overdrive);
    setParameter (p, pidx::slot (slot, pidx::FX_DRYWET), 0.0f);
}

/** Raises both detection thresholds to the top of their range (+6 dB), which signals within ±1
    never reach: no sample is a transient and lane 3 carries the whole signal. */
inline void detectNothing (PluginProcessor& p)
{
    setParameter (p, pidx::TD_THRESHOLD_A, 6.0f);
    setParameter (p, pidx::TD_THRESHOLD_B, 6.0f);
}

/** Deterministic white noise in −0.5 … 0.5, a different sequence per channel. */
inline Signal noise (int channels, int length, int seed = 1)
{
    Signal s ((size_t)channels, std::vector<float> ((size_t)length));
    juce::Random random (seed);
    for (auto& channel : s)
        for (auto& x : channel)
            x = random.nextFloat() - 0.5f;
    return s;
}

/** A constant signal. */
inline Signal constant (int channels, int length, float value)
{
    return Signal ((size_t)channels, std::vector<float> ((size_t)length, value));
}

/** Runs `input` through processBlock in blocks of `blockSize` (the last may be shorter) with a
    buffer of `bufferChannels` channels (0: the processor's total channel count); returns every
    buffer channel. Pass `hostBypass` to call processBlockBypassed instead. */
inline Signal run (PluginProcessor& p, const Signal& input, int blockSize, int bufferChannels = 0,
                   bool hostBypass = false)
{
    const auto channels = bufferChannels > 0
                              ? bufferChannels
                              : std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    const auto length = (int)input[0].size();
    Signal output ((size_t)channels, std::vector<float> ((size_t)length));
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        for (int c = 0; c < std::min (channels, (int)input.size()); ++c)
            buffer.copyFrom (c, 0, input[(size_t)c].data() + start, n);
        if (hostBypass)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n,
                       output[(size_t)c].begin() + start);
    }
    return output;
}

/** A prepared stereo processor with the extra buses disabled, at 48 kHz. */
inline std::unique_ptr<PluginProcessor> makeProcessor (int blockSize = 512, double sampleRate = 48000.0,
                                                       int channels = 2, bool extraBusesOn = false)
{
    auto p = std::make_unique<PluginProcessor>();
    setLayout (*p, channels, extraBusesOn);
    p->setRateAndBufferSizeDetails (sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

/** The fade-in factor of sample i after construction or a transport jump. */
inline float fadeIn (int i)
{
    return i < PluginProcessor::kInputFadeInLength ? (float)i / (float)PluginProcessor::kInputFadeInLength
                                                   : 1.0f;
}

/** input delayed by `delay` samples, with the first 64 input samples faded in. */
inline std::vector<float> delayedWithFade (const std::vector<float>& input, int delay, float gain = 1.0f)
{
    std::vector<float> out (input.size(), 0.0f);
    for (size_t i = (size_t)delay; i < input.size(); ++i)
        out[i] = input[i - (size_t)delay] * fadeIn ((int)i - delay) * gain;
    return out;
}

/** The largest absolute difference between two equally long signals. */
inline float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}
} // namespace pipeline_test
