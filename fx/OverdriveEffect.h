#pragma once

#include "fx/FxSlotParams.h"

/** Low cut, cubic soft clipper with make-up gain, tone low-pass and a linear dry/wet. The costly
    coefficients are recomputed only when their parameter moved past a threshold. */
class OverdriveEffect
{
public:
    explicit OverdriveEffect (float newSampleRate) noexcept : sampleRate (newSampleRate) {}

    /** Takes the drive, frequency, tone and dry/wet of one block. */
    void setParameters (const FxSlotParams::Overdrive& params) noexcept;

    /** One stereo sample; non-finite input is treated as silence. */
    void processSample (float& outLeft, float& outRight, float inLeft, float inRight) noexcept;

    float getGain() const noexcept { return gain; }
    float getMakeup() const noexcept { return makeup; }
    float getFreqCoef() const noexcept { return freqCoef; }
    float getToneCoef() const noexcept { return toneCoef; }

private:
    float processChannel (float in, float& low, float& tone) const noexcept;

    float sampleRate;
    float toneLeft = 0.0f, toneRight = 0.0f;
    float lowLeft = 0.0f, lowRight = 0.0f;
    float freqCoef = 0.0f;
    float toneCoef = 0.5f;
    float gain = 1.0f;
    float makeup = 1.0f;
    float dryWet = 1.0f;
    float lastFreq = -1.0f, lastTone = -1.0f, lastDrive = -1.0f;
};
