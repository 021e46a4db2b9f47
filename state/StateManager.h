#pragma once

#include "params/ParameterTable.h"
#include "state/StateLock.h"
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
    size_t operator() (const juce::String& s) const noexcept { return (size_t)s.hash(); }
};

/** The run-time state of one plug-in instance's 364 parameters and everything that travels with
    them: host parameters (APVTS), stored parameters (PROPERTIES tree), one atomic current value per
    index, the preset tree, undo, change flags, the component registry and the update check. */
class StateManager : public juce::ValueTree::Listener, public juce::AudioProcessorValueTreeState::Listener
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
    // Parameter access, gestures and undo (message thread)
    /** Opens an unnamed undo transaction; a host parameter also begins its change gesture. */
    void begin_gesture (ParameterIndex index);
    /** Ends a host parameter's change gesture; nothing for a stored parameter. */
    void end_gesture (ParameterIndex index);
    /** Sets a value in real units: host parameters are snapped and clamped, stored ones kept as given.
        A non-finite value is ignored. */
    void set_parameter_value (ParameterIndex index, float value);
    /** Sets a value from a position 0 … 1 (clamped); a non-finite position is ignored. */
    void set_parameter_normalised (ParameterIndex index, float position);
    /** The current value of a host parameter as text, at most 20 characters; empty for a stored one. */
    juce::String get_parameter_text (ParameterIndex index);
    /** Opens the undo transaction "Reset Parameter" and sets the default. */
    void reset_parameter (ParameterIndex index);

    //==============================================================================
    // Change notification
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Installs `component`'s update callback for `index`; an empty callback repaints the component. */
    void register_component (unsigned long index, juce::Component* component, std::function<void()> callback);
    /** Removes `component`'s callback for `index`; does nothing while the manager is being destroyed. */
    void unregister_component (unsigned long index, juce::Component* component);

    //==============================================================================
    // State lock
    /** Sets one property of `tree` under an exclusive StateLock, through `undo` when not null;
        an invalid tree is left alone. */
    void set_state_property (juce::ValueTree& tree, const juce::Identifier& name, const juce::var& value,
                             juce::UndoManager* undo);

    //==============================================================================
    // Randomisation (message thread)
    /** Opens "Randomize Parameters" and draws a new position for every effect-randomise row. */
    void randomize_parameters();
    /** Draws a new position for every lane send, in the transaction that is open. */
    void randomize_sends();
    /** Reseeds the random source, so tests can replay a draw. */
    void set_random_seed (juce::int64 seed);

    //==============================================================================
    // State loading
    /** Applies a STATE tree: everything it holds (`is_preset` false) or only the preset scope. */
    void load_state (juce::XmlElement* xml, bool is_preset);

    //==============================================================================
    // Settings
    /** The `saveEqToPreset` choice of settings.xml in the folder `rootPath`; false when unreadable. */
    static bool read_save_eq_to_preset (const juce::String& rootPath);

    //==============================================================================
    // Preset folders
    /** Makes sure the User preset folder exists again. */
    void rescan_presets();

    //==============================================================================
    std::atomic<bool> status_dirty{false};
    juce::File presets_root;
    juce::File user_presets_folder;
    juce::String preset_extension{".vortell"};
    juce::String init_preset_name{"INIT"};
    std::atomic<bool> changed_flag{false};
    std::atomic<bool> modified_flag{true};
    std::atomic<bool> preset_display_dirty{true};
    juce::ValueTree state_tree;
    std::unique_ptr<juce::AudioProcessorValueTreeState> apvts;
    juce::ValueTree properties_tree;
    std::unordered_map<juce::String, std::atomic<float>, JuceStringHash> state_values;
    std::array<std::atomic<float>*, pidx::kNumParameters> param_values{};
    std::array<std::atomic<bool>, pidx::kNumParameters> dirty_flags{};
    std::unordered_map<juce::String, size_t, JuceStringHash> index_by_id;
    std::array<std::unordered_map<juce::Component*, std::function<void()>>, pidx::kNumParameters>
        component_registry;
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
    /** Puts a known index's dirty flag up, then the modified and changed flags, in that order so
        that a tick between them never clears the general flag and misses the index. */
    void raiseChangeFlags (int index);

    JUCE_DECLARE_NON_COPYABLE (StateManager)
};
