#pragma once

#include "fx/FxSlotParams.h"

/** Asymmetric rational saturator with an optional fold-back and loudness compensation, read from
    the slot record at every sample; it keeps no state. */
class WaveshaperEffect
{
public:
    explicit WaveshaperEffect (float newSampleRate) noexcept : sampleRate (newSampleRate) {}

    /** The shaped and dry/wet-mixed value of one sample. */
    static float shape (const FxSlotParams::Waveshaper& params, float x) noexcept;

    /** 1/√b from the integer-bit estimate refined by one Newton step. */
    static float fastInverseSqrt (float b) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }

private:
    float sampleRate;
};
