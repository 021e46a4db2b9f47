#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One preset of a folder's list: the name the list shows and the file it was made from. Loading,
    details and stepping read that file, so an entry always stands for the file it was listed from. */
struct ListedPreset
{
    juce::String name;
    juce::File file;
};

/** How preset names and folder paths become files. Names and folder paths come from users, preset
    files, settings.xml and project states; every one of them must lead to a file inside the
    presets root, so the writer, the readers and the save dialog all go through these functions. */
namespace PresetNames
{
/** Longest file base name accepted, in UTF-8 bytes (file systems allow 255 per name). */
constexpr int kMaxNameBytes = 200;

/** Why a preset name has no file base name. */
enum class NameProblem
{
    none,             ///< the name is usable
    empty,            ///< nothing is left once the characters no file name may hold are removed
    controlCharacter, ///< it holds a tab, a line break or another control character
    startsWithDot,    ///< it would become a hidden file (or "." / "..")
    tooLong           ///< longer than kMaxNameBytes once cleaned
};

/** What stops `name` from becoming a file base name; NameProblem::none when toFileBaseName gives one. */
NameProblem problemOf (const juce::String& name);

/** The file base name of a preset name: trimmed, characters that no file name may hold removed and
    trailing dots and spaces dropped. Empty when nothing usable is left, when the name holds a
    control character, starts with a dot or is longer than kMaxNameBytes. */
juce::String toFileBaseName (const juce::String& name);

/** The preset file of `name` directly inside `folder`, the extension appended (never swapped), or
    an empty File when the name is unusable. */
juce::File presetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension);

/** The preset file named exactly `name` followed by `extension`, directly inside `folder`, when it
    is one (isPresetFile); an empty File otherwise. Nothing of the name is cleaned or dropped. */
juce::File exactPresetFileIn (const juce::File& folder, const juce::String& name,
                              const juce::String& extension);

/** The presets of `folder`, one per name, sorted by name ignoring case (names that differ only in
    letter case in a fixed order). Files whose names differ only in the extension's letter case are
    one preset: the exact spelling of `extension`, else the first file name. */
std::vector<ListedPreset> listPresetsIn (const juce::File& folder, const juce::String& extension);

/** The file `presets` lists under exactly `name`; an empty File when it lists none. */
juce::File fileListedAs (const std::vector<ListedPreset>& presets, const juce::String& name);

/** Whether `folderPath` ("Factory", "User/Live", ...) names a folder inside the presets root:
    relative, "/"-separated, no empty, "." or ".." part, no control character, no backslash. */
bool isSafeFolderPath (const juce::String& folderPath);

/** The folder of a folder path: "User" and "" give `userFolder`, a safe path its folder under
    `root`, anything else the "Factory" folder. */
juce::File resolveFolder (const juce::File& root, const juce::File& userFolder,
                          const juce::String& folderPath);

/** `folderPath` itself when it is "", "User" or safe, otherwise "Factory". */
juce::String normaliseFolderPath (const juce::String& folderPath);

/** A preset file's name without its extension: up to the last dot, unless that dot is the first
    character or there is none. */
juce::String presetNameOf (const juce::File& file);

/** Whether `file` is a regular file (or a link to one) whose name ends in `extension`, letter case
    ignored. A FIFO or a device is never a preset: opening one could block until something writes. */
bool isPresetFile (const juce::File& file, const juce::String& extension);
} // namespace PresetNames
