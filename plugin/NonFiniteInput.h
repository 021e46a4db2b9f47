#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/** A host or an upstream plug-in can hand over NaN or infinite samples. Once inside, they would
    stay in every filter state, delay line and reverb tail, so they are replaced by silence
    before anything reads the input. */
inline void zeroNonFiniteInput (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    const auto channels = std::min (numInputChannels, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    for (int c = 0; c < channels; ++c)
    {
        // On the bits, without a branch, so that the loop runs vectorised: all exponent bits set
        // is an infinity or a NaN.
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, x + i, sizeof (bits));
            const auto finite = (bits & 0x7f800000u) != 0x7f800000u;
            bits = finite ? bits : 0u;
            std::memcpy (x + i, &bits, sizeof (bits));
        }
    }
}
