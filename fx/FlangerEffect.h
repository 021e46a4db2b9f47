#pragma once

#include "fx/FxMath.h"
#include "fx/FxSlotParams.h"

#include <cstdint>
#include <vector>

/** Two short modulated delay lines (1–10 ms) swept by a sine-like LFO, free in Hz or synced to a
    note value, with soft-saturated feedback and a width that spreads the LFO phases and blends the
    inputs from mono to stereo. It is never reset: its lines and LFO carry on. */
class FlangerEffect
{
public:
    /** Allocates the two lines. */
    explicit FlangerEffect (float sampleRate);

    /** One stereo sample with the slot's flanger group, its sync switch and the tempo. */
    void processSample (float inLeft, float inRight, const FxSlotParams::Flanger& params, bool sync,
                        double bpm, float& outLeft, float& outRight) noexcept;

    /** Rational approximation of sin(a) for any finite a, within 0.002 of the true value. */
    static float fastSine (float a) noexcept;

    /** Current LFO phase in cycles, 0…1. */
    float getLfoPhase() const noexcept { return phase; }

    static constexpr int lineSize = 2048;

private:
    float sampleRate;
    std::vector<float> lineLeft, lineRight;
    int32_t writeLeft = 0, writeRight = 0;
    float phase = 0.0f;
    float rateSmoothed = 0.5f;
    float feedbackSmoothed = 0.0f;
    float amountSmoothed = 0.5f;
    float widthSmoothed = 0.5f;
    float dryWetSmoothed = 1.0f;
    float rateCoef;
    float paramCoef;
    float lastLeft = 0.0f, lastRight = 0.0f;
    fxmath::EqualPowerMix mix;
};
