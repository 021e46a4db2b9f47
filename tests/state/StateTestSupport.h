#pragma once

#include "support/TempFolder.h"

#include "state/StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A bare processor that owns a state manager over a presets root of its own (deleted with it). */
class TestProcessor : public juce::AudioProcessor
{
public:
    /** Over a fresh root of its own, deleted with the processor, or over `sharedRoot`, left in place. */
    explicit TestProcessor (const juce::File& sharedRoot = {})
        : root (sharedRoot != juce::File() ? sharedRoot
                                           : makeUniqueTempFolder ("vortell-state-test")),
          ownsRoot (sharedRoot == juce::File())
    {
        manager = std::make_unique<StateManager> (this, root);
    }

    ~TestProcessor() override
    {
        manager.reset();
        if (ownsRoot)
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
    bool ownsRoot = true;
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

/** Builds the preset tree the preset tests share under `root`:
    Factory/{A,b,C}, Factory/Drums/{Kick}, empty Factory/FX, Artists/Jo/{Y}, User/{u1}, User/Live/{L1}. */
inline void buildPresetTree (const juce::File& root)
{
    const char* files[] = {"Factory/A",    "Factory/b", "Factory/C",   "Factory/Drums/Kick",
                           "Artists/Jo/Y", "User/u1",   "User/Live/L1"};
    for (const auto* path : files)
    {
        const auto file = root.getChildFile (juce::String (path) + ".vortell");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<STATE><PRESET PRESET_NAME=\"" + file.getFileNameWithoutExtension() +
                              "\"/></STATE>");
    }
    root.getChildFile ("Factory/FX").createDirectory();
}
