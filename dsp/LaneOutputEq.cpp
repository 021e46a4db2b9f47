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
