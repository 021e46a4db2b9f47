#pragma once

#include "fx/ReverbAllpass.h"

#include <cmath>
#include <vector>

/** The reverb's octave-up shimmer voice: two crossfaded read heads sweeping through a short buffer at
    twice the playback speed. */
struct ReverbOctaveShifter
{
    std::vector<float> buffer;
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
        buffer.assign ((size_t)nextPowerOfTwoAtLeast ((int)(0.2f * sampleRate)), 0.0f);
        mask = (int)buffer.size() - 1;
        restartDelay = 0.05f * sampleRate;
        phaseIncrement = 40.0f / sampleRate;
        restart();
    }

    /** Heads and phase back to their start; the buffer is left alone. */
    void restart() noexcept
    {
        writeIndex = 0;
        phase = 0.0f;
        headA = 0.0f;
        headB = 0.5f * restartDelay;
    }

    /** Records x. The buffer is written every sample, even while the shimmer is off, so that turning
        it on again plays the current signal and not what was left from the last time; the heads only
        move while `produce` is set, and the result is 0 otherwise. */
    float process (float x, bool produce) noexcept
    {
        buffer[(size_t)writeIndex] = x;
        float out = 0.0f;
        if (produce)
        {
            const float q = phase + 0.5f >= 1.0f ? phase - 0.5f : phase + 0.5f;
            const float a = read ((float)writeIndex - headA);
            const float b = read ((float)writeIndex - headB);
            headA -= ratio - 1.0f;
            headB -= ratio - 1.0f;
            constexpr float twoPi = 6.28318530717958647692f;
            out = (0.5f - 0.5f * std::cos (twoPi * phase)) * a + (0.5f - 0.5f * std::cos (twoPi * q)) * b;

            phase += phaseIncrement;
            if (phase >= 1.0f)
            {
                phase -= 1.0f;
                headA = restartDelay;
            }
            if (q + phaseIncrement >= 1.0f)
                headB = restartDelay;
        }
        writeIndex = (writeIndex + 1) & mask;
        return out;
    }

private:
    float read (float position) const noexcept
    {
        const float size = (float)buffer.size();
        position = clampForIndex (position, -4.0f * size, 4.0f * size);
        while (position < 0.0f)
            position += size;
        const int i0 = (int)position;
        const float f = position - (float)i0;
        const float r0 = buffer[(size_t)(i0 & mask)];
        const float r1 = buffer[(size_t)((i0 + 1) & mask)];
        return r0 + (r1 - r0) * f;
    }
};
