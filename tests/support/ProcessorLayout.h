#pragma once

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

/** Main output (and input) mono or stereo; the four extra buses enabled in the same width, or
    disabled. Fails the calling test when the processor refuses the layout. */
inline void setLayout (PluginProcessor& p, int channels, bool extraBusesOn)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    for (int b = 0; b < 4; ++b)
        layout.outputBuses.add (extraBusesOn ? set : juce::AudioChannelSet::disabled());
    ASSERT_TRUE (p.setBusesLayout (layout));
}
