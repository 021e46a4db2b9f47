/*
 * Scales the sample by gain, saturates it with the positive and negative halves driven
 * differently, optionally folds peaks back below a threshold, then applies a loudness factor and
 * the dry/wet blend.
 */
#include "fx/WaveshaperEffect.h"

#include "fx/SoftSaturate.h"

#include <cmath>
#include <cstdint>
#include <cstring>

float WaveshaperEffect::fastInverseSqrt (float b) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &b, sizeof (bits));
    bits = 0x5F3759DFu - (bits >> 1);
    float g;
    std::memcpy (&g, &bits, sizeof (g));
    return g * (1.5f - 0.5f * b * g * g);
}

float WaveshaperEffect::shape (const FxSlotParams::Waveshaper& params, float x) noexcept
{
    const float b = 1.0f + 0.19f * params.gain;
    const float u = b * x;
    // Dividing by c keeps the slope near zero but limits that half to ±1/c.
    const float c = u >= 0.0f ? 1.0f + 2.0f * params.asym : 1.0f + 0.5f * params.asym;
    float f = softSaturate (u * c) / c;

    const float fold = params.fold;
    if (fold * 0.01f > 0.001f)
    {
        const float t = 1.0f - 0.008f * fold;
        if (std::abs (f) > t)
        {
            const float e = std::abs (f) - t;
            const float period = 2.0f * t;
            // For example, fold 50 gives t 0.6; |f| 0.9 reflects to 0.3, and odd k bounces back
            // upward.
            const float k = std::trunc (e / period);
            float l = e - k * period;
            if (std::fmod (k, 2.0f) != 0.0f)
                l = period - l;
            f = f > 0.0f ? t - l : -(t - l);
        }
    }

    const float y = (1.0f + 0.015f * fold) * fastInverseSqrt (b) * f;
    return x + params.dryWet * 0.01f * (y - x);
}
