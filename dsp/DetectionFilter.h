#pragma once

#include "dsp/CutFilter.h"

/** One detection threshold's filter pair: an optional low cut (run as high-pass) followed by an
    optional high cut (run as low-pass). Each filter carries state for one signal. */
struct DetectionFilter
{
    CutFilter lowCut;
    CutFilter highCut;
    bool lowCutOn = false;
    bool highCutOn = false;

    bool anyCutOn() const noexcept { return lowCutOn || highCutOn; }
};

/** Number of filter values of one threshold: low/high cut on, low cut frequency and Q, high cut
    frequency and Q, low/high cut slope, in snapshot order. */
constexpr int kDetectionFilterValues = 8;

/** Applies a threshold's eight filter values p to f. Both cuts are redesigned, also when off;
    their states survive apart from the sections a slope change drops. */
void updateDetectionFilter (DetectionFilter& f, const float* p, float sampleRate) noexcept;

/** One sample through the cuts that are on. A cut that is off is not run, so its state is kept
    for when it is switched back on. */
inline float filterDetectionSample (DetectionFilter& f, float x) noexcept
{
    if (f.lowCutOn)
        x = f.lowCut.processHighPass (x);
    if (f.highCutOn)
        x = f.highCut.processLowPass (x);
    return x;
}

/** One sample each through two independent filter pairs, side by side where both run the same
    cut; each result is bit-identical to filterDetectionSample on its own. */
inline void filterDetectionPair (DetectionFilter& a, DetectionFilter& b, float& xa, float& xb) noexcept
{
    if (a.lowCutOn && b.lowCutOn)
        CutFilter::processPair<true> (a.lowCut, b.lowCut, xa, xb);
    else if (a.lowCutOn)
        xa = a.lowCut.processHighPass (xa);
    else if (b.lowCutOn)
        xb = b.lowCut.processHighPass (xb);

    if (a.highCutOn && b.highCutOn)
        CutFilter::processPair<false> (a.highCut, b.highCut, xa, xb);
    else if (a.highCutOn)
        xa = a.highCut.processLowPass (xa);
    else if (b.highCutOn)
        xb = b.highCut.processLowPass (xb);
}

/** A block in place through the cuts that are on; bit-identical to filterDetectionSample on each
    sample in turn. */
void filterDetectionBlock (DetectionFilter& f, float* samples, int numSamples) noexcept;

/** Two independent filter pairs over their own blocks (which must not overlap), side by side
    where both run the same cut; bit-identical to filterDetectionBlock on each. */
void filterDetectionBlockPair (DetectionFilter& a, DetectionFilter& b, float* samplesA, float* samplesB,
                               int numSamples) noexcept;

/** Compares a threshold's eight values with its cached copy (floating-point equality, so NaN
    never matches) and, when any differs, copies them in and returns true. */
bool detectionFilterValuesChanged (float* cache, const float* p) noexcept;
