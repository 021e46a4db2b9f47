#pragma once

#include "fx/reverb/ReverbVec4.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/** Clamps v to [lo, hi] in floating point; NaN gives lo. Used before every float-to-index conversion. */
inline float clampForIndex (float v, float lo, float hi) noexcept
{
    return std::max (lo, std::min (v, hi));
}

/** Smallest power of two that is at least n, starting from 1. */
inline int nextPowerOfTwoAtLeast (int n) noexcept
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

/** A modulated Schroeder allpass with a linearly interpolated delay of length + v samples. */
struct ReverbAllpass
{
    std::vector<float> buffer;
    int writeIndex = 0;
    int mask = 0;
    float gain = 0.0f;
    int length = 1;

    /** Allocates a zeroed power-of-two buffer of at least bufferSize samples. */
    void allocate (int bufferSize, int delayLength, float newGain)
    {
        buffer.assign ((size_t)nextPowerOfTwoAtLeast (bufferSize), 0.0f);
        mask = (int)buffer.size() - 1;
        writeIndex = 0;
        length = delayLength;
        gain = newGain;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    /** One sample with the delay modulated by v samples (limited to 1 … length + 3). */
    float process (float x, float v) noexcept
    {
        const float d = clampForIndex ((float)length + v, 1.0f, (float)length + 3.0f);
        const int n = (int)d;
        const float f = d - (float)n;
        const float r0 = buffer[(size_t)((writeIndex - n) & mask)];
        const float r1 = buffer[(size_t)((writeIndex - n - 1) & mask)];
        const float y = r0 + (r1 - r0) * f;
        const float w = x - gain * y;
        buffer[(size_t)writeIndex] = w;
        writeIndex = (writeIndex + 1) & mask;
        return gain * w + y;
    }

    /** Processes x[0 … n-1] in place as n calls of `process`, the k-th modulated by
        modulationScale * lfo[k]. Four samples go side by side, with the same arithmetic, wherever
        all four delays reach at least four samples back (none reads another's write). */
    void processRun (float* x, const float* lfo, float modulationScale, int n) noexcept
    {
        using namespace reverb_simd;
        const Float4 base = Float4::broadcast ((float)length);
        const Float4 longest = Float4::broadcast ((float)length + 3.0f);
        const Float4 shortest = Float4::broadcast (1.0f), safe = Float4::broadcast (4.0f);
        const Float4 scale = Float4::broadcast (modulationScale), g = Float4::broadcast (gain);
        const Int4 one = Int4::broadcast (1), wrap = Int4::broadcast (mask);
        alignas (16) static constexpr int32_t kLanes[4] = {0, 1, 2, 3};
        alignas (16) int32_t newer[4], older[4];
        alignas (16) float r0[4], r1[4], written[4];
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const Float4 d = max (min (longest, base + scale * loadUnaligned (lfo + k)), shortest);
            if (less (d, safe).any())
            {
                for (int j = k; j < k + 4; ++j)
                    x[j] = process (x[j], modulationScale * lfo[j]);
                continue;
            }
            const Int4 whole = truncate (d);
            const Float4 f = d - toFloat (whole);
            // Usually the four delays share their whole part, so the reads are four consecutive
            // samples each, unless they wrap around the ring.
            const int32_t shared = firstLane (whole);
            const int32_t newest = (writeIndex - shared) & mask;
            Float4 first, second;
            if (equal (whole, Int4::broadcast (shared)).all() && newest >= 1 && newest + 3 <= mask)
            {
                first = loadUnaligned (buffer.data() + newest);
                second = loadUnaligned (buffer.data() + newest - 1);
            }
            else
            {
                const Int4 back = Int4::broadcast (writeIndex) + Int4::load (kLanes) - whole;
                (back & wrap).store (newer);
                ((back - one) & wrap).store (older);
                for (int j = 0; j < 4; ++j)
                {
                    r0[j] = buffer[(size_t)newer[j]];
                    r1[j] = buffer[(size_t)older[j]];
                }
                first = Float4::load (r0);
                second = Float4::load (r1);
            }
            const Float4 y = first + (second - first) * f;
            const Float4 w = loadUnaligned (x + k) - g * y;
            if (writeIndex + 3 <= mask)
            {
                storeUnaligned (buffer.data() + writeIndex, w);
            }
            else
            {
                w.store (written);
                for (int j = 0; j < 4; ++j)
                    buffer[(size_t)((writeIndex + j) & mask)] = written[j];
            }
            writeIndex = (writeIndex + 4) & mask;
            storeUnaligned (x + k, g * w + y);
        }
        for (; k < n; ++k)
            x[k] = process (x[k], modulationScale * lfo[k]);
    }
};
