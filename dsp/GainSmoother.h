#pragma once

#include <cmath>

/** A one-pole per-sample gain smoother: current = (current − target)·coefficient + target. */
struct GainSmoother
{
    float current = 1.0f;
    float coefficient = 0.0f;

    /** A smoother at unity gain with a 50 ms time constant at this rate. */
    static GainSmoother forSampleRate (double sampleRate)
    {
        return {1.0f, (float)std::exp (-20.0 / sampleRate)};
    }
};

/** Decibels to a linear gain; −100 dB and below is silence. */
inline float decibelsToGain (float dB)
{
    return dB > -100.0f ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}

/** Multiplies numChannels channels by the smoother's gain, stepped once per sample toward
    target; with no channels the smoother still advances numSamples steps. */
inline void applySmoothedGain (GainSmoother& smoother, float* const* channels, int numSamples,
                               int numChannels, float target)
{
    if (numSamples <= 0)
        return;
    float current = smoother.current;
    const float c = smoother.coefficient;
    for (int i = 0; i < numSamples; ++i)
    {
        current = (current - target) * c + target;
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= current;
    }
    smoother.current = current;
}
