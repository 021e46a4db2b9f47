/*
 * rampGain moves a fade linearly toward 0 or 1. LaneGainStage::process stores the block's fade and
 * clears the lane when it is zero. Otherwise it applies the smoothed lane gain and then multiplies
 * by the fade.
 */
#include "dsp/LaneGainStage.h"

#include "dsp/DspMath.h"
#include "params/ParameterTable.h"

void rampGain (float& gain, bool up, int numSamples, float step)
{
    if (up)
    {
        // The loop stops once the end is reached, so the leftover steps do nothing. For example,
        // gain 0.9 with step 0.05 reaches 1 after two steps.
        for (int i = 0; i < numSamples && gain < 1.0f; ++i)
            gain = std::min (gain + step, 1.0f);
    }
    else
    {
        for (int i = 0; i < numSamples && gain > 0.0f; ++i)
            gain = std::max (gain - step, 0.0f);
    }
}

LaneGainStage::LaneGainStage (int laneNumber, int channels, double sampleRate)
    : smoother (GainSmoother::forSampleRate (sampleRate)), numChannels (channels), lane (laneNumber)
{
}

void LaneGainStage::process (juce::AudioBuffer<float>& laneBuffer, int numSamples,
                             const SanitisedSnapshot& snapshot, float fadeValue)
{
    fade = fadeValue;
    if (fade <= 0.0f)
    {
        laneBuffer.clear(); // a buffer already marked clear is not touched again
        return;
    }

    const int channels = std::min (laneBuffer.getNumChannels(), numChannels);
    if (channels <= 0)
        return;

    float target = 1.0f;
    // A lane number outside 1–3 keeps the unity target.
    if (lane >= 1 && lane <= 3)
    {
        target = dspmath::decibelGain (snapshot[pidx::lane (lane, pidx::LANE_GAIN)]);
    }

    // Never more samples than the buffer holds, even if numSamples is larger.
    const int n = std::min (numSamples, laneBuffer.getNumSamples());
    float* const* writePointers = laneBuffer.getArrayOfWritePointers();
    applySmoothedGain (smoother, writePointers, n, channels, target);

    // A full fade of 1 skips the extra multiply.
    if (fade < 1.0f)
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::multiply (writePointers[c], fade, n);
}
