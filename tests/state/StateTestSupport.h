#pragma once

#include "state/StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A bare processor that owns a state manager over a presets root of its own (deleted with it). */
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("vortell-state-test", ""))
    {
        manager = std::make_unique<StateManager> (this, root);
    }

    ~TestProcessor() override
    {
        manager.reset();
        root.deleteRecursively();
    }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::File root;
    std::unique_ptr<StateManager> manager;
};

/** Reads a parameter's current value. */
inline float valueOf (StateManager& manager, ParameterIndex index)
{
    return manager.param_values[index]->load();
}

/** Clears every change flag, as an interface tick that found nothing registered would. */
inline void clearFlags (StateManager& manager)
{
    manager.changed_flag = false;
    manager.modified_flag = false;
    manager.preset_display_dirty = false;
    for (auto& flag : manager.dirty_flags)
        flag = false;
}

/** The first stored parameter whose ID contains `fragment`. */
inline ParameterIndex firstStored (const char* fragment)
{
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_is_host[i] == 0 && param_ids[i].contains (fragment))
            return i;
    return pidx::kNumParameters;
}
