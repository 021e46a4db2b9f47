/*
 * Maps one threshold's eight snapshot values onto its low and high cut and runs the cuts over
 * blocks, singly or for two thresholds side by side. A caller compares the values with a cache
 * through detectionFilterValuesChanged and redesigns only on a change. setSlope runs before
 * designCutFilter because the design fills only the sections the slope leaves in use.
 */
#include "dsp/DetectionFilter.h"

#include "params/ParameterIndex.h"

namespace
{
// Offsets inside a threshold's eight values, taken from threshold A's rows.
constexpr size_t kLowCutOn = pidx::TD_EQ_LOWCUT_A - pidx::TD_EQ_LOWCUT_A;
constexpr size_t kHighCutOn = pidx::TD_EQ_HIGHCUT_A - pidx::TD_EQ_LOWCUT_A;
constexpr size_t kLowFreq = pidx::TD_EQ_LOWCUT_FREQ_A - pidx::TD_EQ_LOWCUT_A;
constexpr size_t kLowQ = pidx::TD_EQ_LOWCUT_Q_A - pidx::TD_EQ_LOWCUT_A;
constexpr size_t kHighFreq = pidx::TD_EQ_HIGHCUT_FREQ_A - pidx::TD_EQ_LOWCUT_A;
constexpr size_t kHighQ = pidx::TD_EQ_HIGHCUT_Q_A - pidx::TD_EQ_LOWCUT_A;
constexpr size_t kLowSlope = pidx::TD_EQ_LOWCUT_SLOPE_A - pidx::TD_EQ_LOWCUT_A;
constexpr size_t kHighSlope = pidx::TD_EQ_HIGHCUT_SLOPE_A - pidx::TD_EQ_LOWCUT_A;
static_assert (kHighSlope == kDetectionFilterValues - 1, "the eight filter rows are consecutive");
} // namespace

void updateDetectionFilter (DetectionFilter& f, const float* p, float sampleRate) noexcept
{
    // Above 0.5 reads as on; NaN reads as off.
    f.lowCutOn = p[kLowCutOn] > 0.5f;
    f.highCutOn = p[kHighCutOn] > 0.5f;
    f.lowCut.setSlope (cutSlopeIndex (p[kLowSlope]));
    f.highCut.setSlope (cutSlopeIndex (p[kHighSlope]));
    designCutFilter (f.lowCut, p[kLowFreq], p[kLowQ], sampleRate);
    designCutFilter (f.highCut, p[kHighFreq], p[kHighQ], sampleRate);
}

void filterDetectionBlock (DetectionFilter& f, float* samples, int numSamples) noexcept
{
    if (f.lowCutOn)
        f.lowCut.processBlock (true, samples, numSamples);
    if (f.highCutOn)
        f.highCut.processBlock (false, samples, numSamples);
}

void filterDetectionBlockPair (DetectionFilter& a, DetectionFilter& b, float* samplesA, float* samplesB,
                               int numSamples) noexcept
{
    // When only one threshold runs the low cut, only that buffer is filtered; the other passes
    // through this stage unchanged.
    if (a.lowCutOn && b.lowCutOn)
        CutFilter::processBlockPair (true, a.lowCut, b.lowCut, samplesA, samplesB, numSamples);
    else if (a.lowCutOn)
        a.lowCut.processBlock (true, samplesA, numSamples);
    else if (b.lowCutOn)
        b.lowCut.processBlock (true, samplesB, numSamples);

    // The high cut follows the low cut for both thresholds, the order filterDetectionSample keeps.
    if (a.highCutOn && b.highCutOn)
        CutFilter::processBlockPair (false, a.highCut, b.highCut, samplesA, samplesB, numSamples);
    else if (a.highCutOn)
        a.highCut.processBlock (false, samplesA, numSamples);
    else if (b.highCutOn)
        b.highCut.processBlock (false, samplesB, numSamples);
}

bool detectionFilterValuesChanged (float* cache, const float* p) noexcept
{
    bool changed = false;
    // Comparison stops at the first difference, yet the copy below covers all eight values. A NaN
    // in p never equals the cache, so it reports a change, and a redesign, on every call.
    for (int i = 0; i < kDetectionFilterValues; ++i)
        changed = changed || !(cache[i] == p[i]);

    if (changed)
        for (int i = 0; i < kDetectionFilterValues; ++i)
            cache[i] = p[i];

    return changed;
}
