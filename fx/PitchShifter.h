#pragma once

#include "fx/FxSlotParams.h"
#include "fx/HilbertFilter.h"

#include <cstdint>
#include <vector>

/** Single-sideband frequency shifter: every frequency moves by the same number of hertz, set in
    semitones (as the shift that would transpose 440 Hz) or directly in hertz, with a stereo detune
    and a random offset redrawn at the start of each burst of transients. */
class PitchShifter
{
public:
    /** Binds the shifter to the slot's pitch parameters, which the owner refreshes before every call. */
    explicit PitchShifter (const FxSlotParams::Pitch& params);

    /** Builds both filters for this rate and channel count (allocates). */
    void prepare (double sampleRate, int numChannels);

    /** Forgets everything of the previous sound: filter states, phases, random offset and flags. */
    void clear() noexcept;

    /** Notes whether this block carries a transient (a nonzero byte among the first numSamples of
        `triggerFlags`, which may be null): the first triggered block after an untriggered one
        draws a new random offset at the next process() call. */
    void updateRetrigger (const std::vector<uint8_t>* triggerFlags, int numSamples) noexcept;

    /** Replaces samples [startSample, startSample + numSamples) of each channel in place. */
    void process (float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    /** The random offset in semitones currently applied. */
    float getRandomOffset() const noexcept { return randomOffset; }

private:
    struct Shift
    {
        float shiftHz, detuneHz, wet;
    };
    Shift currentShift() noexcept;
    float shiftSample (int channel, float x, float oscRe, float oscIm, float dry, float wet) noexcept;

    HilbertFilter analytic;
    HilbertFilter bandLimiter;
    const FxSlotParams::Pitch& params;
    float radiansPerHz = 0.0f;
    float phases[2] = {0.0f, 0.0f};
    float sampleRate = 0.0f;
    int numChannels = 0;
    float randomOffset = 0.0f;
    bool rearm = false;
    bool previousTrigger = false;
    uint32_t randomState;
    bool fault = false;
};
