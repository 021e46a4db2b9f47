#pragma once

#include "state/PresetMetadata.h"
#include "state/StateManager.h"

/** What the preset bar's save and init actions and the save dialog's "Include Output EQ" toggle do
    to the state manager, the preset files and settings.xml; the interface only calls these. */
namespace PresetActions
{
/** The preset file document of the current state: the preset-scope parameters, a PRESET element
    naming `metadata.name` in "User", and the metadata. Built under a shared state lock. */
std::unique_ptr<juce::XmlElement> buildPresetDocument (StateManager& manager, const PresetMetadata& metadata);

/** Saves the current effect settings as the user preset `metadata.name` (replacing one of that
    name) and remembers the creator in settings.xml. Only after the file has been written does
    the preset become the current one ("User", not modified). Returns false, changing nothing of the
    current preset, when the name is unusable or the file could not be written. */
bool savePreset (StateManager& manager, const PresetMetadata& metadata);

/** Sets every preset-scope parameter to its default as the undo step "Init Preset" and names the
    state after the init preset, in "Factory", not modified. */
void initPreset (StateManager& manager);

/** Stores the "Include Output EQ" choice in settings.xml; false when the write failed. */
bool setIncludeOutputEq (const juce::File& presetsRoot, bool include);

/** The creator text last used for a save; empty when settings.xml has none. */
juce::String readLastCreator (const juce::File& presetsRoot);
} // namespace PresetActions
