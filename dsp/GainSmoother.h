#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** A one-pole per-sample gain smoother: current = (current − target) · coefficient + target. */
struct GainSmoother
{
    float current = 1.0f;
    float coefficient = 0.0f;

    /** A smoother starting at unity with a 50 ms time constant at this sample rate. */
    static GainSmoother forSampleRate (double sampleRate)
    {
        return {1.0f, std::exp (-20.0f / (float)sampleRate)};
    }
};

/** Multiplies the first numChannels channels by a gain that glides towards target one step per
    sample; with no channels the smoother still advances numSamples steps. */
inline void applySmoothedGain (GainSmoother& smoother, float* const* channels, int numSamples,
                               int numChannels, float target)
{
    if (numSamples <= 0)
        return;

    auto current = smoother.current;
    const auto coefficient = smoother.coefficient;

    // Settled: every step gives (0 · coefficient) + target = target exactly, so one vectorised
    // multiply gives the same samples as the per-sample glide.
    if (current == target)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (channels[c], target, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        current = (current - target) * coefficient + target;
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= current;
    }
    smoother.current = current;
}
