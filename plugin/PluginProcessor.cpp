#include "plugin/PluginProcessor.h"

#include "plugin/ProjectState.h"
#include "plugin/SharedResources.h"

PluginProcessor::PluginProcessor()
{
    SharedResources::registerInstance();
    for (auto& gate : sendGates)
        gate.store (0, std::memory_order_relaxed);
    stateManager = std::make_unique<StateManager> (this);
}

PluginProcessor::~PluginProcessor()
{
    isBeingDestroyed.store (true, std::memory_order_relaxed);
    SharedResources::unregisterInstance();
    stateManager.reset();
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock;
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    ProjectState::write (*stateManager, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ProjectState::read (*stateManager, data, sizeInBytes);
    stateChanged.exchange (true);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
