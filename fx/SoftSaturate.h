#pragma once

#include <cmath>

/** The rational soft saturator shared by the delay, the flanger and the waveshaper: 0 at 0, a slope
    of about 0.97 near 0, approaching ±1. The argument is clamped first: above about 10 the result is
    already ±1 within float precision, and for |v| beyond ~1e5 the quartic term would overflow to
    inf/inf = NaN. */
inline float softSaturate (float v) noexcept
{
    v = v > 50.0f ? 50.0f : (v < -50.0f ? -50.0f : v);
    const float a = std::abs (v);
    const float v2 = v * v;
    const float n = v * (0.77306265f + a + a * a * a * (0.7571185f + 0.013933236f * v2 * v2));
    return n / (std::abs (n) + 0.7959565f);
}
