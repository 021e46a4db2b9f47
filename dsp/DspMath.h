#pragma once

#include <cmath>

/** The scalar helpers of the whole audio path, written once: guards for values that may arrive
    non-finite, the one-pole step, and decibels to gain. The detector, the lane stages, the
    pipeline and the effects all use these, so that one expression gives one result everywhere. */
namespace dspmath
{
/** `v` when it is finite, else `fallback`. */
inline float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

/** `v` clamped to lo…hi, `fallback` when `v` is not finite. */
inline float clampFinite (float v, float lo, float hi, float fallback) noexcept
{
    if (!std::isfinite (v))
        return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

/** Clamps in floating point; NaN lands on the lower bound and ±∞ on the nearer one, so nothing
    non-finite gets through. */
inline float clampToRange (float v, float lo, float hi) noexcept
{
    return std::fmin (std::fmax (v, lo), hi);
}

/** Values this small are treated as silence, so envelopes settle to exactly zero. */
inline float flushTiny (float v) noexcept
{
    return std::abs (v) < 1.0e-20f ? 0.0f : v;
}

/** One-pole step y = (y − x)·c + x, flushed to zero when tiny. */
inline float smoothToward (float value, float target, float coefficient) noexcept
{
    return flushTiny ((value - target) * coefficient + target);
}

/** The per-sample parameter glide of the time effects: `smoothed` moves by `coefficient` of the
    way to `target` clamped to lo…hi (a non-finite target clamps as clampToRange says). */
inline void clampThenSmooth (float& smoothed, float target, float lo, float hi, float coefficient) noexcept
{
    smoothed += coefficient * (clampToRange (target, lo, hi) - smoothed);
}

/** True, with `last` set to `value`, when `value` has moved more than `step` away from `last`:
    the gate in front of a costly recomputation from a clamped parameter (a NaN never passes). */
inline bool movedPast (float& last, float value, float step) noexcept
{
    if (!(std::abs (value - last) > step))
        return false;
    last = value;
    return true;
}

/** The linear gain of a decibel value, with no floor. */
inline float decibelGainUnclamped (float dB) noexcept
{
    return std::pow (10.0f, 0.05f * dB);
}

/** The linear gain of a decibel value; −100 dB and below is silence. */
inline float decibelGain (float dB) noexcept
{
    return dB > -100.0f ? decibelGainUnclamped (dB) : 0.0f;
}
} // namespace dspmath
