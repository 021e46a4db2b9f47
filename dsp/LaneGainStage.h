#pragma once

#include "dsp/GainSmoother.h"
#include "params/SanitisedSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Advances a 0–1 fade value by numSamples steps of size step, up or down, stopping at the end. */
void rampGain (float& gain, bool up, int numSamples, float step);

/** Applies one lane's mute/solo fade and its smoothed LANE_n_GAIN to the lane buffer. */
class LaneGainStage
{
public:
    /** A stage for lane 1–3 at unity gain, processing at most numChannels channels. */
    LaneGainStage (int lane, int numChannels, double sampleRate);

    /** Fades and gains the first numSamples samples of the lane in place; a fade of 0 clears the
        lane (once: it stays marked clear) and the smoother does not advance. */
    void process (juce::AudioBuffer<float>& laneBuffer, int numSamples, const SanitisedSnapshot& snapshot,
                  float fadeValue);

    GainSmoother smoother;
    float fade = 1.0f;
    int numChannels;
    int lane;
};
