#pragma once

#include "support/TempFolder.h"

#include "state/StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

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
        // A preset sets at least one parameter, or it does not load: this one at its default.
        file.replaceWithText (R"(<STATE><PARAMETERS><PARAM id="FX_C_DRYWET" value="100"/></PARAMETERS>)"
                              "<PRESET PRESET_NAME=\"" +
                              file.getFileNameWithoutExtension() + "\"/></STATE>");
    }
    root.getChildFile ("Factory/FX").createDirectory();
}

/** Writes a preset file at `file` that sets one preset-scope parameter to `value` and names
    `creator` in its metadata. */
inline void writePresetSetting (const juce::File& file, ParameterIndex index, float value,
                                const juce::String& creator = {})
{
    juce::XmlElement state ("STATE");
    state.setAttribute ("stateVersion", 1);
    auto* parameters = state.createNewChildElement ("PARAMETERS");
    auto* properties = state.createNewChildElement ("PROPERTIES");
    if (param_is_host[index] != 0)
    {
        auto* entry = parameters->createNewChildElement ("PARAM");
        entry->setAttribute ("id", param_ids[index]);
        entry->setAttribute ("value", value);
    }
    else
        properties->setAttribute (param_ids[index], value);
    state.createNewChildElement ("METADATA")->setAttribute ("creator", creator);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (state.toString());
}

/** Presets as users copy them in from elsewhere, by the name the preset list shows and the file
    that name stands for: characters a save would remove, a trailing space, an extension in capitals. */
struct OutsidePreset
{
    const char* listedName;
    const char* fileName;
    float dryWet;
};

inline const std::vector<OutsidePreset>& outsidePresets()
{
    static const std::vector<OutsidePreset> presets{
        {"C minor", "C minor.vortell", 22.0f},   {"C# minor", "C# minor.vortell", 11.0f},
        {"Lead; Bright", "Lead; Bright.vortell", 33.0f}, {"Pad", "Pad.vortell", 44.0f},
        {"Pad ", "Pad .vortell", 55.0f},          {"UPPER", "UPPER.VORTELL", 66.0f}};
    return presets;
}

/** The parameter each outside preset sets: slot A's dry/wet. */
inline ParameterIndex outsidePresetParameter()
{
    return pidx::slot (0, pidx::FX_DRYWET);
}

/** Writes every outside preset into `folder`, its dry/wet also as its creator. */
inline void writeOutsidePresets (const juce::File& folder)
{
    for (const auto& preset : outsidePresets())
        writePresetSetting (folder.getChildFile (preset.fileName), outsidePresetParameter(), preset.dryWet,
                            juce::String (preset.dryWet));
}

/** A folder of "A", "Z" and "X" twice: X.vortell and X.VORTELL, files whose names differ only in
    the extension's letter case. Each sets slot A's dry/wet (outsidePresetParameter) to a value of
    its own: A 1, X.vortell 2, X.VORTELL 3, Z 4. */
inline void writeExtensionCaseTwins (const juce::File& folder)
{
    const std::pair<const char*, float> files[] = {
        {"A.vortell", 1.0f}, {"X.vortell", 2.0f}, {"X.VORTELL", 3.0f}, {"Z.vortell", 4.0f}};
    for (const auto& [fileName, dryWet] : files)
        writePresetSetting (folder.getChildFile (fileName), outsidePresetParameter(), dryWet);
}
