#pragma once

#include <cmath>

/** Small guards shared by the sample effects: settings and samples may arrive non-finite. */
namespace fxmath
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

/** The dry and wet gains of an equal-power mix. They are re-derived only when the mix has moved by
    more than 0.005 since the last time: two square roots per sample would cost more than the mix. */
struct EqualPowerMix
{
    float dry = 1.0f, wet = 0.0f;
    float derivedAt = -1.0f;

    void follow (float mix) noexcept
    {
        if (std::abs (mix - derivedAt) > 0.005f)
        {
            derivedAt = mix;
            wet = std::sqrt (mix);
            dry = std::sqrt (1.0f - mix);
        }
    }
};
} // namespace fxmath
