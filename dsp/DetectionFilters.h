#pragma once

#include "dsp/DetectionFilter.h"

#include <cmath>

/** The transient detector's two detection filters (0 = threshold A, 1 = threshold B) and the
    values they were last designed from. A new object designs both at its first refresh. */
struct DetectionFilters
{
    DetectionFilter filters[2];
    float cache[2 * kDetectionFilterValues];

    DetectionFilters() noexcept;

    /** Once per block, before the detection loop: redesigns a threshold's pair when its values
        in the snapshot differ from the cache. */
    void refresh (const float* snapshot, float sampleRate) noexcept;

    /** The detection values of one mono input sample (already made finite): both thresholds
        filter x itself. With both cuts of a threshold off its value is |x|. */
    void process (float x, float& dA, float& dB) noexcept
    {
        float xa = x, xb = x;
        filterDetectionPair (filters[0], filters[1], xa, xb);
        dA = std::abs (xa);
        dB = std::abs (xb);
    }

    /** process() over a block, faster: the filters run block by block. x may be dA or dB. */
    void processBlock (const float* x, float* dA, float* dB, int numSamples) noexcept;
};
