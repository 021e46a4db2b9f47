#pragma once

#include "fx/FxSlotParams.h"

#include <cstdint>

/** Sample-and-hold rate reducer with a randomly wandering rate, then a bit-depth quantiser and a
    linear dry/wet. Never reset: held values, counters and the wander generator run on. */
class BitcrushEffect
{
public:
    explicit BitcrushEffect (float newSampleRate) noexcept : sampleRate (newSampleRate) {}

    /** Takes the clamped rate, bit depth, wander and dry/wet of one block. */
    void setParameters (const FxSlotParams::Bitcrush& params) noexcept;

    /** One stereo sample; non-finite input is treated as silence. */
    void processSample (float& outLeft, float& outRight, float inLeft, float inRight) noexcept;

    /** The value a held sample `h` takes at bit depth `bits` (1–16). */
    static float quantise (float h, int bits) noexcept;

    /** The hold length in samples that the current rate and wander give. */
    int currentHoldLength() const noexcept;

    float getRate() const noexcept { return rate; }
    int getBits() const noexcept { return bits; }

private:
    float sampleRate;
    float rate = 40000.0f;
    int32_t bits = 16;
    float wander = 0.0f;
    float dryWet = 1.0f;
    float held[2] = {0.0f, 0.0f}; // left, right
    int32_t holdCount[2] = {0, 0};
    float wanderValue = 0.0f;
    float wanderTarget = 0.0f;
    uint32_t randomState = 0x12345678u;
};
