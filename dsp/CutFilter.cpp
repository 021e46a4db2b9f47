#include "dsp/CutFilter.h"

#include "params/ParameterTable.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kFixedDamping = 1.4144272f; // 1 / 0.707

void setCoefficients (SvfSection& s, float g, float k) noexcept
{
    s.g = g;
    s.k = k;
    s.a1 = 1.0f / ((k + g) * g + 1.0f);
    s.a2 = g * s.a1;
    s.a3 = g * s.a2;
}
} // namespace

int cutSlopeIndex (float value) noexcept
{
    if (!(value >= 0.0f)) // negative or NaN
        return 0;
    if (value >= 9.0f)
        return 9;
    return (int)value;
}

float cutoffForDesign (float frequencyHz, float sampleRate) noexcept
{
    if (!(frequencyHz >= 20.0f))
        return 20.0f;
    const float ceiling = 0.45f * sampleRate;
    return frequencyHz < ceiling ? frequencyHz : ceiling;
}

float prewarp (float cutoffHz, float sampleRate) noexcept
{
    return std::tan (cutoffHz * kPi / sampleRate);
}

float clampQ (float q) noexcept
{
    if (!(q >= 0.025f))
        return 0.025f;
    return q > 40.0f ? 40.0f : q;
}

void CutFilter::setSlope (int slopeIndex) noexcept
{
    slopeIndex = slopeIndex < 0 ? 0 : (slopeIndex > 9 ? 9 : slopeIndex);
    const int n = kCutSlopeSections[slopeIndex];

    for (int i = n; i < numSections; ++i)
        sections[(size_t)i].s1 = sections[(size_t)i].s2 = 0.0f;

    numSections = n;

    const bool f = kCutSlopeFirstOrder[slopeIndex];
    if (hasFirstOrder && !f)
        firstOrderState = 0.0f;

    hasFirstOrder = f;
}

void CutFilter::reset() noexcept
{
    for (auto& s : sections)
        s.s1 = s.s2 = 0.0f;

    firstOrderState = 0.0f;
}

void designCutFilter (CutFilter& filter, float frequencyHz, float q, float sampleRate) noexcept
{
    const float g = prewarp (cutoffForDesign (frequencyHz, sampleRate), sampleRate);

    if (filter.numSections >= 1)
    {
        const bool brickwall = filter.numSections > 15;
        const float k0 = brickwall ? kFixedDamping : 1.0f / clampQ (q);

        for (int i = 0; i < filter.numSections; ++i)
            setCoefficients (filter.sections[(size_t)i], g, i == 0 ? k0 : kFixedDamping);
    }

    if (filter.hasFirstOrder)
        filter.firstOrderCoeff = g / (1.0f + g);
}
