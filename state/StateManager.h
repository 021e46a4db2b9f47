#pragma once

#include "params/ParameterTable.h"
#include "state/FolderWatcher.h"
#include "state/PresetMetadata.h"
#include "state/PresetNames.h"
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
#include <utility>
#include <vector>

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
    /** Applies a STATE tree: everything it holds (`is_preset` false) or only the preset scope.
        Returns false, changing nothing, for a null element, one of another name, or a preset that
        gives no value to any parameter of its scope. */
    bool load_state (juce::XmlElement* xml, bool is_preset);

    //==============================================================================
    // Settings
    /** The `saveEqToPreset` choice of settings.xml in the folder `rootPath`; false when unreadable. */
    static bool read_save_eq_to_preset (const juce::String& rootPath);
    /** Writes a settings document to `target` atomically; false when the write failed or the file
        would be larger than its readers accept (nothing is written then). */
    static bool write_settings (const juce::XmlElement& document, const juce::File& target);
    /** Reads settings.xml of `root`, applies `change` and writes it back. A file that exists but
        cannot be read is first kept aside as settings.xml.bad. Returns whether the write succeeded;
        a document larger than the readers accept is not written and leaves the file as it was,
        setting `tooLarge` when given. */
    static bool update_settings (const juce::File& root,
                                 const std::function<void (juce::XmlElement&)>& change,
                                 bool* tooLarge = nullptr);
    /** Whether folder path + "/" + name can be stored as a favourite (it holds no "|"). */
    static bool can_be_favorite (const juce::String& folderPath, const juce::String& name);
    /** Whether folder path + "/" + name is a favourite. */
    bool is_favorite (const juce::String& folderPath, const juce::String& name) const;
    /** Adds or removes one favourite, merged with what settings.xml holds now; false when the
        file could not be written (the change is kept in memory), and false changing nothing for
        a key that cannot be a favourite or a change that would make the file too large to read. */
    bool set_favorite (const juce::String& folderPath, const juce::String& name, bool favourite);
    /** The favourites as (folder path, name) pairs, in key order. */
    std::vector<std::pair<juce::String, juce::String>> get_favorites() const;

    //==============================================================================
    // Preset folders and lists (message thread; rescan_presets also on the watcher's thread)
    /** Makes sure the User preset folder exists again. */
    void rescan_presets();
    /** The User-folder file a preset of this name is saved to (the file listed under that name,
        whatever the letter case of its extension), or an empty File for an unusable name. */
    juce::File get_user_preset_file (const juce::String& name) const;
    /** The presets of a folder path, each with the file it was made from, one per name, in
        case-insensitive order. */
    std::vector<ListedPreset> list_preset_files (const juce::String& folderPath) const;
    /** The names of list_preset_files. */
    juce::StringArray list_presets (const juce::String& folderPath) const;
    /** The folder paths that hold presets, in walk order: "Factory…" first, then the others, "User…" last. */
    juce::StringArray get_navigable_preset_folders() const;
    /** Whether a parameter belongs to a preset (with the lanes' output EQ when `withOutputEq`). */
    static bool is_in_preset_scope (ParameterIndex index, bool withOutputEq);

    //==============================================================================
    // Current preset
    /** Loads a preset file as one "Load State" step and makes it the current preset; returns false,
        changing nothing, when the file is missing, unusable, does not parse, holds no STATE tree or
        sets no parameter.
        A list entry passes the file it was listed from (find_preset_file). */
    bool load_preset (const juce::String& folderPath, const juce::String& name,
                      const juce::File& listedFile = {});
    /** Renames the current preset within the open undo transaction. */
    void set_preset_name (const juce::String& name);
    /** The current preset's name, with "*" appended when `mark` is set and the state is modified. */
    juce::String get_preset_display_name (bool mark);
    /** The current preset's folder path; "Factory" when unset or not inside the presets root. */
    juce::String get_preset_folder();
    /** A preset file's creator, description and tags; empty fields when unreadable. The file is
        found as load_preset finds it. */
    PresetMetadata load_preset_metadata (const juce::String& folderPath, const juce::String& name,
                                         const juce::File& listedFile = {}) const;
    /** The file `load_preset` and `load_preset_metadata` read: a list entry's own file while it is a
        preset file of that folder; for a name alone, the file of that exact spelling, else the one a
        save of that name writes when it records that name. An empty File when there is none. */
    juce::File find_preset_file (const juce::String& folderPath, const juce::String& name,
                                 const juce::File& listedFile) const;

    //==============================================================================
    // Folder watch (message thread)
    /** Watches the User folder (non-recursively) unless a watch exists. */
    void start_watching();
    /** Ends the watch and waits for its thread; harmless without one. */
    void stop_watching();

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
    std::unique_ptr<FolderWatcher> watcher;
    int watch_id = -1;
    std::shared_ptr<bool> alive_token = std::make_shared<bool> (true);
    std::set<juce::String> favorite_keys;
    std::unique_ptr<UpdateChecker> update_checker;
    bool destroying = false;

private:
    /** Puts a known index's dirty flag up, then the modified and changed flags, in that order so
        that a tick between them never clears the general flag and misses the index. */
    void raiseChangeFlags (int index);

    /** Per host parameter, the value its last notification carried (its value at construction
        before any): the value tree state also notifies a value it already holds, once. */
    std::array<std::atomic<float>, pidx::kNumParameters> notified_host_values{};

    /** Records a host parameter's current value in its PARAMETERS entry, in the open transaction. */
    void recordHostValue (ParameterIndex index);

    /** The favourite keys settings.xml in `root` holds; empty when unreadable. */
    static std::set<juce::String> read_favorites (const juce::File& root);

    JUCE_DECLARE_NON_COPYABLE (StateManager)
};
