// The chunk passes of TransientDetector that depend on the input alone: the mono mix, and the
// envelopes, level followers and floor minimum, which run ahead of the per-sample decisions in
// tight loops. Each step is the one the detector used to take per sample, in the same order.
#include "dsp/DetectorMath.h"
#include "dsp/TransientDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VORTELL_ENVELOPES_SSE 1
#else
#define VORTELL_ENVELOPES_SSE 0
#endif

using namespace detector_math;

namespace
{
/** The smallest of n values; the values are never NaN, so the order of comparison is free. */
float minimumOf (const float* v, int n)
{
    int i = 0;
    float m = v[0];
#if VORTELL_ENVELOPES_SSE
    if (n >= 4)
    {
        __m128 m4 = _mm_loadu_ps (v);
        for (i = 4; i + 4 <= n; i += 4)
            m4 = _mm_min_ps (m4, _mm_loadu_ps (v + i));
        m4 = _mm_min_ps (m4, _mm_movehl_ps (m4, m4));
        m4 = _mm_min_ss (m4, _mm_shuffle_ps (m4, m4, 1));
        m = _mm_cvtss_f32 (m4);
    }
#endif
    for (; i < n; ++i)
        m = std::min (m, v[i]);
    return m;
}
} // namespace

void TransientDetector::formMonoChunk (const float* const* channels, int numChannels, int start, int len)
{
    float* const mono = monoChunk.data();
    if (numChannels <= 0)
    {
        std::fill (mono, mono + len, 0.0f);
        return;
    }

    // Finite garbage (1e30) would square to inf in the mean-square levels and never leave them.
    const auto limit = [] (float x)
    {
        return std::abs (x) <= std::numeric_limits<float>::max() ? std::clamp (x, -kInputLimit, kInputLimit)
                                                                 : 0.0f;
    };
    const float count = (float)numChannels;

    // Stereo in one pass, with the sum from zero as for any channel count (0 + −0 is +0).
    if (numChannels == 2)
    {
        const float* left = channels[0] + start;
        const float* right = channels[1] + start;
        for (int j = 0; j < len; ++j)
            mono[j] = limit (((0.0f + left[j]) + right[j]) / count);
        return;
    }

    std::fill (mono, mono + len, 0.0f);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* in = channels[c] + start;
        for (int j = 0; j < len; ++j)
            mono[j] += in[j];
    }
    for (int j = 0; j < len; ++j)
        mono[j] = limit (mono[j] / count);
}

void TransientDetector::trackInputEnvelopes (int len)
{
    float e = env.fast, s = env.slow, valley = env.valley, peak = env.peak, floorMin = env.floorMinimum;
    float previous = env.previousSample;
    const float fastC = env.fastCoeff, slowC = env.slowCoeff;
    const float followFast = env.followFastCoeff, followSlow = env.followSlowCoeff;
    float* const history = env.slowHistory.data();
    const int historySize = (int)env.slowHistory.size();
    int historyPos = env.slowHistoryPos;
    int64_t count = env.sampleCount;

    for (int j = 0; j < len; ++j)
    {
        const auto k = (size_t)j;
        const float x = monoChunk[k];
        const float a = std::abs (x);
        upStepChunk[k] = std::max (x - previous, 0.0f);
        previous = x;

        e = flushTiny ((e - a) * fastC + a);
        s = flushTiny ((s - a) * slowC + a);

        history[historyPos] = s;
        if (++historyPos >= historySize)
            historyPos = 0;
        if ((count & 255) == 0) // count never goes negative
            floorMin = 0.9f * floorMin + 0.100000024f * minimumOf (history, historySize);
        ++count;

        const float valleyC = valley <= a ? followSlow : followFast;
        valley = (valley - a) * valleyC + a;
        const float peakC = a <= peak ? followSlow : followFast;
        peak = (peak - a) * peakC + a;
        if (peak < valley + 0.001f)
            peak = valley + 0.001f;

        envFastChunk[k] = e;
        envSlowChunk[k] = s;
        valleyChunk[k] = valley;
        peakChunk[k] = peak;
        floorMinimumChunk[k] = floorMin;
    }

    // The per-sample step reads the followers from these arrays; env.previousSample, the history
    // and the sample count are only used here.
    env.previousSample = previous;
    env.slowHistoryPos = historyPos;
    env.sampleCount = count;

    for (int j = 0; j < len; ++j)
    {
        const auto k = (size_t)j;
        const float fast = envFastChunk[k], slow = envSlowChunk[k];
        floorRatioChunk[k] = slow > 0.001f ? fast / slow : 1.0f;
        fastSlowRatioChunk[k] = fast / std::max (slow, 0.001f);
    }
}
