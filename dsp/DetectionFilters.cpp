/*
 * Keeps the two thresholds' detection filters in step with the snapshot and turns a mono block
 * into two rectified levels.
 */
#include "dsp/DetectionFilters.h"

#include "params/ParameterIndex.h"

DetectionFilters::DetectionFilters() noexcept
{
    // Every entry starts at −1, so the first refresh redesigns a threshold unless all eight of its
    // values are −1.
    for (auto& v : cache)
        v = -1.0f;
}

void DetectionFilters::refresh (const float* snapshot, float sampleRate) noexcept
{
    for (int t = 0; t < 2; ++t)
    {
        // Threshold B's rows sit one stride after threshold A's.
        const float* p = snapshot + pidx::TD_EQ_LOWCUT_A + pidx::kDetectionFilterStride * (size_t)t;
        if (detectionFilterValuesChanged (cache + kDetectionFilterValues * t, p))
            updateDetectionFilter (filters[t], p, sampleRate);
    }
}

void DetectionFilters::processBlock (const float* x, float* dA, float* dB, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = x[i];
        // Copying first lets x alias dA or dB, since each x[i] is read before index i is written.
        dA[i] = v;
        dB[i] = v;
    }

    filterDetectionBlockPair (filters[0], filters[1], dA, dB, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        dA[i] = std::abs (dA[i]);
        dB[i] = std::abs (dB[i]);
    }
}
