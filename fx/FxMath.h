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
} // namespace fxmath
