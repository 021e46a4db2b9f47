#pragma once

#include "dsp/CutFilter.h"
#include "params/ParameterTable.h"

/** The type of lane EQ band `band` (1..8) for a stored TYPE value, forced into the band's pair:
    band 1 Low Cut or Low Shelf, bands 2..7 Bell or Notch, band 8 High Cut or High Shelf. The value
    is clamped in floating point before it is truncated, so NaN and huge values are safe (NaN gives
    the first type of the pair). */
EqBandType bandTypeForBand (int band, float value) noexcept;

/** One band of a lane output EQ, with state for two channels. Bell, Notch and the shelves are
    one state-variable section with an output mix; the cuts use a CutFilter per channel. */
struct EqBandFilter
{
    EqBandType type = EqBandType::bell;
    bool on = false;
    float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 0.0f, m1 = 0.0f, m2 = 0.0f;
    float s1[2] = {0.0f, 0.0f};
    float s2[2] = {0.0f, 0.0f};
    CutFilter cut[2];

    /** Zeroes the states of both channels, cut filters included. */
    void resetState() noexcept;
};

/** Applies a band's six values p (ON, TYPE, FREQ, GAIN, Q, SLOPE), its pair-forced type and its on
    switch. A type change or switching on restarts the band from rest; a change of frequency, gain,
    Q or slope alone keeps its state. Coefficients are finite for every input: frequency, Q and
    gain are limited to their ranges (NaN included) before they reach the design. */
void updateBandCoefficients (EqBandFilter& band, const float* p, EqBandType type, bool on,
                             float sampleRate) noexcept;

/** Filters a block in place through the band with the states of channel 0 or 1. */
void processBand (EqBandFilter& band, int channel, float* samples, int numSamples) noexcept;

/** Filters both channels of a block in place, side by side; bit-identical to processBand on
    channel 0 and then on channel 1, and faster because the two channels' chains overlap. */
void processBandStereo (EqBandFilter& band, float* left, float* right, int numSamples) noexcept;

/** The magnitude of a designed band at the pre-warped frequency w (see cutFilterMagnitude). */
double bandMagnitude (const EqBandFilter& band, double w) noexcept;
