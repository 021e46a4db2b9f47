#pragma once

#include "dsp/DetectionFilter.h"

/** The EQ monitor: while a threshold's monitor switch is on, the main output is replaced by that
    threshold's filter pair applied to it, with one pair per output channel (two at most). */
class EqMonitor
{
public:
    EqMonitor() noexcept;

    /** Once per block on the main output: refreshes the soloed thresholds' pairs from the snapshot
        and filters channels 0 and 1 in place. With no solo on nothing happens. When both solos are
        on, A's pair is heard if it has a cut on, else B's if it has one, else the signal as is. */
    void process (const float* snapshot, float sampleRate, float* const* channels, int numChannels,
                  int numSamples) noexcept;

    /** Zeroes the states of all monitor filters; the cached values stay. */
    void reset() noexcept;

    /** Forgets the cached values, so the next use redesigns the pairs (after a sample-rate change). */
    void invalidateDesign() noexcept;

    /** The pair of threshold t (0 = A, 1 = B) for channel c. */
    const DetectionFilter& filter (int t, int c) const noexcept { return filters[t][c]; }

private:
    DetectionFilter filters[2][2];
    float cache[2 * kDetectionFilterValues];
};
