#include "dsp/OnsetBands.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kBandWeights[4] = {0.5f, 0.8f, 1.2f, 1.5f};

inline float flushTiny (float v)
{
    return std::abs (v) < 1.0e-20f ? 0.0f : v;
}

/** One state-variable low-pass section; s points at its two state values. */
inline float lowPassSection (float u, float* s, const float* c)
{
    const float t = u - s[1];
    const float band = c[1] * s[0] + c[2] * t;
    const float low = s[1] + c[2] * s[0] + c[3] * t;
    s[0] = 2.0f * band - s[0];
    s[1] = 2.0f * low - s[1];
    return low;
}

inline float splitLowPass (float u, float* state, const float* c)
{
    return lowPassSection (lowPassSection (u, state, c), state + 2, c);
}
} // namespace

void OnsetBands::prepare (float sampleRate)
{
    const float cutoffs[3] = {200.0f, 1000.0f, 5000.0f};
    const float pi = 3.14159265358979f;
    for (int k = 0; k < 3; ++k)
    {
        const float fc = std::min (0.45f * sampleRate, cutoffs[k]);
        const float g = std::tan (pi * fc / sampleRate);
        const float q = std::sqrt (2.0f);
        const float a1 = 1.0f / (1.0f + g * (g + q));
        const float a2 = g * a1;
        splitCoeff[k][0] = g;
        splitCoeff[k][1] = a1;
        splitCoeff[k][2] = a2;
        splitCoeff[k][3] = g * a2;
    }
    fastCoeff = std::exp (-1000.0f / sampleRate);
    slowCoeff = std::exp (-33.3333f / sampleRate);
    fluxDecay = std::exp (-333.333f / sampleRate);
}

void OnsetBands::seed (float level)
{
    for (int k = 0; k < 4; ++k)
    {
        bandFast[k] = bandPrevFast[k] = 0.25f * level;
        bandSlow[k] = 0.375f * level;
    }
}

void OnsetBands::process (float x)
{
    float bands[4];
    bands[0] = splitLowPass (x, splitState[0], splitCoeff[0]);
    bands[1] = splitLowPass (x - bands[0], splitState[1], splitCoeff[1]);
    bands[2] = splitLowPass (x - bands[0] - bands[1], splitState[2], splitCoeff[2]);
    bands[3] = x - bands[0] - bands[1] - bands[2];

    float flux = 0.0f, ratio = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float a = std::abs (bands[k]);
        bandFast[k] = flushTiny ((bandFast[k] - a) * fastCoeff + a);
        bandSlow[k] = flushTiny ((bandSlow[k] - a) * slowCoeff + a);
        bandFlux[k] = std::max (bandFlux[k] * fluxDecay, std::max (bandFast[k] - bandPrevFast[k], 0.0f));
        bandPrevFast[k] = bandFast[k];
        const float r = bandSlow[k] > 1.0e-10f ? bandFast[k] / bandSlow[k] - 1.0f : 0.0f;
        flux += kBandWeights[k] * bandFlux[k];
        ratio += kBandWeights[k] * std::max (r, 0.0f);
    }
    onsetFlux = 0.25f * flux;
    onsetRatio = 0.25f * ratio;
}
