#include "dsp/DetectionFilters.h"

#include "params/ParameterIndex.h"

DetectionFilters::DetectionFilters() noexcept
{
    for (auto& v : cache)
        v = -1.0f;
}

void DetectionFilters::refresh (const float* snapshot, float sampleRate) noexcept
{
    for (int t = 0; t < 2; ++t)
    {
        const float* p = snapshot + pidx::TD_EQ_LOWCUT_A + pidx::kDetectionFilterStride * (size_t)t;
        if (detectionFilterValuesChanged (cache + kDetectionFilterValues * t, p))
            updateDetectionFilter (filters[t], p, sampleRate);
    }
}
