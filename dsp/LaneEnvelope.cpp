/*
 * Turns the lane envelopes' fixed times into per-sample coefficients for a sample rate.
 */
#include "dsp/LaneEnvelope.h"

#include <algorithm>
#include <cmath>

LaneEnvelopeSettings LaneEnvelopeSettings::forSampleRate (double sampleRate)
{
    const auto samples = [sampleRate] (double ms) { return ms * 0.001 * sampleRate; };
    LaneEnvelopeSettings s;
    // Since exp(-2.2) ≈ 0.11, the level covers about 89% of the gap in the given time. The max
    // keeps the divisor at least one sample.
    s.attackCoeff = (float)std::exp (-2.2 / std::max (samples (5.0), 1.0));
    s.releaseCoeff = (float)std::exp (-2.2 / std::max (samples (10.0), 1.0));
    s.holdSamples = (int)samples (0.0);
    return s;
}
