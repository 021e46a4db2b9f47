#pragma once

#include <algorithm>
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
};
