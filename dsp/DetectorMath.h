#pragma once

#include <algorithm>
#include <cmath>

/** Small scalar helpers shared by the transient detector's source files. */
namespace detector_math
{
/** Values this small are treated as silence, so envelopes settle to exactly zero. */
inline float flushTiny (float v)
{
    return std::abs (v) < 1.0e-20f ? 0.0f : v;
}

inline float finiteOrZero (float v)
{
    return std::isfinite (v) ? v : 0.0f;
}

/** One-pole step y = (y − x)·c + x, flushed to zero when tiny. */
inline float smoothToward (float value, float target, float coefficient)
{
    return flushTiny ((value - target) * coefficient + target);
}

/** A block step of a working threshold; a non-finite result never replaces a finite value. */
inline float glide (float current, float target, float blockCoefficient)
{
    const float next = (current - target) * blockCoefficient + target;
    if (std::isfinite (next))
        return next;
    return std::isfinite (target) ? target : current;
}

inline float decibelsToGainUnclamped (float dB)
{
    return std::pow (10.0f, 0.05f * dB);
}
} // namespace detector_math
