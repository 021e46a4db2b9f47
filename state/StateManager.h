#pragma once

#include "params/ParameterTable.h"
#include "state/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <shared_mutex>
#include <unordered_map>

/** Hash of juce::String for the ID-keyed maps. */
struct JuceStringHash
{
    size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); }
};

/** The run-time state of one plug-in instance's 364 parameters and everything that travels with
    them: host parameters (APVTS), stored parameters (PROPERTIES tree), one atomic current value per
    index, the preset tree, undo, change flags, the component registry and the update check. */
class StateManager : public juce::ValueTree::Listener,
                     public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** The host parameters are added to `processor`, which must outlive the state manager.
        `presetsRootOverride`, when not the default File, replaces the user's Music folder root. */
    explicit StateManager (juce::AudioProcessor* processor, const juce::File& presetsRootOverride = {});
    ~StateManager() override;

    /** The presets root of a new state manager: the user's Music folder / Halvorn / VORTELL / Presets,
        unless a process-wide override is set (tests and tools never touch a user's real folder). */
    static juce::File defaultPresetsRoot();

    /** Process-wide replacement of the presets root for instances created afterwards; an empty
        File restores the default. */
    static void setPresetsRootOverride (const juce::File& root);

    //==============================================================================
    // Change notification
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // Preset folders
    /** Makes sure the User preset folder exists again. */
    void rescan_presets();

    //==============================================================================
    std::atomic<bool> status_dirty {false};
    juce::File presets_root;
    juce::File user_presets_folder;
    juce::String preset_extension {".vortell"};
    juce::String init_preset_name {"INIT"};
    std::atomic<bool> changed_flag {false};
    std::atomic<bool> modified_flag {true};
    std::atomic<bool> preset_display_dirty {true};
    juce::ValueTree state_tree;
    std::unique_ptr<juce::AudioProcessorValueTreeState> apvts;
    juce::ValueTree properties_tree;
    std::unordered_map<juce::String, std::atomic<float>, JuceStringHash> state_values;
    std::array<std::atomic<float>*, pidx::kNumParameters> param_values {};
    std::array<std::atomic<bool>, pidx::kNumParameters> dirty_flags {};
    std::unordered_map<juce::String, size_t, JuceStringHash> index_by_id;
    std::array<std::unordered_map<juce::Component*, std::function<void()>>, pidx::kNumParameters> component_registry;
    juce::ValueTree preset_state;
    juce::Random rng;
    juce::UndoManager undo_manager;
    std::shared_mutex state_mutex;
    std::shared_mutex registry_mutex;
    std::shared_ptr<bool> alive_token = std::make_shared<bool> (true);
    std::set<juce::String> favorite_keys;
    std::unique_ptr<UpdateChecker> update_checker;
    bool destroying = false;

private:
    JUCE_DECLARE_NON_COPYABLE (StateManager)
};
