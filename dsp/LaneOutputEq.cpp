#include "dsp/LaneOutputEq.h"

#include <cstring>

void updateLaneEq (LaneOutputEq& eq, const float* laneParams) noexcept
{
    const float enable = laneParams[pidx::LANE_OUT_EQ_ENABLE];
    const bool enableChanged = !(enable == eq.cachedEnable);
    eq.cachedEnable = enable;

    for (int b = 0; b < LaneOutputEq::numBands; ++b)
    {
        const float* p = laneParams + pidx::LANE_OUT_EQ_FIRST_BAND + pidx::kBandStride * (size_t)b;
        auto* cached = eq.cachedBands[b];

        if (!enableChanged && std::memcmp (p, cached, sizeof (eq.cachedBands[b])) == 0)
            continue;

        const auto type = bandTypeForBand (b + 1, p[pidx::BAND_TYPE]);
        const bool on = enable > 0.5f && p[pidx::BAND_ON] > 0.5f;
        updateBandCoefficients (eq.bands[b], p, type, on, eq.sampleRate);
        std::memcpy (cached, p, sizeof (eq.cachedBands[b]));
    }
}

void processLaneEq (LaneOutputEq& eq, int channel, float* samples, int numSamples) noexcept
{
    for (auto& band : eq.bands)
        if (band.on)
            processBand (band, channel, samples, numSamples);
}

namespace
{
bool isSectionBand (const EqBandFilter& band) noexcept
{
    return band.type != EqBandType::lowCut && band.type != EqBandType::highCut;
}

/** Runs several consecutive single-section bands sample by sample rather than band by band: the
    bands' recurrences then overlap in the processor. Each band still sees exactly the samples it
    would see band by band, so the result is bit-identical. */
void processSectionBandsStereo (EqBandFilter* const* bands, int count, float* left, float* right,
                                int numSamples) noexcept
{
    if (count <= 0)
        return;

    struct Lane
    {
        float a1, a2, a3, m0, m1, m2, s1l, s2l, s1r, s2r;
    };
    Lane lanes[LaneOutputEq::numBands];

    for (int j = 0; j < count; ++j)
    {
        const auto& b = *bands[j];
        lanes[j] = {b.a1, b.a2, b.a3, b.m0, b.m1, b.m2, b.s1[0], b.s2[0], b.s1[1], b.s2[1]};
    }

    for (int i = 0; i < numSamples; ++i)
    {
        float xl = left[i], xr = right[i];
        for (int j = 0; j < count; ++j)
        {
            auto& q = lanes[j];
            const float dl = xl - q.s2l, dr = xr - q.s2r;
            const float bl = q.a1 * q.s1l + q.a2 * dl, br = q.a1 * q.s1r + q.a2 * dr;
            const float ll = q.s2l + q.a2 * q.s1l + q.a3 * dl, lr = q.s2r + q.a2 * q.s1r + q.a3 * dr;
            q.s1l = 2.0f * bl - q.s1l;
            q.s1r = 2.0f * br - q.s1r;
            q.s2l = 2.0f * ll - q.s2l;
            q.s2r = 2.0f * lr - q.s2r;
            xl = (q.m0 * xl + q.m1 * bl) + q.m2 * ll;
            xr = (q.m0 * xr + q.m1 * br) + q.m2 * lr;
        }
        left[i] = xl;
        right[i] = xr;
    }

    for (int j = 0; j < count; ++j)
    {
        auto& b = *bands[j];
        b.s1[0] = lanes[j].s1l;
        b.s2[0] = lanes[j].s2l;
        b.s1[1] = lanes[j].s1r;
        b.s2[1] = lanes[j].s2r;
    }
}
} // namespace

void processLaneEqStereo (LaneOutputEq& eq, float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    EqBandFilter* run[LaneOutputEq::numBands];
    int runLength = 0;

    for (auto& band : eq.bands)
    {
        if (!band.on)
            continue;

        if (isSectionBand (band))
        {
            run[runLength++] = &band;
            continue;
        }

        processSectionBandsStereo (run, runLength, left, right, numSamples);
        runLength = 0;
        processBandStereo (band, left, right, numSamples);
    }

    processSectionBandsStereo (run, runLength, left, right, numSamples);
}

void resetLaneEq (LaneOutputEq& eq) noexcept
{
    for (auto& band : eq.bands)
        band.resetState();
}

void setLaneEqSampleRate (LaneOutputEq& eq, float sampleRate) noexcept
{
    eq.sampleRate = sampleRate;
    std::memset (eq.cachedBands, 0xFF, sizeof (eq.cachedBands));
    eq.cachedEnable = -1.0f;
    resetLaneEq (eq);
}
