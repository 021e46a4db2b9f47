// NaN and infinite input samples are replaced by silence before anything keeps state from them.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Whether every sample of every channel is finite. */
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (NonFiniteInput, ABurstLeavesNoTraceInThisOrAnyLaterBlockProcessedOrBypassed)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const bool hostBypass : {false, true})
        for (const auto value : bad)
        {
            PluginProcessor p;
            p.prepareToPlay (48000.0, 256);
            juce::AudioBuffer<float> buffer (
                std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 256);
            juce::MidiBuffer midi;

            // One poisoned block, then blocks of noise long enough to flush the lookahead delay.
            for (int block = 0; block < 20; ++block)
            {
                juce::Random random (block);
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, block == 0 && i % 7 == 3 ? value : random.nextFloat() - 0.5f);
                if (hostBypass)
                    p.processBlockBypassed (buffer, midi);
                else
                    p.processBlock (buffer, midi);
                ASSERT_TRUE (allFinite (buffer))
                    << "bypassed " << hostBypass << ", input " << value << ", block " << block;
            }
        }
}
