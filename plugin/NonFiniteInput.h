#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

/** A host or an upstream plug-in can hand over NaN or infinite samples. Once inside, they would
    stay in every filter state, delay line and reverb tail, so they are replaced by silence
    before anything reads the input. */
inline void zeroNonFiniteInput (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    const auto channels = std::min (numInputChannels, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    for (int c = 0; c < channels; ++c)
    {
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (x[i]))
                x[i] = 0.0f;
    }
}
