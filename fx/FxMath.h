#pragma once

#include <cmath>

/** Small pieces shared by the effects (the scalar guards live in dsp/DspMath.h). */
namespace fxmath
{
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
