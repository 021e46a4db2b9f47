/*
 * Builds and tears down a StateManager. The presets root is the constructor's argument, else the
 * process-wide override, else the Music folder path. The parameter tables are split: host
 * parameters go into the value tree state's layout, and stored ones go into the properties tree
 * plus an atomic in state_values. Then param_values gets a pointer to each parameter's atomic, so
 * both kinds read the same way. The manager listens to both trees and every host parameter,
 * creates the folders, scans, reads favourites and starts the update check. The destructor first
 * marks itself destroying and stops the watcher, then detaches everything.
 */
#include "state/StateManager.h"

#include "params/ParameterValueText.h"

namespace
{
/** Version hint of every host parameter: 1.1.0 as major·65536 + minor·256 + patch. */
constexpr int kParameterVersionHint = 0x10100;

// Guards the override, which is read on every construction and may be set from any thread.
std::mutex& overrideMutex()
{
    static std::mutex m;
    return m;
}

juce::File& presetsRootOverrideStorage()
{
    static juce::File root;
    return root;
}
} // namespace

juce::File StateManager::defaultPresetsRoot()
{
    {
        const std::lock_guard<std::mutex> lock (overrideMutex());
        // A default-constructed File means no override is set.
        if (presetsRootOverrideStorage() != juce::File())
            return presetsRootOverrideStorage();
    }
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Halvorn")
        .getChildFile ("VORTELL")
        .getChildFile ("Presets");
}

void StateManager::setPresetsRootOverride (const juce::File& root)
{
    const std::lock_guard<std::mutex> lock (overrideMutex());
    presetsRootOverrideStorage() = root;
}

StateManager::StateManager (juce::AudioProcessor* processor, const juce::File& presetsRootOverride)
{
    jassert (processor != nullptr);

    // The argument beats the process-wide override, which beats the Music folder.
    presets_root = presetsRootOverride != juce::File() ? presetsRootOverride : defaultPresetsRoot();
    user_presets_folder = presets_root.getChildFile ("User");

    properties_tree = juce::ValueTree (StateIds::PROPERTIES);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        if (param_is_host[i] != 0)
        {
            // The text converter falls back to the current value when a typed text is not a number.
            auto* const* currentSlot = &param_values[i];
            auto attributes = juce::AudioParameterFloatAttributes()
                                  .withLabel ("")
                                  .withCategory (juce::AudioProcessorParameter::genericParameter)
                                  .withAutomatable (true)
                                  .withMeta (false)
                                  .withInverted (false)
                                  .withStringFromValueFunction ([i] (float value, int maximumLength)
                                                                { return value_to_text (i, value, maximumLength); })
                                  .withValueFromStringFunction (
                                      [i, currentSlot] (const juce::String& text)
                                      {
                                          const auto* current = *currentSlot;
                                          return text_to_value (i, text,
                                                                current != nullptr ? current->load() : param_defaults[i]);
                                      });

            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID (param_ids[i], kParameterVersionHint), param_names[i], param_ranges[i],
                param_defaults[i], attributes));
        }
        else
        {
            // Stored parameters start at their default in the tree and in an atomic built in
            // place, since std::atomic can be neither copied nor moved.
            properties_tree.setProperty (param_identifiers[i], (double) param_defaults[i], nullptr);
            state_values.emplace (std::piecewise_construct, std::forward_as_tuple (param_ids[i]),
                                  std::forward_as_tuple (param_defaults[i]));
        }
        index_by_id.emplace (param_ids[i], i);
    }

    // Without the undo manager: the value tree state's own periodic copy of the parameter values
    // into its tree would record host automation as the user's edit (and, after an undo, drop the
    // redo steps). The window's edits record themselves through recordHostValue.
    apvts = std::make_unique<juce::AudioProcessorValueTreeState> (*processor, nullptr, StateIds::PARAMETERS,
                                                                  std::move (layout));

    // Added after the defaults were written, so filling the tree raised no change callbacks.
    properties_tree.addListener (this);

    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        if (param_is_host[i] != 0)
        {
            // Points into the value tree state's own atomic, valid while apvts lives.
            param_values[i] = apvts->getRawParameterValue (param_ids[i]);
            // Seeded so the value tree state's one repeat notification of the starting value can
            // be told apart from a change.
            notified_host_values[i].store (param_values[i]->load());
            apvts->addParameterListener (param_ids[i], this);
        }
        else
        {
            // Node-based map: the element keeps its address across rehashing, so the pointer stays
            // valid.
            param_values[i] = &state_values.at (param_ids[i]);
        }
        jassert (param_values[i] != nullptr);
    }

    preset_state = juce::ValueTree (StateIds::PRESET);
    preset_state.setProperty (StateIds::PRESET_NAME, init_preset_name, nullptr);
    preset_state.addListener (this); // the modified mark's changes redraw the preset name

    // The root first, then the User folder inside it.
    if (! presets_root.isDirectory())
        presets_root.createDirectory();
    if (! user_presets_folder.isDirectory())
        user_presets_folder.createDirectory();

    rescan_presets();

    favorite_keys = read_favorites (presets_root);

    // The checker's callback only raises status_dirty; whoever polls the flag redraws.
    update_checker = std::make_unique<UpdateChecker> ([this] { status_dirty.store (true); });
    update_checker->checkForUpdate();
}

StateManager::~StateManager()
{
    // Read by unregister_component, which returns at once from here on.
    destroying = true;

    // The watch ends first, so its thread cannot rescan while the rest is taken apart.
    stop_watching();

    properties_tree.removeListener (this);
    preset_state.removeListener (this);

    for (size_t i = 0; i < pidx::kNumParameters; ++i)
        if (param_is_host[i] != 0)
            apvts->removeParameterListener (param_ids[i], this);

    {
        // Exclusive, so no reader is mid-callback while the callbacks are dropped.
        const std::unique_lock<std::shared_mutex> lock (registry_mutex);
        for (auto& callbacks : component_registry)
            callbacks.clear();
    }

    update_checker.reset();
    // A later manager may reuse this address and must not inherit its lock orders.
    StateLock::forgetManager (this);
}
