#pragma once

#include "fx/FxSlotParams.h"

#include <cstdint>
#include <vector>

/** The repeater: on a transient it records a short segment while passing the signal through, then
    plays the segment back a set number of times with fades and loop crossfades before returning to
    the dry signal. Processes whole blocks in place; all memory is allocated by the constructor. */
class ChopEffect
{
public:
    /** Sizes the two-second capture buffer and the fixed fade lengths for this sample rate. */
    ChopEffect (int numChannels, float sampleRate);

    /** Processes the first numChannels channels in place. `triggerFlags` holds one byte per sample
        (nonzero = transient) and may be null or short: samples without a byte use a level-follower
        trigger of their own. */
    void process (float* const* channels, int numSamples, const FxSlotParams::Repeater& params, bool sync,
                  const std::vector<uint8_t>* triggerFlags, double bpm) noexcept;

    /** Returns to the rest state: idle, waiting for the next transient. */
    void reset() noexcept;

    enum State
    {
        idle = 0,
        capturing = 1,
        repeating = 2
    };

    State getState() const noexcept { return (State)state; }
    int getSegmentLength() const noexcept { return segmentLength; }
    int getCaptureEnd() const noexcept { return captureEnd; }
    int getFadeLength() const noexcept { return fadeLength; }
    int getCrossfadeMax() const noexcept { return crossfadeMax; }

private:
    double segmentLengthFor (const FxSlotParams::Repeater& params, bool sync, double bpm) const noexcept;
    bool fallbackTrigger (const float* const* channels, int i) noexcept;
    void startStopping() noexcept;

    int state = idle;
    float sampleRate = 0.0f;
    int numChannels = 0;
    int captureLength = 0;
    std::vector<std::vector<float>> capture;
    int segmentLength = 0;
    int position = 0;
    int captureEnd = 0;
    int crossfadeReadPos = 0;
    int crossfadeRemaining = 0;
    int crossfadeLength = 1;
    float previousGain = 1.0f;
    int repeatIndex = 0;
    int repeatCount = 0;
    float gain = 1.0f;
    int decaySteps = 0;
    int fadeLength = 64;
    int fadeInCounter = 0;
    bool fadingIn = false;
    int fadeOutCounter = 0;
    bool stopping = false;
    int crossfadeMax = 64;
    float envelope = 0.0f;
    bool gateOpen = false;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
};
