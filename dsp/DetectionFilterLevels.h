#pragma once

#include "dsp/DetectionFilters.h"
#include "dsp/DetectionLevelSource.h"

/** The detection filters as the transient detector's level source: each threshold hears the
    detector's mono input through its own low and high cut. With both cuts of a threshold off (the
    defaults) its level is |x|, bit for bit. */
class DetectionFilterLevels final : public DetectionLevelSource
{
public:
    void update (const float* snapshot, float sampleRate) override { filters.refresh (snapshot, sampleRate); }

    void process (const float* x, float* levelA, float* levelB, int n) override
    {
        filters.processBlock (x, levelA, levelB, n);
    }

    /** The filters, for tests to inspect. */
    const DetectionFilters& getFilters() const noexcept { return filters; }

private:
    DetectionFilters filters;
};
