#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

/** The transient detector's own scalar helper, beside the shared ones its source files use. */
namespace detector_math
{
using dspmath::decibelGainUnclamped;
using dspmath::finiteOr;
using dspmath::flushTiny;
using dspmath::smoothToward;

/** A block step of a working threshold; a non-finite result never replaces a finite value. */
inline float glide (float current, float target, float blockCoefficient)
{
    const float next = (current - target) * blockCoefficient + target;
    if (std::isfinite (next))
        return next;
    return std::isfinite (target) ? target : current;
}
} // namespace detector_math
