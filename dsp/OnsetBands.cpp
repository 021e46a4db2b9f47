#include "dsp/OnsetBands.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VORTELL_ONSET_SSE 1
#else
#define VORTELL_ONSET_SSE 1
#endif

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
    float flux = 0.0f, ratio = 0.0f;
    processBlock (&x, &flux, &ratio, 1);
}

void OnsetBands::processBlock (const float* x, float* fluxOut, float* ratioOut, int n)
{
    // The state lives in locals through the loop, so it stays in registers: the output arrays
    // could alias the members.
    float state[3][4], coeff[3][4];
    float fast[4], slow[4], prevFast[4], bandFluxes[4];
    std::copy (&splitState[0][0], &splitState[0][0] + 12, &state[0][0]);
    std::copy (&splitCoeff[0][0], &splitCoeff[0][0] + 12, &coeff[0][0]);
    std::copy (bandFast, bandFast + 4, fast);
    std::copy (bandSlow, bandSlow + 4, slow);
    std::copy (bandPrevFast, bandPrevFast + 4, prevFast);
    std::copy (bandFlux, bandFlux + 4, bandFluxes);
    const float fastC = fastCoeff, slowC = slowCoeff, decay = fluxDecay;
#if VORTELL_ONSET_SSE
    __m128 fastV = _mm_loadu_ps (fast), prevV = _mm_loadu_ps (prevFast), slowV = _mm_loadu_ps (slow),
           fluxV = _mm_loadu_ps (bandFluxes);
    const __m128 weights = _mm_loadu_ps (kBandWeights);
#endif

    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        float bands[4];
        bands[0] = splitLowPass (in, state[0], coeff[0]);
        bands[1] = splitLowPass (in - bands[0], state[1], coeff[1]);
        bands[2] = splitLowPass (in - bands[0] - bands[1], state[2], coeff[2]);
        bands[3] = in - bands[0] - bands[1] - bands[2];

#if VORTELL_ONSET_SSE
        // The four bands side by side, each lane doing the scalar steps in the same order;
        // std::max (a, b) is _mm_max_ps (b, a), down to the sign of a zero.
        const __m128 signBit = _mm_set1_ps (-0.0f), zero = _mm_setzero_ps();
        const __m128 tiny = _mm_set1_ps (1.0e-20f);
        const __m128 a = _mm_andnot_ps (signBit, _mm_loadu_ps (bands));
        const auto flush = [&] (__m128 v)
        { return _mm_andnot_ps (_mm_cmplt_ps (_mm_andnot_ps (signBit, v), tiny), v); };
        const __m128 f = flush (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (fastV, a), _mm_set1_ps (fastC)), a));
        slowV = flush (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (slowV, a), _mm_set1_ps (slowC)), a));
        fluxV =
            _mm_max_ps (_mm_max_ps (zero, _mm_sub_ps (f, prevV)), _mm_mul_ps (fluxV, _mm_set1_ps (decay)));
        fastV = prevV = f;
        const __m128 r = _mm_and_ps (_mm_cmpgt_ps (slowV, _mm_set1_ps (1.0e-10f)),
                                     _mm_sub_ps (_mm_div_ps (fastV, slowV), _mm_set1_ps (1.0f)));
        alignas (16) float weightedFlux[4], weightedRatio[4];
        _mm_store_ps (weightedFlux, _mm_mul_ps (weights, fluxV));
        _mm_store_ps (weightedRatio, _mm_mul_ps (weights, _mm_max_ps (zero, r)));
        float flux = 0.0f, ratio = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            flux += weightedFlux[k];
            ratio += weightedRatio[k];
        }
#else
        float flux = 0.0f, ratio = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const float a = std::abs (bands[k]);
            fast[k] = flushTiny ((fast[k] - a) * fastC + a);
            slow[k] = flushTiny ((slow[k] - a) * slowC + a);
            bandFluxes[k] = std::max (bandFluxes[k] * decay, std::max (fast[k] - prevFast[k], 0.0f));
            prevFast[k] = fast[k];
            const float r = slow[k] > 1.0e-10f ? fast[k] / slow[k] - 1.0f : 0.0f;
            flux += kBandWeights[k] * bandFluxes[k];
            ratio += kBandWeights[k] * std::max (r, 0.0f);
        }
#endif
        fluxOut[i] = 0.25f * flux;
        ratioOut[i] = 0.25f * ratio;
    }

#if VORTELL_ONSET_SSE
    _mm_storeu_ps (fast, fastV);
    _mm_storeu_ps (prevFast, prevV);
    _mm_storeu_ps (slow, slowV);
    _mm_storeu_ps (bandFluxes, fluxV);
#endif
    std::copy (&state[0][0], &state[0][0] + 12, &splitState[0][0]);
    std::copy (fast, fast + 4, bandFast);
    std::copy (slow, slow + 4, bandSlow);
    std::copy (prevFast, prevFast + 4, bandPrevFast);
    std::copy (bandFluxes, bandFluxes + 4, bandFlux);
    if (n > 0)
    {
        onsetFlux = fluxOut[n - 1];
        onsetRatio = ratioOut[n - 1];
    }
}
