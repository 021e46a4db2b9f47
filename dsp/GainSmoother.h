#pragma once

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
    for (int i = 0; i < numSamples; ++i)
    {
        current = (current - target) * coefficient + target;
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= current;
    }
    smoother.current = current;
}

/** The linear gain of a decibel value; −100 dB and below is silence. */
inline float decibelGain (float dB)
{
    return dB > -100.0f ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}
