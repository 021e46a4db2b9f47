#pragma once

#include "fx/FxMath.h"
#include "fx/FxSlotParams.h"

#include <cstdint>
#include <vector>

/** Stereo feedback delay of up to two seconds, free in milliseconds or synced to a note value.
    Small time changes glide, large ones crossfade between the old and the new tap; echoes are
    damped at 8 kHz and soft-saturated in the feedback path; width 1 turns it into a ping-pong. */
class DelayEffect
{
public:
    /** Allocates both two-second lines for this sample rate. */
    explicit DelayEffect (float sampleRate);

    /** One stereo sample with the slot's delay group, its sync switch and the tempo. */
    void processSample (float inLeft, float inRight, const FxSlotParams::Delay& params, bool sync, double bpm,
                        float& outLeft, float& outRight) noexcept;

    /** Forgets the echoes and the smoothed state without touching the line memory. */
    void reset() noexcept;

private:
    float tap (const std::vector<float>& line, float ms) const noexcept;

    float sampleRate;
    std::vector<float> lineLeft, lineRight;
    int32_t writePos = 0;
    int32_t lineLength;
    int32_t filled = 0;
    float currentMs = 0.0f;
    float feedbackSmoothed = 0.0f;
    float dryWetSmoothed = 1.0f;
    float widthSmoothed = 0.0f;
    bool started = false;
    bool crossfading = false;
    float previousMs = 0.0f;
    int32_t crossfadePos = 0;
    int32_t crossfadeLength;
    float dampGain, dampPole;
    float dampStateLeft = 0.0f, dampStateRight = 0.0f;
    float timeCoef;
    float paramCoef;
    fxmath::EqualPowerMix mix;
};
