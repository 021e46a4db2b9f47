/*
 * updateLaneEq compares each band's six values bitwise with a cached copy and redesigns only the
 * bands that differ. Processing walks the bands in order: consecutive single-section bands that
 * are on run as one SVF cascade, and each cut runs on its own between them. setLaneEqSampleRate
 * sets the cached enable to -1 and refills the band caches, so the next update re-applies every
 * band unless the enable itself is -1. It then rests all states.
 */
#include "dsp/LaneOutputEq.h"

#include "dsp/SvfCascade.h"

#include <cstring>

void updateLaneEq (LaneOutputEq& eq, const float* laneParams) noexcept
{
    const float enable = laneParams[pidx::LANE_OUT_EQ_ENABLE];
    // Written as !(==) so that a NaN enable counts as a change on every block.
    const bool enableChanged = !(enable == eq.cachedEnable);
    eq.cachedEnable = enable;

    for (int b = 0; b < LaneOutputEq::numBands; ++b)
    {
        const float* p = laneParams + pidx::LANE_OUT_EQ_FIRST_BAND + pidx::kBandStride * (size_t)b;
        auto* cached = eq.cachedBands[b];

        // memcmp compares bits, so -0.0 against 0.0 counts as a change, while a value with
        // unchanged bits does not.
        if (!enableChanged && std::memcmp (p, cached, sizeof (eq.cachedBands[b])) == 0)
            continue;

        const auto type = bandTypeForBand (b + 1, p[pidx::BAND_TYPE]);
        // A band whose lane is disabled is still updated with on false, so switching the lane back
        // on restarts it from rest.
        const bool on = enable > 0.5f && p[pidx::BAND_ON] > 0.5f;
        updateBandCoefficients (eq.bands[b], p, type, on, eq.sampleRate);
        std::memcpy (cached, p, sizeof (eq.cachedBands[b]));
    }
}

namespace
{
bool isSectionBand (const EqBandFilter& band) noexcept
{
    return band.type != EqBandType::lowCut && band.type != EqBandType::highCut;
}

/** Runs several consecutive single-section bands as one cascade over the block rather than band
    by band: the bands' recurrences then overlap in the processor. Each band still sees exactly
    the samples it would see band by band, so the result is bit-identical. */
void processSectionBands (EqBandFilter* const* bands, int count, int firstChannel, float* const* channels,
                          int numChannels, int numSamples) noexcept
{
    if (count <= 0)
        return;

    SvfCascadeCoeffs coeffs;
    SvfCascadeState states[2];
    coeffs.clear();
    coeffs.numSections = count;

    for (int j = 0; j < count; ++j)
    {
        const auto& b = *bands[j];
        // Each band becomes exactly one section of the cascade, in run order.
        coeffs.setSection (j, b.a1, b.a2, b.a3, b.m0, b.m1, b.m2);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        // States are copied in from each band's slot for firstChannel + c and written back after
        // the run. This lets the band's own state carry across blocks. In the mono call
        // firstChannel selects slot 0 or 1.
        states[c].clear();
        for (int j = 0; j < count; ++j)
        {
            states[c].s1[j] = bands[j]->s1[firstChannel + c];
            states[c].s2[j] = bands[j]->s2[firstChannel + c];
        }
    }

    if (numChannels == 2)
        runSvfCascadePair (SvfOutput::mix, coeffs, states[0], channels[0], coeffs, states[1], channels[1],
                           numSamples);
    else
        runSvfCascade (SvfOutput::mix, coeffs, states[0], channels[0], numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int j = 0; j < count; ++j)
        {
            bands[j]->s1[firstChannel + c] = states[c].s1[j];
            bands[j]->s2[firstChannel + c] = states[c].s2[j];
        }
}

/** The bands that are on, in order: runs of single-section bands together, cuts on their own.
    channels holds either channel `channel` alone or both channels (then channel is 0). */
void processBands (LaneOutputEq& eq, int channel, float* const* channels, int numChannels,
                   int numSamples) noexcept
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

        // The pending run is flushed before the cut so the band order holds. For example, with
        // bands 2 and 3 Bell and band 8 High Cut, bands 2–3 run as one cascade and band 8 runs
        // after them.
        processSectionBands (run, runLength, channel, channels, numChannels, numSamples);
        runLength = 0;

        if (numChannels == 2)
            processBandStereo (band, channels[0], channels[1], numSamples);
        else
            processBand (band, channel, channels[0], numSamples);
    }

    // Any bands after the last cut, or all of them if no cut is on, run here.
    processSectionBands (run, runLength, channel, channels, numChannels, numSamples);
}
} // namespace

void processLaneEq (LaneOutputEq& eq, int channel, float* samples, int numSamples) noexcept
{
    // Any other channel index returns with the samples untouched.
    if (channel != 0 && channel != 1)
        return;
    float* channels[] = {samples};
    processBands (eq, channel, channels, 1, numSamples);
}

void processLaneEqStereo (LaneOutputEq& eq, float* left, float* right, int numSamples) noexcept
{
    float* channels[] = {left, right};
    processBands (eq, 0, channels, 2, numSamples);
}

bool laneEqHasBandOn (const LaneOutputEq& eq) noexcept
{
    for (const auto& band : eq.bands)
        if (band.on)
            return true;
    return false;
}

void resetLaneEq (LaneOutputEq& eq) noexcept
{
    for (auto& band : eq.bands)
        band.resetState();
}

void setLaneEqSampleRate (LaneOutputEq& eq, float sampleRate) noexcept
{
    eq.sampleRate = sampleRate;
    // This refills the cache and sets cachedEnable to -1, so the next updateLaneEq sees
    // enableChanged for any enable other than -1 and recomputes every band.
    std::memset (eq.cachedBands, 0xFF, sizeof (eq.cachedBands));
    eq.cachedEnable = -1.0f;
    // New coefficients start from zeroed states.
    resetLaneEq (eq);
}
