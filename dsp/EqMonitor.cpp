/*
 * Replaces the main output with one threshold's detection filter pair while that threshold's solo
 * switch is on. process reads both solo switches and redesigns a soloed threshold's two filters
 * only when its values differ from its slice of the cache. It then picks one pair and filters the
 * first one or two channels in place.
 */
#include "dsp/EqMonitor.h"

#include "params/ParameterIndex.h"

EqMonitor::EqMonitor() noexcept
{
    invalidateDesign();
}

void EqMonitor::invalidateDesign() noexcept
{
    for (auto& v : cache)
        v = -1.0f;
}

void EqMonitor::reset() noexcept
{
    for (auto& pair : filters)
        for (auto& f : pair)
        {
            f.lowCut.reset();
            f.highCut.reset();
        }
}

void EqMonitor::process (const float* snapshot, float sampleRate, float* const* channels, int numChannels,
                         int numSamples) noexcept
{
    const bool solo[2] = {snapshot[pidx::TD_EQ_SOLO_A] > 0.5f, snapshot[pidx::TD_EQ_SOLO_B] > 0.5f};
    if (!solo[0] && !solo[1])
        return;

    for (int t = 0; t < 2; ++t)
    {
        if (!solo[t])
            continue;

        // Threshold B's values start kDetectionFilterStride floats after A's, and its cache slice
        // starts kDetectionFilterValues floats after A's.
        const float* p = snapshot + pidx::TD_EQ_LOWCUT_A + pidx::kDetectionFilterStride * (size_t)t;
        if (detectionFilterValuesChanged (cache + kDetectionFilterValues * t, p))
        {
            // Both channels get the same design; only channel 0's filter is asked for anyCutOn
            // below.
            updateDetectionFilter (filters[t][0], p, sampleRate);
            updateDetectionFilter (filters[t][1], p, sampleRate);
        }
    }

    int chosen = -1;
    if (solo[0] && !solo[1])
        chosen = 0;
    else if (solo[1] && !solo[0])
        chosen = 1;
    else if (filters[0][0].anyCutOn())
        chosen = 0;
    else if (filters[1][0].anyCutOn())
        chosen = 1;

    // With both solos on and no cut on in either pair, chosen stays -1 and the signal passes
    // unchanged. The designs above are refreshed even for an empty block.
    if (chosen < 0 || numSamples <= 0)
        return;

    auto& pair = filters[chosen];

    if (numChannels >= 2)
        filterDetectionBlockPair (pair[0], pair[1], channels[0], channels[1], numSamples);
    else if (numChannels == 1)
        filterDetectionBlock (pair[0], channels[0], numSamples);
}
