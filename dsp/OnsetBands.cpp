#include "dsp/OnsetBands.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VORTELL_ONSET_SSE 1
#else
#define VORTELL_ONSET_SSE 0
#endif

using dspmath::flushTiny;

namespace
{
constexpr float kBandWeights[4] = {0.5f, 0.8f, 1.2f, 1.5f};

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

[[maybe_unused]] inline float splitLowPass (float u, float* state, const float* c)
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

#if VORTELL_ONSET_SSE
namespace
{
constexpr int kRun = 128; // samples per split pass; its skewed outputs live on the stack

inline __m128 selectLanes (__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

/** The three split filters side by side, lane k running split k with the scalar steps in the
    same order; lane 3 idles (zero coefficients, state kept at zero). Split k + 1 filters what
    split k left over, so lane k works one sample behind lane k − 1: step i filters sample i in
    lane 0, i − 1 in lane 1 and i − 2 in lane 2, and lane 3 of its input is band 3 of sample
    i − 3. The first and last steps of a run leave the lanes that have no sample untouched. */
struct SkewedSplit
{
    __m128 s0a, s1a, s0b, s1b; // section states: s[0] and s[1] of the first and second section
    __m128 c1, c2, c3;
    __m128 carry; // input left over for the next lanes: u − low of the last step

    template <bool masked> inline __m128 step (__m128 u, __m128 active)
    {
        const __m128 two = _mm_set1_ps (2.0f);
        __m128 t = _mm_sub_ps (u, s1a);
        __m128 band = _mm_add_ps (_mm_mul_ps (c1, s0a), _mm_mul_ps (c2, t));
        const __m128 lowA = _mm_add_ps (_mm_add_ps (s1a, _mm_mul_ps (c2, s0a)), _mm_mul_ps (c3, t));
        const __m128 n0a = _mm_sub_ps (_mm_mul_ps (two, band), s0a);
        const __m128 n1a = _mm_sub_ps (_mm_mul_ps (two, lowA), s1a);

        t = _mm_sub_ps (lowA, s1b);
        band = _mm_add_ps (_mm_mul_ps (c1, s0b), _mm_mul_ps (c2, t));
        const __m128 low = _mm_add_ps (_mm_add_ps (s1b, _mm_mul_ps (c2, s0b)), _mm_mul_ps (c3, t));
        const __m128 n0b = _mm_sub_ps (_mm_mul_ps (two, band), s0b);
        const __m128 n1b = _mm_sub_ps (_mm_mul_ps (two, low), s1b);

        if (masked)
        {
            s0a = selectLanes (active, n0a, s0a);
            s1a = selectLanes (active, n1a, s1a);
            s0b = selectLanes (active, n0b, s0b);
            s1b = selectLanes (active, n1b, s1b);
        }
        else
        {
            s0a = n0a;
            s1a = n1a;
            s0b = n0b;
            s1b = n1b;
        }
        carry = _mm_sub_ps (u, low);
        return low;
    }
};
} // namespace
#endif

void OnsetBands::processBlock (const float* x, float* fluxOut, float* ratioOut, int n)
{
#if VORTELL_ONSET_SSE
    SkewedSplit split;
    {
        alignas (16) float v[4][4] = {};
        for (int k = 0; k < 3; ++k)
        {
            v[0][k] = splitState[k][0];
            v[1][k] = splitState[k][1];
            v[2][k] = splitState[k][2];
            v[3][k] = splitState[k][3];
        }
        split.s0a = _mm_load_ps (v[0]);
        split.s1a = _mm_load_ps (v[1]);
        split.s0b = _mm_load_ps (v[2]);
        split.s1b = _mm_load_ps (v[3]);
        for (int k = 0; k < 3; ++k)
        {
            v[0][k] = splitCoeff[k][1];
            v[1][k] = splitCoeff[k][2];
            v[2][k] = splitCoeff[k][3];
        }
        split.c1 = _mm_load_ps (v[0]);
        split.c2 = _mm_load_ps (v[1]);
        split.c3 = _mm_load_ps (v[2]);
    }
    split.carry = _mm_setzero_ps();

    __m128 fastV = _mm_loadu_ps (bandFast), prevV = _mm_loadu_ps (bandPrevFast),
           slowV = _mm_loadu_ps (bandSlow), fluxV = _mm_loadu_ps (bandFlux);
    const __m128 weights = _mm_loadu_ps (kBandWeights);
    const __m128 fastC = _mm_set1_ps (fastCoeff), slowC = _mm_set1_ps (slowCoeff),
                 decay = _mm_set1_ps (fluxDecay);
    const __m128 laneMask[4] = {
        _mm_castsi128_ps (_mm_set_epi32 (0, 0, 0, -1)), _mm_castsi128_ps (_mm_set_epi32 (0, 0, -1, 0)),
        _mm_castsi128_ps (_mm_set_epi32 (0, -1, 0, 0)), _mm_castsi128_ps (_mm_set_epi32 (-1, 0, 0, 0))};

    for (int done = 0; done < n; done += kRun)
    {
        const int len = std::min (kRun, n - done);
        const float* in = x + done;

        // Step i stores lane 0–2 of its output and lane 3 of its input: band k of sample m is
        // lane k of skewed[m + k], complete at step m + 3.
        alignas (16) float skewed[kRun + 3][4];
        for (int i = 0; i < len + 3; ++i)
        {
            // Move the left-over input up one lane and take the new sample into lane 0.
            const __m128 shifted = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (split.carry), 4));
            const __m128 u = _mm_move_ss (shifted, _mm_set_ss (i < len ? in[i] : 0.0f));
            __m128 low;
            if (i >= 2 && i < len)
            {
                low = split.step<false> (u, _mm_setzero_ps());
            }
            else
            {
                // Lane k has a sample at step i when k <= i <= len - 1 + k.
                const __m128i lane = _mm_set_epi32 (3, 2, 1, 0);
                const __m128i step = _mm_set1_epi32 (i);
                const __m128i firstMissed = _mm_add_epi32 (lane, _mm_set1_epi32 (len));
                __m128i active =
                    _mm_andnot_si128 (_mm_cmpgt_epi32 (lane, step), _mm_cmpgt_epi32 (firstMissed, step));
                active = _mm_and_si128 (active, _mm_set_epi32 (0, -1, -1, -1));
                low = split.step<true> (u, _mm_castsi128_ps (active));
            }
            _mm_store_ps (skewed[i], selectLanes (laneMask[3], u, low));
            if (i < 3)
                continue;

            // Sample i − 3 now has all four bands. Its envelopes run in the same loop, so their
            // recurrences overlap with those of the splits.
            const int m = i - 3;
            const __m128 bands =
                _mm_or_ps (_mm_or_ps (_mm_and_ps (laneMask[0], _mm_load_ps (skewed[m])),
                                      _mm_and_ps (laneMask[1], _mm_load_ps (skewed[m + 1]))),
                           _mm_or_ps (_mm_and_ps (laneMask[2], _mm_load_ps (skewed[m + 2])),
                                      _mm_and_ps (laneMask[3], _mm_load_ps (skewed[m + 3]))));

            // The four bands side by side, each lane doing the scalar steps in the same order;
            // std::max (a, b) is _mm_max_ps (b, a), down to the sign of a zero.
            const __m128 signBit = _mm_set1_ps (-0.0f), zero = _mm_setzero_ps();
            const __m128 tiny = _mm_set1_ps (1.0e-20f);
            const __m128 a = _mm_andnot_ps (signBit, bands);
            const auto flush = [&] (__m128 v)
            { return _mm_andnot_ps (_mm_cmplt_ps (_mm_andnot_ps (signBit, v), tiny), v); };
            const __m128 f = flush (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (fastV, a), fastC), a));
            slowV = flush (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (slowV, a), slowC), a));
            fluxV = _mm_max_ps (_mm_max_ps (zero, _mm_sub_ps (f, prevV)), _mm_mul_ps (fluxV, decay));
            fastV = prevV = f;
            const __m128 r = _mm_and_ps (_mm_cmpgt_ps (slowV, _mm_set1_ps (1.0e-10f)),
                                         _mm_sub_ps (_mm_div_ps (fastV, slowV), _mm_set1_ps (1.0f)));
            const __m128 weightedFlux = _mm_mul_ps (weights, fluxV);
            const __m128 weightedRatio = _mm_mul_ps (weights, _mm_max_ps (zero, r));

            // Both sums from zero in band order, flux in lane 0 and ratio in lane 1.
            const __m128 low2 = _mm_unpacklo_ps (weightedFlux, weightedRatio);  // f0 r0 f1 r1
            const __m128 high2 = _mm_unpackhi_ps (weightedFlux, weightedRatio); // f2 r2 f3 r3
            __m128 sum = _mm_add_ps (zero, low2);
            sum = _mm_add_ps (sum, _mm_movehl_ps (low2, low2));
            sum = _mm_add_ps (sum, high2);
            sum = _mm_add_ps (sum, _mm_movehl_ps (high2, high2));
            sum = _mm_mul_ps (_mm_set1_ps (0.25f), sum);
            _mm_store_ss (fluxOut + done + m, sum);
            _mm_store_ss (ratioOut + done + m, _mm_shuffle_ps (sum, sum, 1));
        }
    }

    _mm_storeu_ps (bandFast, fastV);
    _mm_storeu_ps (bandPrevFast, prevV);
    _mm_storeu_ps (bandSlow, slowV);
    _mm_storeu_ps (bandFlux, fluxV);
    {
        alignas (16) float v[4][4];
        _mm_store_ps (v[0], split.s0a);
        _mm_store_ps (v[1], split.s1a);
        _mm_store_ps (v[2], split.s0b);
        _mm_store_ps (v[3], split.s1b);
        for (int k = 0; k < 3; ++k)
            for (int q = 0; q < 4; ++q)
                splitState[k][q] = v[q][k];
    }
#else
    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        float bands[4];
        bands[0] = splitLowPass (in, splitState[0], splitCoeff[0]);
        bands[1] = splitLowPass (in - bands[0], splitState[1], splitCoeff[1]);
        bands[2] = splitLowPass (in - bands[0] - bands[1], splitState[2], splitCoeff[2]);
        bands[3] = in - bands[0] - bands[1] - bands[2];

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
        fluxOut[i] = 0.25f * flux;
        ratioOut[i] = 0.25f * ratio;
    }
#endif
    if (n > 0)
    {
        onsetFlux = fluxOut[n - 1];
        onsetRatio = ratioOut[n - 1];
    }
}
