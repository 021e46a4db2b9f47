#pragma once

#include "plugin/PluginProcessorBase.h"
#include "state/StateManager.h"

#include <array>
#include <atomic>
#include <memory>

/** The audio engine of one plug-in instance: it owns the state manager and every piece of
    run-time state of the pipeline, and publishes meter values to the interface. */
class PluginProcessor : public PluginProcessorBase
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    std::unique_ptr<StateManager> stateManager;

    /** Raised by construction, a new sample rate, reset and a state load; the next block snaps
        the output-gain smoother to its target. */
    std::atomic<bool> stateChanged {true};

    /** Published to the interface, written by the audio thread. */
    std::atomic<float> outputPeakL {0.0f}, outputPeakR {0.0f};
    std::atomic<float> sidechainGain {1.0f};
    std::array<std::atomic<uint8_t>, 9> sendGates {};

    /** Set first thing in the destructor; the interface's pollers stop reading once it is set. */
    std::atomic<bool> isBeingDestroyed {false};

private:
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
