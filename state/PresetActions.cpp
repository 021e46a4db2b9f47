/*
 * Carries out the preset bar's actions on the StateManager. buildPresetDocument snapshots the
 * preset-scope parameters, the properties, a renamed PRESET element and the metadata into XML
 * under a shared state lock. savePreset writes that document through AtomicFile and only
 * afterwards switches the live preset state to it. initPreset resets parameters inside one undo
 * transaction, and the settings helpers read or update settings.xml.
 */
#include "state/PresetActions.h"

#include "state/AtomicFile.h"
#include "state/UntrustedXml.h"

namespace PresetActions
{
std::unique_ptr<juce::XmlElement> buildPresetDocument (StateManager& manager, const PresetMetadata& metadata)
{
    juce::ValueTree root (StateIds::STATE);
    root.setProperty (StateIds::stateVersion, 1, nullptr);

    // Read before the lock is taken; the value then decides, through is_in_preset_scope, which
    // parameters and properties enter the document.
    const bool withOutputEq = StateManager::read_save_eq_to_preset (manager.presets_root.getFullPathName());
    {
        // Held across every read of apvts, properties_tree and preset_state, so the document
        // reflects one state.
        const StateLock lock (&manager, false);

        juce::ValueTree parameters (StateIds::PARAMETERS);
        for (const auto& child : manager.apvts->copyState())
        {
            // Entries are matched by their id; an unknown id gives index −1 and is dropped, as are
            // host parameters outside preset scope.
            const auto index = findParameterIndex (child["id"].toString());
            if (index >= 0 && param_is_host[(size_t)index] != 0 &&
                StateManager::is_in_preset_scope ((size_t)index, withOutputEq))
                parameters.appendChild (child.createCopy(), nullptr);
        }

        juce::ValueTree properties (StateIds::PROPERTIES);
        // Non-host parameters live as properties of properties_tree; only those present there are
        // copied, so an absent one stays absent rather than written as a default.
        for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
            if (param_is_host[i] == 0 && StateManager::is_in_preset_scope (i, withOutputEq) &&
                manager.properties_tree.hasProperty (param_identifiers[i]))
                properties.setProperty (param_identifiers[i], manager.properties_tree[param_identifiers[i]],
                                        nullptr);

        // A copy is renamed and marked unmodified, so the live preset_state is untouched until the
        // save has succeeded.
        auto preset = manager.preset_state.createCopy();
        preset.setProperty (StateIds::PRESET_NAME, metadata.name, nullptr);
        preset.setProperty (StateIds::PRESET_FOLDER, "User", nullptr);
        preset.setProperty (StateIds::PRESET_MODIFIED, false, nullptr);

        juce::ValueTree meta ("METADATA");
        meta.setProperty ("creator", metadata.creator, nullptr);
        meta.setProperty ("description", metadata.description, nullptr);
        meta.setProperty ("tags", metadata.tags.joinIntoString (","), nullptr);

        root.appendChild (parameters, nullptr);
        root.appendChild (properties, nullptr);
        root.appendChild (preset, nullptr);
        root.appendChild (meta, nullptr);
    }
    return root.createXml();
}

bool savePreset (StateManager& manager, const PresetMetadata& metadata)
{
    const auto target = manager.get_user_preset_file (metadata.name);
    if (target == juce::File())
        return false;

    manager.rescan_presets();
    const auto document = buildPresetDocument (manager, metadata);
    const auto text = document->toString();
    // A loaded preset may carry data of its own that makes the document outgrow what the reader
    // accepts; such a file would be written only to be refused, so the save fails instead.
    if (text.getNumBytesAsUTF8() > UntrustedXml::kMaxBytes ||
        !AtomicFile::writeText (target, text, "preset_temp"))
        return false;

    // These pass no undo manager, so a save is no undo step, unlike the modified flag in
    // initPreset.
    manager.set_state_property (manager.preset_state, StateIds::PRESET_NAME, metadata.name, nullptr);
    manager.set_state_property (manager.preset_state, StateIds::PRESET_FOLDER, "User", nullptr);
    manager.set_state_property (manager.preset_state, StateIds::PRESET_MODIFIED, false, nullptr);
    manager.preset_display_dirty.store (true);
    manager.rescan_presets();

    StateManager::update_settings (manager.presets_root, [&metadata] (juce::XmlElement& settings)
                                   { settings.setAttribute ("lastCreator", metadata.creator); });
    return true;
}

void initPreset (StateManager& manager)
{
    // The parameter changes below are made after this call, so they belong to the step named "Init
    // Preset".
    manager.undo_manager.beginNewTransaction ("Init Preset");
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_in_preset[i] != 0)
            manager.set_parameter_value (i, param_defaults[i]);

    manager.set_preset_name (manager.init_preset_name);
    manager.set_state_property (manager.preset_state, StateIds::PRESET_FOLDER, "Factory", nullptr);
    manager.set_state_property (manager.preset_state, StateIds::PRESET_MODIFIED, false,
                                &manager.undo_manager);
    manager.modified_flag.store (false);
}

bool setIncludeOutputEq (const juce::File& presetsRoot, bool include)
{
    return StateManager::update_settings (presetsRoot, [include] (juce::XmlElement& settings)
                                          { settings.setAttribute ("saveEqToPreset", include ? "1" : "0"); });
}

juce::String readLastCreator (const juce::File& presetsRoot)
{
    // A missing, unreadable or refused settings.xml gives nullptr and so an empty creator.
    const auto document = UntrustedXml::parseFile (presetsRoot.getChildFile ("settings.xml"));
    return document != nullptr ? document->getStringAttribute ("lastCreator") : juce::String();
}
} // namespace PresetActions
