#pragma once

#include "fx/reverb/ReverbAllpass.h"

#include <array>
#include <cmath>
#include <vector>

/** The reverb's octave-up shimmer voice for both sides: per side, two crossfaded read heads sweeping
    through a short buffer at twice the playback speed. The sides share their heads and crossfade
    phase (they always restart and move together), so the crossfade weights are computed once. */
struct ReverbOctaveShifter
{
    std::array<std::vector<float>, 2> buffers;
    int writeIndex = 0;
    int mask = 0;
    float phase = 0.0f;
    float headA = 0.0f;
    float headB = 0.0f;
    float restartDelay = 0.0f;
    float ratio = 2.0f;
    float phaseIncrement = 0.0f;

    void allocate (float sampleRate)
    {
        for (auto& buffer : buffers)
            buffer.assign ((size_t)nextPowerOfTwoAtLeast ((int)(0.2f * sampleRate)), 0.0f);
        mask = (int)buffers[0].size() - 1;
        restartDelay = 0.05f * sampleRate;
        phaseIncrement = 40.0f / sampleRate;
        restart();
    }

    /** Heads and phase back to their start; the buffers are left alone. */
    void restart() noexcept
    {
        writeIndex = 0;
        phase = 0.0f;
        headA = 0.0f;
        headB = 0.5f * restartDelay;
    }

    /** Records n samples (at most 16) per side. The buffers are written every sample, even while the
        shimmer is off, so that turning it on again plays the current signal and not what was left
        from the last time; the heads only move while produce[k] is set, and the results are 0
        otherwise. The crossfade cosines are found first in a loop of their own, so that the calls
        do not break up the reads. */
    void processRun (const float* left, const float* right, float* outLeft, float* outRight,
                     const bool* produce, int n) noexcept
    {
        alignas (16) float cosines[16] = {};
        float p = phase;
        bool anyProduced = false;
        for (int k = 0; k < n; ++k)
        {
            if (produce[k])
            {
                anyProduced = true;
                cosines[k] = p;
                p += phaseIncrement;
                if (p >= 1.0f)
                    p -= 1.0f;
            }
        }
        // With the shimmer off the voice only records.
        if (anyProduced)
            for (int k = 0; k < n; k += 4)
                cosineOfCycles (reverb_simd::Float4::load (cosines + k)).store (cosines + k);
        // The heads and phase stay in locals: the buffers' writes could otherwise alias them.
        float* const leftBuffer = buffers[0].data();
        float* const rightBuffer = buffers[1].data();
        float phaseNow = phase, headANow = headA, headBNow = headB;
        int index = writeIndex;
        for (int k = 0; k < n; ++k)
        {
            leftBuffer[(size_t)index] = left[k];
            rightBuffer[(size_t)index] = right[k];
            outLeft[k] = outRight[k] = 0.0f;
            if (produce[k])
            {
                const float q = phaseNow + 0.5f >= 1.0f ? phaseNow - 0.5f : phaseNow + 0.5f;
                const Position a = locate ((float)index - headANow);
                const Position b = locate ((float)index - headBNow);
                headANow -= ratio - 1.0f;
                headBNow -= ratio - 1.0f;
                // The heads are half a cycle apart, so one cosine serves both windows.
                const float weightA = 0.5f - 0.5f * cosines[k];
                const float weightB = 0.5f + 0.5f * cosines[k];
                outLeft[k] = weightA * read (leftBuffer, a) + weightB * read (leftBuffer, b);
                outRight[k] = weightA * read (rightBuffer, a) + weightB * read (rightBuffer, b);

                phaseNow += phaseIncrement;
                if (phaseNow >= 1.0f)
                {
                    phaseNow -= 1.0f;
                    headANow = restartDelay;
                }
                if (q + phaseIncrement >= 1.0f)
                    headBNow = restartDelay;
            }
            index = (index + 1) & mask;
        }
        phase = phaseNow;
        headA = headANow;
        headB = headBNow;
        writeIndex = index;
    }

private:
    static constexpr float twoPi = 6.28318530717958647692f;

    /** cos (2π p) for p in [0, 1), within a few float roundings: cos (2π p) = -sin (2π (1/4 - |p - 1/2|)),
        whose argument lies in [-π/2, π/2], where the sine's series to the 11th power is accurate to
        about 6e-8. */
    static reverb_simd::Float4 cosineOfCycles (reverb_simd::Float4 p) noexcept
    {
        using namespace reverb_simd;
        const Float4 x = p - Float4::broadcast (0.5f);
        const Float4 distance = max (x, Float4::broadcast (0.0f) - x);
        const Float4 a = (Float4::broadcast (0.25f) - distance) * Float4::broadcast (twoPi);
        const Float4 a2 = a * a;
        Float4 series = Float4::broadcast (-1.0f / 39916800.0f);
        series = series * a2 + Float4::broadcast (1.0f / 362880.0f);
        series = series * a2 + Float4::broadcast (-1.0f / 5040.0f);
        series = series * a2 + Float4::broadcast (1.0f / 120.0f);
        series = series * a2 + Float4::broadcast (-1.0f / 6.0f);
        series = series * a2 + Float4::broadcast (1.0f);
        return Float4::broadcast (0.0f) - a * series;
    }

    struct Position
    {
        int index;
        float fraction;
    };

    /** Where a read head at `position` falls: both sides' buffers have the same size. */
    Position locate (float position) const noexcept
    {
        const float size = (float)buffers[0].size();
        position = clampForIndex (position, -4.0f * size, 4.0f * size);
        while (position < 0.0f)
            position += size;
        const int i0 = (int)position;
        return {i0, position - (float)i0};
    }

    float read (const float* buffer, Position p) const noexcept
    {
        const float r0 = buffer[(size_t)(p.index & mask)];
        const float r1 = buffer[(size_t)((p.index + 1) & mask)];
        return r0 + (r1 - r0) * p.fraction;
    }
};
