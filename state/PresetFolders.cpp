/*
 * Lists the folders under a presets root depth first and sorts folder paths into display groups.
 * walk recurses through visit, entering each folder once by its canonical path, pushes an Entry
 * for it before its sub-tree, and sets hasChildren afterwards from how many entries that sub-tree
 * added.
 */
#include "state/PresetFolders.h"

#include "state/PresetNames.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace PresetFolders
{
std::vector<Entry> walk (const juce::File& root, const juce::String& extension)
{
    std::vector<Entry> entries;
    if (!root.isDirectory())
        return entries;

    std::set<std::string> entered;
    const auto enter = [&entered] (const juce::File& folder)
    {
        std::error_code error;
        const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        // A folder whose path cannot be resolved is treated as already entered and skipped.
        return !error && entered.insert (real.string()).second;
    };

    std::function<void (const juce::File&, const juce::String&, int)> visit =
        [&] (const juce::File& folder, const juce::String& prefix, int depth)
    {
        auto subFolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
        std::sort (subFolders.begin(), subFolders.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });

        for (const auto& sub : subFolders)
        {
            if (!enter (sub))
                continue;

            Entry entry;
            entry.name = sub.getFileName();
            entry.path = prefix.isEmpty() ? entry.name : prefix + "/" + entry.name;
            entry.depth = depth;
            // The scan stops at the first preset file, so a large folder is not read to its end.
            for (const auto& file : juce::RangedDirectoryIterator (sub, false, "*", juce::File::findFiles))
                if ((entry.holdsPresets = PresetNames::isPresetFile (file.getFile(), extension)))
                    break;

            const auto position = entries.size();
            entries.push_back (entry);
            visit (sub, entry.path, depth + 1);
            // Reached by index because push_back inside the sub-tree may move the vector's
            // storage; for example, position 3 with size 5 afterwards gives true.
            entries[position].hasChildren = entries.size() > position + 1;
        }
    };
    // The root is registered first, so a link back to it from inside is skipped.
    enter (root);
    visit (root, {}, 0);
    return entries;
}

int navigationGroupOf (const juce::String& path)
{
    if (path.startsWithIgnoreCase ("Factory"))
        return 0;
    // For example "User/Mine" gives 1 here but 2 in browserGroupOf.
    return path.equalsIgnoreCase ("User") ? 2 : 1;
}

int browserGroupOf (const juce::String& path)
{
    if (path.startsWithIgnoreCase ("Factory"))
        return 0;
    return path.startsWithIgnoreCase ("User") ? 2 : 1;
}
} // namespace PresetFolders
