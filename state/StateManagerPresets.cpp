#include "state/PresetFolders.h"
#include "state/PresetNames.h"
#include "state/StateManager.h"
#include "state/UntrustedXml.h"

#include <algorithm>

namespace
{
/** The name a preset file was saved under: its PRESET element's PRESET_NAME; empty when the file
    cannot be read or records none. */
juce::String savedPresetNameOf (const juce::File& file)
{
    const auto document = UntrustedXml::parseFile (file);
    if (document == nullptr)
        return {};
    for (const auto* child : document->getChildIterator())
        if (child->getTagName() == StateIds::PRESET.toString())
            return child->getStringAttribute (StateIds::PRESET_NAME);
    return {};
}
} // namespace

bool StateManager::is_in_preset_scope (ParameterIndex index, bool withOutputEq)
{
    return param_in_preset[index] != 0 || (withOutputEq && param_ids[index].contains ("OUT_EQ"));
}

void StateManager::rescan_presets()
{
    if (user_presets_folder.getFullPathName().isNotEmpty() && !user_presets_folder.exists())
        user_presets_folder.createDirectory();
}

juce::File StateManager::get_user_preset_file (const juce::String& name) const
{
    const auto file = PresetNames::presetFileIn (user_presets_folder, name, preset_extension);
    if (file == juce::File())
        return {};

    // A preset copied in with its extension in other letters is listed under this name: the save
    // replaces that file, or a twin beside it would take over its place in the list and hide it.
    const auto listed = PresetNames::fileListedAs (
        PresetNames::listPresetsIn (user_presets_folder, preset_extension), PresetNames::presetNameOf (file));
    return listed != juce::File() ? listed : file;
}

std::vector<ListedPreset> StateManager::list_preset_files (const juce::String& folderPath) const
{
    return PresetNames::listPresetsIn (
        PresetNames::resolveFolder (presets_root, user_presets_folder, folderPath), preset_extension);
}

juce::StringArray StateManager::list_presets (const juce::String& folderPath) const
{
    juce::StringArray names;
    for (const auto& preset : list_preset_files (folderPath))
        names.add (preset.name);
    return names;
}

juce::StringArray StateManager::get_navigable_preset_folders() const
{
    const auto folders = PresetFolders::walk (presets_root, preset_extension);
    juce::StringArray result;
    for (int group = 0; group < 3; ++group)
        for (const auto& folder : folders)
            if (folder.holdsPresets && PresetFolders::navigationGroupOf (folder.path) == group)
                result.add (folder.path);
    return result;
}

juce::File StateManager::find_preset_file (const juce::String& folderPath, const juce::String& name,
                                           const juce::File& listedFile) const
{
    const auto folder = PresetNames::resolveFolder (presets_root, user_presets_folder,
                                                    PresetNames::normaliseFolderPath (folderPath));
    // A list entry reads the file it was made from and nothing else: once that file has gone, a
    // file of a similar name would load another preset's settings under this entry's name.
    if (listedFile != juce::File())
        return listedFile.getParentDirectory() == folder &&
                       PresetNames::isPresetFile (listedFile, preset_extension)
                   ? listedFile
                   : juce::File();

    // A name alone (a favourite, a project's preset name) stands for the file of its own spelling.
    // Failing that, it may be a name the save cleaned into a file name; that file is taken only when
    // it records this very name, as every file the save writes does.
    if (const auto exact = PresetNames::exactPresetFileIn (folder, name, preset_extension);
        exact != juce::File())
        return exact;
    const auto saved = PresetNames::presetFileIn (folder, name, preset_extension);
    return saved != juce::File() && savedPresetNameOf (saved) == name ? saved : juce::File();
}

bool StateManager::load_preset (const juce::String& folderPath, const juce::String& name,
                                const juce::File& listedFile)
{
    const auto folder = PresetNames::normaliseFolderPath (folderPath);
    const auto file = find_preset_file (folder, name, listedFile);

    bool loaded = false;
    if (file != juce::File())
    {
        // A document that is no preset of this plug-in applies nothing, and the preset stays.
        if (const auto document = UntrustedXml::parseFile (file); load_state (document.get(), true))
        {
            set_preset_name (name);
            set_state_property (preset_state, StateIds::PRESET_FOLDER, folder, nullptr);
            loaded = true;
        }
    }

    preset_display_dirty.store (true);
    return loaded;
}

void StateManager::set_preset_name (const juce::String& name)
{
    set_state_property (preset_state, StateIds::PRESET_NAME, name, &undo_manager);
    preset_display_dirty.store (true);
}

juce::String StateManager::get_preset_display_name (bool mark)
{
    const StateLock lock (this, false);
    auto name = preset_state.getProperty (StateIds::PRESET_NAME, init_preset_name).toString();
    if (mark && (bool)preset_state.getProperty (StateIds::PRESET_MODIFIED, false))
        name << "*";
    return name;
}

juce::String StateManager::get_preset_folder()
{
    const StateLock lock (this, false);
    // A folder taken over from a project state or preset is only used when it lies inside the root.
    return PresetNames::normaliseFolderPath (
        preset_state.getProperty (StateIds::PRESET_FOLDER, "Factory").toString());
}

PresetMetadata StateManager::load_preset_metadata (const juce::String& folderPath, const juce::String& name,
                                                   const juce::File& listedFile) const
{
    PresetMetadata metadata;
    metadata.name = name;

    const auto file = find_preset_file (folderPath, name, listedFile);
    if (file == juce::File())
        return metadata;

    const auto document = UntrustedXml::parseFile (file);
    if (document == nullptr)
        return metadata;

    for (auto* child : document->getChildIterator())
    {
        if (!child->getTagName().equalsIgnoreCase ("METADATA"))
            continue;

        metadata.creator = child->getStringAttribute ("creator").trim();
        metadata.description = child->getStringAttribute ("description").trim();
        const auto tags = child->getStringAttribute ("tags").trim();
        if (tags.isNotEmpty())
        {
            for (const auto& tag : juce::StringArray::fromTokens (tags, ",", ""))
                if (tag.trim().isNotEmpty())
                    metadata.tags.add (tag.trim());
        }
        break;
    }
    return metadata;
}
