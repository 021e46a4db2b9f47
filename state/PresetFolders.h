#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The folder tree under the presets root, as the preset stepping and the browser both see it. */
namespace PresetFolders
{
/** One folder under the presets root. */
struct Entry
{
    juce::String path;         ///< relative to the root, components joined with "/"
    juce::String name;         ///< the folder's own name
    int depth = 0;             ///< 0 directly under the root
    bool hasChildren = false;  ///< at least one sub-folder the walk entered
    bool holdsPresets = false; ///< at least one preset file directly inside
};

/** Every folder under `root`, depth first, sub-folders sorted by name ignoring case, each folder
    followed by its own sub-tree. A folder is entered once by its resolved path, so a link back to
    an ancestor (a loop) or a second link to a folder already seen is skipped. */
std::vector<Entry> walk (const juce::File& root, const juce::String& extension);

/** The group of a folder path in the preset bar's stepping order, letter case ignored: 0 for paths
    starting with "Factory", 2 for the User folder itself, 1 for the others. The User folder's own
    sub-folders step with the others, so "User" closes the list. */
int navigationGroupOf (const juce::String& path);

/** The group of a folder row in the browser's tree, letter case ignored: 0 for paths starting with
    "Factory", 2 for paths starting with "User", 1 for the others. Unlike the stepping order, the
    User folder keeps its sub-tree beneath it. */
int browserGroupOf (const juce::String& path);
} // namespace PresetFolders
